// Two engines in one process: each handle finds its own engine's thing, each frame's services act
// on the engine running it, and a handle handed to another engine finds nothing, with an error.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

// Notes what the services tell it during its own hooks, walks a unit a frame, and spawns or
// destroys what the test hands it.
class Walker : public Behaviour {
public:
    Handle<GameObject> thing;
    std::int32_t act = 0;  // 1 spawns `thing`, 2 destroys it
    std::int32_t seenIndex = -1;

    static void describe(ClassBuilder<Walker>& c) { c.hidden("thing", &Walker::thing); }
    void update() override {
        seenIndex = Scenes::activeBuildIndex();
        object().setPosition(object().position() + Vec3{1, 0, 0});
        if (act == 1) Objects::spawn(thing, {}, {});
        if (act == 2) Objects::destroy(thing);
    }
};

void registerWalker(Registry& r) { r.add<Walker>("Walker"); }

std::string sceneWith(const std::string& name) {
    return R"({"format": 1, "name": "s", "objects": [{"name": ")" + name +
           R"(", "behaviours": [{"type": "Walker"}]}]})";
}

TEST(TwoEngines, EachFindsItsOwnObjectsAndRunsItsFramesOnItsOwnServices) {
    test::TestEngine a(registerWalker);
    a.loadSceneText(sceneWith("OnlyInA"), 1);
    Handle<GameObject> fromA = a.find("OnlyInA");
    test::TestEngine b(registerWalker);
    b.loadSceneText(sceneWith("OnlyInB"), 2);
    Handle<GameObject> fromB = b.find("OnlyInB");

    // The same slot in both worlds: only the engine serial tells them apart.
    ASSERT_EQ(fromA.raw().index, fromB.raw().index);
    EXPECT_EQ(fromA->name(), "OnlyInA");
    EXPECT_EQ(fromB->name(), "OnlyInB");
    EXPECT_EQ(b.engine().world().object(fromA), nullptr);
    EXPECT_EQ(a.engine().world().object(fromB), nullptr);

    a.frames(3);
    b.frames(1);
    EXPECT_EQ(a.part<Walker>("OnlyInA").seenIndex, 1);
    EXPECT_EQ(b.part<Walker>("OnlyInB").seenIndex, 2);
    EXPECT_EQ(fromA->position().x, 3);
    EXPECT_EQ(fromB->position().x, 1);
    EXPECT_EQ(Engine::current(), &b.engine());  // between frames: the newest
}

TEST(TwoEngines, AHandleGivenToAnotherEngineFindsNothingAndTheErrorSaysSo) {
    test::TestEngine a(registerWalker);
    a.loadSceneText(sceneWith("OnlyInA"), 1);
    Handle<GameObject> fromA = a.find("OnlyInA");
    test::TestEngine b(registerWalker);
    b.loadSceneText(sceneWith("OnlyInB"), 1);
    Walker& walker = b.part<Walker>("OnlyInB");
    walker.thing = fromA;

    walker.act = 1;
    b.frames(1);
    EXPECT_TRUE(
        b.logContains("Walker.update: thing is none (expected an object of this engine; the handle is "
                      "another engine's)"));
    EXPECT_EQ(b.engine().world().objectCount(), 1u);
    EXPECT_EQ(a.engine().world().objectCount(), 1u);

    walker.act = 2;
    b.frames(1);
    EXPECT_TRUE(
        b.logContains("Objects.destroy refused: the handle is another engine's; nothing is destroyed"));
    a.frames(1);
    EXPECT_TRUE(fromA.alive());
    EXPECT_TRUE(b.find("OnlyInB").alive());
}

}  // namespace
}  // namespace barrage
