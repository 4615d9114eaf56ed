// Sound as a dump shows it, in a shipped cannon level: each source's clip, volume, whether it plays
// and how many plays it has started, and the global pause.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/dump_lines.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

using test::dumpsOf;
using test::objectAt;

constexpr int kCannonLevel = 7;
constexpr const char* kMusic = "_ص__ (1)";

// Gives null JSON when the object is missing or has no audio. Indexing that null with a key yields
// null again, so a comparison with an expected value fails the test rather than crashing it; only
// a typed read such as get<float>() throws.
nlohmann::json audioOf(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* o = objectAt(dump, path);
    return o && o->contains("audio") ? (*o)["audio"] : nlohmann::json();
}

TEST(SoundDump, TwoRequestsInOneFramePlayTwice) {
    test::TestEngine t;
    t.loadShipped(kCannonLevel);
    auto dumps =
        dumpsOf(t.play("at 2 press Escape\n"
                       "at 3 dump\n"
                       "at 4 click PauseMenu/PausePanel/Sound test\n"
                       "at 4 click PauseMenu/PausePanel/Sound test\n"
                       "at 5 dump\n"
                       "at 6 click PauseMenu/PausePanel/Sound test\n"
                       "at 7 dump"));
    // One more than the script's three dump lines. Indices 0 to 2 are those of frames 3, 5 and 7,
    // and the assert stops the test before an index could run past the end.
    ASSERT_EQ(dumps.size(), 4u);
    EXPECT_EQ(audioOf(dumps[0], "SoundManager")["plays"], 0);
    // Both clicks fall on frame 4, so a source that merged requests within a frame would show 1
    // here. The count is a running total: the click at frame 6 takes it from 2 to 3.
    EXPECT_EQ(audioOf(dumps[1], "SoundManager")["plays"], 2);
    EXPECT_EQ(audioOf(dumps[2], "SoundManager")["plays"], 3);
    // The music started once, at the level's start, and loops on.
    EXPECT_EQ(audioOf(dumps[2], kMusic)["clip"], "music03");
    EXPECT_EQ(audioOf(dumps[2], kMusic)["plays"], 1);
    EXPECT_EQ(audioOf(dumps[2], kMusic)["playing"], true);
}

TEST(SoundDump, TheSliderSetsTheNamedSourcesVolume) {
    test::TestEngine t;
    t.loadShipped(kCannonLevel);
    auto dumps =
        dumpsOf(t.play("at 2 dump\n"
                       "at 3 press Escape\n"
                       "at 4 slide PauseMenu/PausePanel/Volume 0.25\n"
                       "at 5 dump\n"
                       "at 6 slide PauseMenu/PausePanel/Volume 1\n"
                       "at 7 dump"));
    ASSERT_EQ(dumps.size(), 4u);
    // Read as float because 0.6 has no exact binary form: a double 0.6 and 0.6f widened to double
    // differ. 0.25 and 1 are exact, so the checks below compare the JSON number directly.
    EXPECT_EQ(audioOf(dumps[0], kMusic)["volume"].get<float>(), 0.6f)
        << "the slider starts from the scene's value";
    EXPECT_EQ(audioOf(dumps[1], kMusic)["volume"], 0.25f);
    EXPECT_EQ(audioOf(dumps[2], kMusic)["volume"], 1.0f);
    EXPECT_EQ(audioOf(dumps[2], "SoundManager")["volume"], 1.0f) << "no other source follows it";
}

// The mute and the pause menu are told apart by two fields, soundPaused and timeScale. Restart
// comes while muted, and the dump at frame 10 looks at the reloaded level before Mute is clicked
// again.
TEST(SoundDump, MutePausesEverythingAndASceneLoadKeepsIt) {
    test::TestEngine t;
    t.loadShipped(kCannonLevel);
    auto dumps =
        dumpsOf(t.play("at 2 dump\n"
                       "at 3 press Escape\n"
                       "at 4 click PauseMenu/PausePanel/Mute\n"
                       "at 5 dump\n"
                       "at 6 click PauseMenu/PausePanel/Restart\n"
                       "at 10 dump\n"
                       "at 11 press Escape\n"
                       "at 12 click PauseMenu/PausePanel/Mute\n"
                       "at 13 dump"));
    ASSERT_EQ(dumps.size(), 5u);
    EXPECT_EQ(dumps[0]["soundPaused"], false);
    EXPECT_EQ(dumps[1]["soundPaused"], true);
    EXPECT_EQ(dumps[1]["timeScale"], 0) << "paused by the pause menu, not by the mute";
    // Restart loads the level again: the music starts anew, still under the global pause.
    EXPECT_EQ(dumps[2]["soundPaused"], true);
    // A count of 1, not 2, shows that the reloaded level's source counts from zero.
    EXPECT_EQ(audioOf(dumps[2], kMusic)["plays"], 1);
    EXPECT_EQ(dumps[3]["soundPaused"], false) << "the second Mute lifts it";
}

}  // namespace
}  // namespace barrage
