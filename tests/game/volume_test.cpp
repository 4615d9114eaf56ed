// Volume and mute: the slider's value copied into the named source every frame, mute toggling the
// global audio pause apart from the pause menu, and the three ways the wiring can be missing.
#include <gtest/gtest.h>

#include "game/overlays/menu.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

// The music source, a slider (range 0..2, so a value above 1 shows that nothing clamps it), the
// mute button and a pause menu.
constexpr const char* kScene = R"json({"format": 1, "name": "volume", "objects": [
  {"name": "_ص__ (1)", "audio": {"clip": "click", "volume": 0.5, "loop": true}},
  {"name": "Volume", "ui": {"type": "slider", "min": 0, "max": 2, "value": 0.25},
   "behaviours": [{"type": "ar"}]},
  {"name": "Mute", "ui": {"type": "button", "onClick": {"call": "ar.mute"}}},
  {"name": "PauseMenu", "behaviours": [{"type": "Menu", "menu": "@panel"}]},
  {"name": "PausePanel", "id": "panel", "active": false, "ui": {"type": "panel"}}
]})json";

// Counts lines, not occurrences: a line that holds the fragment twice still adds 1, since the
// comparison yields a bool.
std::size_t logLinesWith(const test::TestEngine& t, const std::string& fragment) {
    std::size_t n = 0;
    for (const auto& l : t.logLines()) n += l.text.find(fragment) != std::string::npos;
    return n;
}

TEST(Volume, TheSourceFollowsTheSliderAfterEveryFrame) {
    test::TestEngine t;
    t.loadSceneText(kScene);
    AudioSource& source = t.part<AudioSource>("_ص__ (1)");
    t.frames(1);
    EXPECT_EQ(source.volume(), 0.25f);
    // Each value is set between frames and read after one more, so the copy has to happen within
    // that single frame. The 0 shows that silence is copied like any other value.
    for (float v : {0.8f, 0.0f, 1.7f, 2.0f}) {
        t.part<Slider>("Volume").setValue(v);
        t.frames(1);
        EXPECT_EQ(source.volume(), v) << "copied unchanged";
        EXPECT_EQ(t.engine().audio().voiceVolume(World::voiceOf(source)), v) << "and heard so";
    }
    // Something else sets the volume: the next frame puts the slider's value back.
    source.setVolume(0.1f);
    // The loop left the slider at 2.0, so this one frame must overwrite the 0.1 set directly on
    // the source.
    t.frames(1);
    EXPECT_EQ(source.volume(), 2.0f);
    EXPECT_TRUE(t.logLines().empty());
}

// Works the two switches in an order where each changes while the other is on. The expected states
// run: muted, unmuted, menu open, muted with the menu open, muted with the menu closed.
TEST(Volume, MuteTogglesTheGlobalPauseAndNeverTheLevelsTime) {
    test::TestEngine t;
    t.loadSceneText(kScene);
    t.frames(1);
    // The clicks below toggle the flag, so their expected results hold only from an unmuted start.
    ASSERT_FALSE(Audio::paused());
    t.play("at 2 click Mute");
    EXPECT_TRUE(Audio::paused());
    EXPECT_EQ(Time::scale(), 1) << "muting does not freeze";
    t.play("at 4 click Mute");
    EXPECT_FALSE(Audio::paused()) << "two calls restore the pause flag";

    t.play("at 6 press Escape");
    // Without an open pause menu the checks that follow would prove nothing about pausing, so the
    // test stops here.
    ASSERT_TRUE(Menu::GameIsPased);
    EXPECT_FALSE(Audio::paused()) << "pausing does not mute";
    t.play("at 8 click Mute");
    EXPECT_TRUE(Audio::paused());
    EXPECT_EQ(Time::scale(), 0) << "and muting does not resume";
    t.play("at 10 press Escape");
    EXPECT_TRUE(Audio::paused()) << "resuming does not unmute";
    EXPECT_EQ(Time::scale(), 1);
}

// The same engine loads the scene a second time, so the mute is carried over by the global flag
// and not by the first scene's objects. Two frames let the new scene run before the flag is read.
TEST(Volume, NoOperationResetsTheMuteWhenASceneLoads) {
    test::TestEngine t;
    t.loadSceneText(kScene);
    t.play("at 2 click Mute");
    t.loadSceneText(kScene, 2);
    t.frames(2);
    EXPECT_TRUE(Audio::paused());
}

// `objects` holds bare, comma-separated object texts, because the test puts them between the
// brackets of a scene's object list.
struct MissingCase {
    const char* name;
    const char* objects;
    const char* startError;  // logged once at start, when not empty
    const char* frameError;  // logged every frame
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MissingCase. Without it a failure would print the struct's raw bytes instead of the case's
// name.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class VolumeMissing : public testing::TestWithParam<MissingCase> {};

TEST_P(VolumeMissing, EveryFrameFailsWithTheErrorReported) {
    const MissingCase& c = GetParam();
    test::TestEngine t;
    t.loadSceneText(std::string(R"({"format": 1, "name": "volume", "objects": [)") + c.objects + "]}");
    t.frames(5);
    // An empty text means that the case expects no particular start error. It must be skipped,
    // because an empty fragment is found in any line and would count the whole log.
    if (*c.startError) {
        EXPECT_EQ(logLinesWith(t, c.startError), 1u);
    }
    // Five frames must give five errors: a failed update does not keep the next frame's from
    // running.
    EXPECT_EQ(logLinesWith(t, c.frameError), 5u);
    // Takes effect in NoSliderOnItsObject alone: the first case has no object to find, and the
    // third finds one without a source. The 0.5 is the volume written in the case's own scene
    // text.
    if (Handle<GameObject> music = t.find("_ص__ (1)"); music.alive()) {
        if (Handle<AudioSource> s = music->getComponent<AudioSource>(); s.alive()) {
            EXPECT_EQ(s->volume(), 0.5f) << "the slider has no effect";
        }
    }
}

// In the first case the object's name is one underscore short of the one looked up, so a start
// error is expected as well; in the third the name matches and just the source is absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeMissing,
    testing::Values(MissingCase{"NoObjectOfThatName",
                                R"json({"name": "_ص_ (1)", "audio": {"clip": "click", "volume": 0.5}},
                       {"name": "Volume", "ui": {"type": "slider"}, "behaviours": [{"type": "ar"}]})json",
                                "ar.start: no scene object is named \"_ص__ (1)\"",
                                "ar.update: audioS is none"},
                    MissingCase{"NoSliderOnItsObject",
                                R"json({"name": "_ص__ (1)", "audio": {"clip": "click", "volume": 0.5}},
                       {"name": "Volume", "behaviours": [{"type": "ar"}]})json",
                                "", "ar.update: volume is none"},
                    MissingCase{"NoAudioSourceOnTheNamedObject",
                                R"json({"name": "_ص__ (1)"},
                       {"name": "Volume", "ui": {"type": "slider"}, "behaviours": [{"type": "ar"}]})json",
                                "", "ar.update: audioS is none"}),
    [](const testing::TestParamInfo<MissingCase>& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace barrage
