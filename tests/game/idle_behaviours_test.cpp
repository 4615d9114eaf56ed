// The idle behaviours through real physics: HelpP's pair of lines per entry, its waiting routine,
// and beem with or without an animation player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

// A HelpP volume and a ball without gravity waiting beside it.
const char* kHelpPScene = R"({"format": 1, "name": "idle", "objects": [
  {"name": "Radio", "position": [0, 0, 0], "scale": [2, 2, 2], "collider": {"trigger": true},
   "behaviours": [{"type": "HelpP"}]},
  {"name": "Ball", "tag": "Enemy", "position": [6, 0, 0], "shape": "sphere", "collider": {},
   "body": {"gravity": false}}
]})";

// Keeps log order, so comparing the result with a whole vector checks order, count and the absence
// of extra lines in one go.
std::vector<std::string> texts(const test::TestEngine& t) {
    std::vector<std::string> out;
    for (const LogLine& l : t.logLines()) out.push_back(l.text);
    return out;
}

TEST(HelpP, WritesStartThenEndForEveryEntryWhileItsRoutineWaitsAndAfterItEnded) {
    test::TestEngine t;
    t.loadSceneText(kHelpPScene);
    t.frames(1);
    EXPECT_EQ(t.engine().scheduler().routineCount(), 1u) << "started by name at start";
    // The ball is placed rather than moved by a force. Four frames at each place leave time for a
    // physics step to report the entry and then the exit, so one round trip takes 8 frames.
    auto enterAndLeave = [&] {
        t.object("Ball").setPosition({0, 0, 0});
        t.frames(4);
        t.object("Ball").setPosition({6, 0, 0});
        t.frames(4);
    };
    enterAndLeave();
    enterAndLeave();
    EXPECT_EQ(t.engine().scheduler().routineCount(), 1u) << "still waiting";
    EXPECT_EQ(texts(t), (std::vector<std::string>{"start", "End", "start", "End"}));

    // The first frame and two round trips have used 1 + 16 frames. These 284 bring the total to
    // 301, just past five seconds at 60 frames per second.
    t.frames(60 * 5 - 16);
    EXPECT_EQ(t.engine().scheduler().routineCount(), 0u) << "ended after 5 s of game time";
    enterAndLeave();
    EXPECT_EQ(texts(t), (std::vector<std::string>{"start", "End", "start", "End", "start", "End"}));
}

TEST(HelpP, ItsRoutineWaitsInGameTime) {
    test::TestEngine t;
    t.loadSceneText(kHelpPScene);
    t.frames(1);
    // At scale 0 six seconds' worth of frames add no game time, so a routine counting real time or
    // frames would already be gone at the check below.
    Time::setScale(0);
    t.frames(60 * 6);
    EXPECT_EQ(t.engine().scheduler().routineCount(), 1u);
    Time::setScale(1);
    t.frames(60 * 5);
    EXPECT_EQ(t.engine().scheduler().routineCount(), 0u);
    EXPECT_TRUE(t.logLines().empty());
}

class Beem : public ::testing::TestWithParam<bool> {};

TEST_P(Beem, HoldsItsAnimationPlayerOrNoneAndNothingFails) {
    const bool animated = GetParam();
    test::TestEngine t;
    t.loadSceneText(std::string(R"({"format": 1, "name": "beem", "objects": [
  {"name": "Beam", "position": [0, 0, 0], "scale": [2, 2, 2], "collider": {"trigger": true},)") +
                    (animated ? R"("animation": true,)" : "") + R"( "behaviours": [{"type": "beem"}]},
  {"name": "Ball", "position": [0, 3, 0], "shape": "sphere", "collider": {}, "body": {}}]})");
    // One second of free fall covers about 4.9 units, which takes the ball from 3 to about -1.9.
    t.frames(60);  // the ball falls through the beam
    EXPECT_LT(t.object("Ball").position().y, -1);
    // The field is read by name through the class description, so the test needs no header for the
    // behaviour. std::get also fails the test if the field holds anything but a handle.
    const Behaviour& b = *t.object("Beam").behaviours().front();
    const RawHandle anim = std::get<RawHandle>(b.classInfo().field("anim")->get(b));
    EXPECT_TRUE(anim == t.object("Beam").getComponent<AnimationPlayer>().raw());
    // The equality above would also hold if both handles were none by mistake. This ties the
    // result to the parameter.
    EXPECT_EQ(detail::typedHandle<AnimationPlayer>(anim).isNone(), !animated);
    EXPECT_TRUE(t.logLines().empty());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutPlayer, Beem, ::testing::Bool());

}  // namespace
}  // namespace barrage
