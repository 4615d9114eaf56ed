/*
 * Drives InputState by hand to check its per-frame key edges, its smoothed horizontal axis and its
 * Jump button. beginFrame opens a frame and ages the edges of the previous one, setters and taps
 * then feed the new frame, and updateAxes moves the smoothed value by one time step. Edge queries
 * therefore depend on where beginFrame falls, while axisRaw answers straight after a setter with
 * no updateAxes call.
 */
#include <gtest/gtest.h>

#include "engine/input/input_state.h"

namespace barrage {
namespace {

// The expected axis values below come from this step: the axis moves 3 units a second, so 0.05 a
// frame, and needs 20 frames to go from 0 to 1.
constexpr float kFrame = 1.0f / 60.0f;

// Runs `frames` frames with no new input.
void idle(InputState& in, int frames) {
    // Keys that are held stay held through these frames, so n of them move the axis n times 0.05
    // towards its target.
    for (int i = 0; i < frames; ++i) {
        in.beginFrame();
        in.updateAxes(kFrame);
    }
}

TEST(InputStateTest, ATapIsDownForExactlyOneFrame) {
    InputState in;
    in.beginFrame();
    in.tapKey(Key::Space);
    EXPECT_TRUE(in.key(Key::Space));
    EXPECT_TRUE(in.keyDown(Key::Space));
    EXPECT_FALSE(in.keyUp(Key::Space));

    in.beginFrame();
    EXPECT_FALSE(in.key(Key::Space));
    EXPECT_FALSE(in.keyDown(Key::Space));
    EXPECT_TRUE(in.keyUp(Key::Space));

    in.beginFrame();
    EXPECT_FALSE(in.keyUp(Key::Space));

    // Taps on consecutive frames: each frame sees its own press.
    in.tapKey(Key::Escape);
    // This beginFrame ends the first tap, so its release falls in the same frame as the second
    // tap's press. That is why down, held and up are all true at once below.
    in.beginFrame();
    in.tapKey(Key::Escape);
    EXPECT_TRUE(in.key(Key::Escape));
    EXPECT_TRUE(in.keyDown(Key::Escape));
    EXPECT_TRUE(in.keyUp(Key::Escape));
}

TEST(InputStateTest, AHeldKeyStaysDownUntilReleased) {
    InputState in;
    in.beginFrame();
    in.setKey(Key::Left, true);
    EXPECT_TRUE(in.keyDown(Key::Left));
    for (int i = 0; i < 5; ++i) {
        in.beginFrame();
        in.setKey(Key::Left, true);  // repeats from the platform change nothing
        EXPECT_TRUE(in.key(Key::Left));
        EXPECT_FALSE(in.keyDown(Key::Left));
    }
    in.beginFrame();
    in.setKey(Key::Left, false);
    EXPECT_FALSE(in.key(Key::Left));
    EXPECT_TRUE(in.keyUp(Key::Left));
    in.beginFrame();
    EXPECT_FALSE(in.keyUp(Key::Left));

    // A hold after a tap in the same frame keeps the key down.
    in.tapKey(Key::A);
    // A tap alone would be let go by the next beginFrame. The explicit hold has to cancel that
    // pending release, or the key would be up after the idle frames.
    in.setKey(Key::A, true);
    idle(in, 3);
    EXPECT_TRUE(in.key(Key::A));
}

TEST(InputStateTest, HorizontalReachesFullAfterAThirdOfASecond) {
    InputState in;
    in.beginFrame();
    in.setKey(Key::Right, true);
    EXPECT_EQ(in.axisRaw("Horizontal"), 1.0f);
    // 19 steps of 0.05 give 0.95, so one more step is needed to reach full.
    for (int i = 0; i < 19; ++i) {
        in.updateAxes(kFrame);
        in.beginFrame();
    }
    EXPECT_NEAR(in.axis("Horizontal"), 0.95f, 1e-5f);
    in.updateAxes(kFrame);
    // Exact equality on purpose: the axis must land on its target, not on a rounded sum close to
    // it, and must stay there in later frames.
    EXPECT_EQ(in.axis("Horizontal"), 1.0f);
    idle(in, 5);
    EXPECT_EQ(in.axis("Horizontal"), 1.0f);
}

TEST(InputStateTest, HorizontalSnapsThroughZeroOnReversalAndFallsBackWhenLetGo) {
    InputState in;
    in.setKey(Key::D, true);
    idle(in, 20);
    ASSERT_EQ(in.axis("Horizontal"), 1.0f);

    in.setKey(Key::D, false);
    in.setKey(Key::A, true);
    in.updateAxes(kFrame);
    EXPECT_NEAR(in.axis("Horizontal"), -0.05f, 1e-5f);  // not 0.95: it jumped to 0 first

    // One step was already taken from 0 to -0.05, so 19 more reach -1.
    idle(in, 19);
    ASSERT_EQ(in.axis("Horizontal"), -1.0f);
    in.setKey(Key::A, false);
    // With no key held the target is 0 and the axis returns at the same 0.05 a frame: 10 frames
    // give -0.5, 10 more give exactly 0 without overshoot.
    idle(in, 10);
    EXPECT_NEAR(in.axis("Horizontal"), -0.5f, 1e-5f);
    idle(in, 10);
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
}

TEST(InputStateTest, HorizontalTargetCombinesKeysStickAndScript) {
    struct Case {
        bool right, left;
        float stick, scripted, raw;
    };
    // Right counts +1, left -1, and the stick is added before clamping to -1..1: left with stick
    // 0.25 gives -0.75, right with 0.7 gives 1. A nonzero script value replaces that sum and is
    // clamped too, so -2 gives -1.
    for (const Case c : {Case{false, false, 0, 0, 0}, Case{true, false, 0, 0, 1}, Case{true, true, 0, 0, 0},
                         Case{true, false, 0.7f, 0, 1}, Case{false, true, 0.25f, 0, -0.75f},
                         Case{false, false, -0.4f, 0, -0.4f}, Case{false, false, 3, 0, 1},
                         Case{false, true, 0, 0.5f, 0.5f}, Case{true, false, 0, -2, -1}}) {
        InputState in;
        in.setKey(Key::Right, c.right);
        in.setKey(Key::Left, c.left);
        in.setStickX(c.stick);
        in.setScriptedAxis(c.scripted);
        EXPECT_FLOAT_EQ(in.axisRaw("Horizontal"), c.raw)
            << c.right << c.left << " stick " << c.stick << " script " << c.scripted;
    }
    InputState in;
    in.setKey(Key::Left, true);
    in.setScriptedAxis(0.5f);
    in.setScriptedAxis(0);  // handing back to the keys
    EXPECT_EQ(in.axisRaw("Horizontal"), -1.0f);
}

TEST(InputStateTest, JumpIsDownOnlyInTheFrameItWentDown) {
    InputState in;
    in.beginFrame();
    in.setKey(Key::Space, true);
    EXPECT_TRUE(in.button("Jump"));
    EXPECT_TRUE(in.buttonDown("Jump"));
    for (int i = 0; i < 3; ++i) {
        in.beginFrame();
        if (i == 1) in.setGamepadJump(true);  // a second binding of a held button is no new press
        EXPECT_TRUE(in.button("Jump"));
        EXPECT_FALSE(in.buttonDown("Jump"));
    }
    in.beginFrame();
    in.setKey(Key::Space, false);
    EXPECT_TRUE(in.button("Jump"));  // the pad still holds it
    in.setGamepadJump(false);
    EXPECT_FALSE(in.button("Jump"));
    in.beginFrame();
    in.setGamepadJump(true);
    EXPECT_TRUE(in.buttonDown("Jump"));
    in.beginFrame();
    EXPECT_FALSE(in.buttonDown("Jump"));
}

TEST(InputStateTest, UnknownNamesReadAsNothing) {
    InputState in;
    in.setKey(Key::Right, true);
    in.setKey(Key::Space, true);
    // 30 frames are more than the 20 needed, so Horizontal is full and Jump is held. A name
    // matched too loosely, such as the lower-case one, would show a nonzero value.
    idle(in, 30);
    for (const char* name : {"Vertical", "horizontal", "Fire1", ""}) {
        EXPECT_EQ(in.axis(name), 0.0f) << name;
        EXPECT_EQ(in.axisRaw(name), 0.0f) << name;
        EXPECT_FALSE(in.button(name)) << name;
        EXPECT_FALSE(in.buttonDown(name)) << name;
    }
}

}  // namespace
}  // namespace barrage
