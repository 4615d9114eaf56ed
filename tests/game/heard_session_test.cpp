// The game is heard: a scripted session of the shipped level 1, rendered through OpenAL's loopback
// device frame by frame, sounds at the click, the jump and the win over a silenced music, and is
// silent while muted.
#include <gtest/gtest.h>

#include "game/overlays/menu.h"
#include "tests/support/heard_run.h"

namespace barrage {
namespace {

constexpr double kSilent = 1e-4;
constexpr double kHeard = 0.01;

TEST(HeardSession, ClickJumpAndWinAreHeardAndMuteSilencesAll) {
    test::HeardEngine h;
    if (!h.device) GTEST_SKIP() << h.why;
    h.engine->loadShipped(1);
    int won = -1;
    // Level 1's solution, 75 frames later, between a pause that turns the music down and a mute.
    const std::string script = R"(
at 25 press Escape
at 26 slide PauseMenu/PausePanel/Volume 0
at 55 click PauseMenu/PausePanel/Resume
at 80 down Canvas/Controls/Right
at 195 click Canvas/Controls/Jump
at 330 up Canvas/Controls/Right
at 380 press Escape
at 382 click PauseMenu/PausePanel/Mute
at 384 slide PauseMenu/PausePanel/Volume 1
at 386 click PauseMenu/PausePanel/Sound test
at 430 click PauseMenu/PausePanel/Mute
)";
    auto heard = h.run(script, 460, [&](int frame) {
        if (won < 0 && h.engine->object("Canvas/WinPanel").activeSelf()) won = frame;
    });
    using test::loudest;
    EXPECT_GT(loudest(heard, 5, 20), kHeard) << "the level's music plays";
    EXPECT_LT(loudest(heard, 35, 54), kSilent) << "the music at volume 0";
    EXPECT_GT(loudest(heard, 55, 58), kHeard) << "the Resume click";
    EXPECT_LT(loudest(heard, 62, 194), kSilent) << "walking is quiet";
    EXPECT_GT(loudest(heard, 195, 200), kHeard) << "the jump";
    ASSERT_GT(won, 220) << "level 1 was not won";
    EXPECT_LT(loudest(heard, 215, std::size_t(won)), kSilent);
    EXPECT_GT(loudest(heard, std::size_t(won), std::size_t(won) + 10), kHeard) << "the win";
    EXPECT_LT(won + 60, 380) << "the win sound is over before the pause";
    EXPECT_FALSE(h.engine->engine().audioPaused());
    EXPECT_LT(loudest(heard, 383, 429), kSilent) << "muted: music at full volume, the cannon, a click";
    EXPECT_GT(loudest(heard, 432, 440), kHeard) << "unmuted";
    EXPECT_TRUE(game::Menu::GameIsPased) << "muting and unmuting left the pause alone";
}

// Level 2 walked straight into the lava, with the music turned down: the player's removal is heard.
TEST(HeardSession, ThePlayersDeathIsHeard) {
    test::HeardEngine h;
    if (!h.device) GTEST_SKIP() << h.why;
    h.engine->loadShipped(2);
    int died = -1;
    const std::string script = R"(
at 5 press Escape
at 6 slide PauseMenu/PausePanel/Volume 0
at 10 press Escape
at 30 down Canvas/Controls/Right
)";
    auto heard = h.run(script, 200, [&](int frame) {
        if (died < 0 && !h.engine->find("Player").alive()) died = frame;
    });
    ASSERT_GT(died, 30) << "the player did not die in the lava";
    EXPECT_LT(test::loudest(heard, 20, std::size_t(died)), kSilent);
    EXPECT_GT(test::loudest(heard, std::size_t(died), std::size_t(died) + 20), kHeard) << "the death";
}

}  // namespace
}  // namespace barrage
