// One frame's steps in their order (input, UI, start, game clock and physics, update, routines and
// delayed calls, late, service notifications, end of frame), and creation order across behaviours.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

// Writes each hook it meets, with the frame and the game time it saw, into one shared trace.
class Step : public Behaviour {
public:
    static inline std::vector<std::pair<std::uint64_t, std::string>> trace;
    std::string label;
    Handle<GameObject> spawn;
    bool routineAtStart = false;
    std::int32_t spawnIn = -1, notifyIn = -1, loadIn = -1, invokeIn = -1, destroySelfIn = -1;

    static void describe(ClassBuilder<Step>& c) {
        c.field("label", &Step::label);
        c.field("spawn", &Step::spawn);
        c.field("routineAtStart", &Step::routineAtStart);
        c.field("spawnIn", &Step::spawnIn);
        c.field("notifyIn", &Step::notifyIn);
        c.field("loadIn", &Step::loadIn);
        c.field("invokeIn", &Step::invokeIn);
        c.field("destroySelfIn", &Step::destroySelfIn);
        c.routine("EveryFrame", &Step::EveryFrame);
        c.operation("Click", &Step::Click);
        c.operation("Called", &Step::Called);
    }
    ~Step() override {
        Engine* e = Engine::current();
        trace.emplace_back(e ? e->frame() : 0, "destroyed " + label);
    }
    void note(const std::string& what) const {
        trace.emplace_back(Time::frameCount(), fmt::format("{} {} @{:.4f}", what, label, Time::time()));
    }
    bool in(std::int32_t frame) const { return frame >= 0 && Time::frameCount() == std::uint64_t(frame); }

    void start() override {
        note("start");
        if (routineAtStart) startRoutine("EveryFrame");
    }
    void update() override {
        note("update");
        if (in(spawnIn)) Objects::spawn(spawn, {0, 0, 0}, {});
        if (in(notifyIn)) Engine::current()->queueNotification([this] { note("notification"); });
        if (in(loadIn)) Scenes::load(1);
        if (in(invokeIn)) invoke("Called", 0);
        if (in(destroySelfIn)) Objects::destroy(gameObject());
    }
    void lateUpdate() override { note("late"); }
    void onTriggerEnter(Handle<GameObject>) override { note("trigger"); }
    void onContactBegin(Handle<GameObject>) override { note("contact"); }
    void Click() { note(Input::getKeyDown(Key::Space) ? "ui with Space down" : "ui"); }
    void Called() { note("call"); }
    Routine EveryFrame() {
        for (;;) {
            co_await nextFrame();
            note("routine");
        }
    }
};

std::vector<std::string> frameOf(std::uint64_t frame) {
    std::vector<std::string> out;
    for (const auto& [f, what] : Step::trace)
        if (f == frame) out.push_back(what);
    return out;
}

TEST(FrameOrder, EachFrameRunsItsStepsInOrderAndBehavioursInCreationOrder) {
    Step::trace.clear();
    test::TestEngine t([](Registry& r) { r.add<Step>("Step"); });
    SceneListDef list;
    list.folder = test::fixturePath("scenes/engine");
    list.scenes = {"frame_order.json", "frame_order_next.json"};
    t.engine().setSceneList(list);
    std::string error;
    ASSERT_TRUE(t.engine().startScene(0, error)) << error;
    t.play("at 1 press Space\nat 1 click Button\nat 2 dump\n");

    // Frame 0: start hooks see the clock before it moves; nothing of physics yet (less than a
    // fixed step has passed); the copy spawned in A's update waits for the next frame.
    const std::vector<std::string> frame0 = {
        "start A @0.0000",      "start A2 @0.0000",    "start B @0.0000",       "start Gate @0.0000",
        "start Bullet @0.0000", "start Block @0.0000", "update A @0.0167",      "update A2 @0.0167",
        "update B @0.0167",     "update Gate @0.0167", "update Bullet @0.0167", "update Block @0.0167",
        "late A @0.0167",       "late A2 @0.0167",     "late B @0.0167",        "late Gate @0.0167",
        "late Bullet @0.0167",  "late Block @0.0167",
    };
    EXPECT_EQ(frameOf(0), frame0);

    const std::vector<std::string> frame1 = {
        // 1-2: the key pressed this frame is down when the click runs; the clock has not moved.
        "ui with Space down A @0.0167",
        // 3: the copy spawned last frame starts now.
        "start S @0.0167",
        // 4: the clock moves, then the physics step delivers to both objects of each pair.
        "trigger Gate @0.0333",
        "trigger Bullet @0.0333",
        "contact Bullet @0.0333",
        "contact Block @0.0333",
        // 5: every-frame hooks in creation order, the new copy last.
        "update A @0.0333",
        "update A2 @0.0333",
        "update B @0.0333",
        "update Gate @0.0333",
        "update Bullet @0.0333",
        "update Block @0.0333",
        "update S @0.0333",
        // 6: routines, then delayed calls (B's zero call, asked in its update).
        "routine A @0.0333",
        "call B @0.0333",
        // 7-8
        "late A @0.0333",
        "late A2 @0.0333",
        "late B @0.0333",
        "late Gate @0.0333",
        "late Bullet @0.0333",
        "late Block @0.0333",
        "late S @0.0333",
        "notification A @0.0333",
        // 9: the destroy request first, then the scene load that clears the rest.
        "destroyed B",
    };
    std::vector<std::string> seen1 = frameOf(1);
    ASSERT_GT(seen1.size(), frame1.size());
    EXPECT_EQ(std::vector<std::string>(seen1.begin(), seen1.begin() + long(frame1.size())), frame1);
    for (std::size_t i = frame1.size(); i < seen1.size(); ++i)
        EXPECT_EQ(seen1[i].rfind("destroyed ", 0), 0u) << seen1[i];
    EXPECT_NE(std::find(seen1.begin() + long(frame1.size()), seen1.end(), "destroyed A"), seen1.end());

    // The next scene runs from the next frame on.
    const std::vector<std::string> frame2 = {"start N @0.0333", "update N @0.0500", "late N @0.0500"};
    EXPECT_EQ(frameOf(2), frame2);
    EXPECT_TRUE(t.logLines().empty());
}

}  // namespace
}  // namespace barrage
