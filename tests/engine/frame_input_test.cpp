// The frame's input: scripts and recordings fill it, the engine takes it, recorded frame times
// replay.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/input/input_recorder.h"
#include "engine/input/script_player.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

const char* kPlainScene = R"({"format": 1, "name": "plain", "objects": [{"name": "Thing"}]})";

TEST(FrameInput, AHeadlessRunTakesRecordedFrameTimesAndItsOwnForTheRest) {
    test::TestEngine t;
    t.loadSceneText(kPlainScene);
    // Frames 0, 2 and 3 bring their own times; 1 and 4 have none and fall back to the run's 0.25.
    // A time of 0 counts as given, not as absent.
    ScriptPlayer player(InputScript::parse("at 0 dt 0.05\nat 2 dt 0.001\nat 3 dt 0\nat 4 quit\n", "times"));
    HeadlessRun run;
    // The run only holds a pointer, so the player has to outlive it.
    run.script = &player;
    run.frameTime = 0.25f;
    // The frame that quits is run and counted too: 0 to 4 makes five.
    EXPECT_EQ(runHeadless(t.engine(), run), 5u);
    // Frame times are floats added into a double clock, so the expected sum widens the same
    // floats; a plain 0.05 would be a slightly different number.
    EXPECT_DOUBLE_EQ(t.engine().gameTime(), double(0.05f) + 0.25 + double(0.001f) + 0 + 0.25);
}

TEST(FrameInput, AFrameTimeThatIsNotATimeRunsAsNoTimeWithOneError) {
    const std::pair<float, const char*> cases[] = {{std::numeric_limits<float>::quiet_NaN(), "nan"},
                                                   {std::numeric_limits<float>::infinity(), "inf"},
                                                   {-0.5f, "-0.5"}};
    for (const auto& [bad, text] : cases) {
        SCOPED_TRACE(text);
        test::TestEngine t;
        t.loadSceneText(kPlainScene);
        // One good frame first makes the bad one frame 1, as the log line expects, and moves the
        // clock off 0.
        t.frames(1);
        const double before = t.engine().gameTime();
        FrameInput in;
        in.dt = bad;
        t.frame(in);
        EXPECT_EQ(t.engine().gameTime(), before);
        EXPECT_EQ(t.engine().unscaledDeltaTime(), 0.0f);
        EXPECT_EQ(
            t.logCount(std::string("frame 1: frame time ") + text + " is not a time; the frame runs as 0 s"),
            1u);
        // A NaN or infinity added to the clock would stay in it for good, so the next ordinary
        // frame must still move it on.
        t.frames(1);
        EXPECT_GT(t.engine().gameTime(), before);
    }
}

// What a window frame brings, written and read back, is what the engine gets on replay.
TEST(FrameInput, ARecordedFrameReadsBackAsTheSameInput) {
    FrameInput live;
    live.dt = 0.0173f;
    live.setKey(Key::Right, true);
    live.tapKey(Key::Space);
    live.setKey(Key::Right, false);
    live.setStickX(-0.5f);
    live.setStickX(-0.5f);  // the same stick again is no news
    live.uiActions.push_back({UiAction::Kind::Slide, "Canvas/Volume Slider", 0.25f});
    live.uiActions.push_back({UiAction::Kind::Click, "Canvas/Play"});
    live.adOutcomes = {AdOutcome::Skip, AdOutcome::Finish};
    InputRecorder recorder;
    recorder.frame(7, live);
    const std::string text = recorder.script().toText();

    ScriptPlayer player(InputScript::parse(text, "recording"));
    // Frames are fed in order. Frame 6 comes before anything recorded, so it keeps the default
    // time and uses up nothing.
    FrameInput early, replayed;
    player.feed(early, 6);
    EXPECT_EQ(early.dt, FrameInput::kHeadlessFrameTime) << text;
    EXPECT_TRUE(early.input.empty());
    player.feed(replayed, 7);
    EXPECT_TRUE(player.finished());
    // Compared exactly: the text has to carry enough digits to give back the same float.
    EXPECT_EQ(replayed.dt, live.dt) << text;
    // Flattens the input to text, so that one comparison covers kinds, keys, values and order, and
    // a mismatch prints readably.
    auto describe = [](const FrameInput& in) {
        std::ostringstream s;
        for (const InputChange& c : in.input)
            // The stick reads back as the scripted axis: scripts have one.
            s << (c.kind == InputChange::Kind::Stick ? int(InputChange::Kind::ScriptedAxis) : int(c.kind))
              << ' ' << keyName(c.key) << ' ' << c.value << "; ";
        for (const UiAction& a : in.uiActions) s << int(a.kind) << ' ' << a.path << ' ' << a.value << "; ";
        for (AdOutcome o : in.adOutcomes) s << int(o) << "; ";
        return s.str();
    };
    // Drops the repeated stick change, the last entry in live.input, which the recorder left out.
    live.input.pop_back();
    EXPECT_EQ(describe(replayed), describe(live)) << text;
}

}  // namespace
}  // namespace barrage
