// Sounds and keys that scene data gives objects: a button's sound, the key a button's click taps,
// a source that plays on trigger entries, and the key a hidden panel has tapped when the game goes
// to the background (with every held key let go).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

// Every play the engine asks for, in order.
class RecordingAudio final : public AudioDevice {
public:
    // The numbers are those that createVoice and createClip handed out, which is how a play is
    // traced back to its clip.
    struct Play {
        std::uint32_t voice, clip;
        bool oneShot;
    };
    // Not owned; the vector has to outlive the device.
    std::vector<Play>* plays;

    explicit RecordingAudio(std::vector<Play>* out) : plays(out) {}
    // Numbering starts at 1, which leaves 0 free to mean "no clip" in SoundsFixture::clip.
    std::uint32_t createClip(const ClipData&) override { return ++clips_; }
    std::uint32_t createVoice() override { return ++voices_; }
    void destroyVoice(std::uint32_t) override {}
    void setVoicePosition(std::uint32_t, Vec3) override {}
    void setVoiceVolume(std::uint32_t, float) override {}
    void play(std::uint32_t voice, std::uint32_t clip, bool) override {
        plays->push_back({voice, clip, false});
    }
    void stop(std::uint32_t) override {}
    // No voice ever reports that it is playing, so a test sees the requests and never the state of
    // a sound.
    bool isPlaying(std::uint32_t) const override { return false; }
    void playOneShot(std::uint32_t voice, std::uint32_t clip, float) override {
        plays->push_back({voice, clip, true});
    }
    void setPaused(bool p) override { paused_ = p; }
    bool paused() const override { return paused_; }
    void setListener(Vec3, Vec3, Vec3) override {}

private:
    std::uint32_t clips_ = 0, voices_ = 0;
    bool paused_ = false;
};

struct SoundsFixture {
    // Declared before `t` because the engine's device keeps a pointer to it: members are built in
    // this order and destroyed in reverse. That pointer also means a fixture must not be copied or
    // moved.
    std::vector<RecordingAudio::Play> plays;
    test::TestEngine t{[](Registry&) {}, nullptr, std::make_unique<RecordingAudio>(&plays)};

    // A name that does not load fails the test without stopping it and returns 0, a number the
    // device never gives out.
    std::uint32_t clip(const std::string& name) {
        Handle<AudioClip> h = t.engine().loadClip(name);
        EXPECT_TRUE(h.alive()) << name;
        return h.alive() ? World::clipData(*h) : 0;
    }
    // The clip is looked up by name after the plays were recorded, so the count relies on a
    // repeated load keeping the clip's number. With a fresh number nothing would match and the
    // result would be 0.
    std::size_t playsOf(const std::string& name) {
        const std::uint32_t id = clip(name);
        std::size_t n = 0;
        for (const auto& p : plays) n += p.clip == id;
        return n;
    }
};

// One button for each case: worked by a key, held down, without a sound, not interactable, and
// tapping a key of its own.
constexpr const char* kButtons = R"({"format": 1, "name": "buttons", "objects": [
  {"name": "Tick", "ui": {"type": "button", "sound": "click", "keys": ["Enter"]}},
  {"name": "Hold", "ui": {"type": "button", "sound": "jump"}},
  {"name": "Quiet", "ui": {"type": "button"}},
  {"name": "Off", "ui": {"type": "button", "sound": "click", "interactable": false}},
  {"name": "Pause", "ui": {"type": "button", "tapKey": "Escape"}}
]})";

// Once per press, however the button is worked.
TEST(SceneSounds, AButtonSoundsOncePerPress) {
    struct Case {
        const char* script;
        const char* clip;
        std::size_t plays;
    };
    // A press held from frame 1 to frame 5 still counts once, and two clicks count twice. Quiet
    // and Off are counted against "click", the sound Tick makes.
    const Case cases[] = {
        {"at 1 click Tick", "click", 1},  {"at 1 down Hold\nat 5 up Hold", "jump", 1},
        {"at 1 press Enter", "click", 1}, {"at 1 click Tick\nat 3 click Tick", "click", 2},
        {"at 1 click Quiet", "click", 0}, {"at 1 click Off", "click", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new engine and an empty list for each case, so plays from an earlier script are not
        // counted.
        SoundsFixture f;
        f.t.loadSceneText(kButtons);
        f.t.play(c.script);
        EXPECT_EQ(f.playsOf(c.clip), c.plays);
    }
}

TEST(SceneSounds, AClickTapsTheButtonsKeyForThatFrame) {
    SoundsFixture f;
    f.t.loadSceneText(kButtons);
    f.t.play("at 1 click Pause");
    // Has to be read before another frame runs, since keyDown holds only for the frame in which
    // the key goes down.
    EXPECT_TRUE(f.t.engine().input().keyDown(Key::Escape));
    f.t.frames(1);
    // Asks key(), the held state, and not keyDown(), which would be false by now even if the key
    // had stayed down.
    EXPECT_FALSE(f.t.engine().input().key(Key::Escape)) << "a tap, not a hold";
}

// A ball dropped through two trigger volumes: one plays for every entry, the other only for
// entries of objects tagged "Enemy".
std::string dropScene(const char* ballTag) {
    // The tag is pasted between the quotes as it is, so it must not contain quotes or backslashes.
    // The ball starts at y 3, above volumes centred at 0 and -3, and meets "Any" first.
    return std::string(R"({"format": 1, "name": "drop", "objects": [
      {"name": "Any", "position": [0, 0, 0], "scale": [4, 1, 4], "collider": {"trigger": true},
       "audio": {"clip": "death", "playOnAwake": false, "playOnEnter": true}},
      {"name": "Enemies", "position": [0, -3, 0], "scale": [4, 1, 4], "collider": {"trigger": true},
       "audio": {"clip": "hit", "playOnAwake": false, "playOnEnter": true, "enterTag": "Enemy"}},
      {"name": "Ball", "tag": ")") +
           ballTag + R"(", "position": [0, 3, 0], "shape": "sphere", "collider": {"shape": "sphere"},
       "body": {"mass": 1}}]})";
}

TEST(SceneSounds, ASourcePlaysOnTriggerEntriesOfItsTag) {
    for (const char* tag : {"Enemy", "Ground"}) {
        SCOPED_TRACE(tag);
        SoundsFixture f;
        f.t.loadSceneText(dropScene(tag));
        f.t.frames(120);
        // Checked before the counts, because a ball that never reached the lower volume would also
        // give 0 plays of "hit".
        ASSERT_LT(f.t.object("Ball").position().y, -5) << "the ball fell through both";
        EXPECT_EQ(f.playsOf("death"), 1u);
        // "Any" has no enterTag, so "death" is expected once for both tags; "hit" is expected once
        // for Enemy and not at all for Ground.
        EXPECT_EQ(f.playsOf("hit"), std::string(tag) == "Enemy" ? 1u : 0u);
    }
}

// Each object has its own clip, so a count points to one object, and playOnAwake is off so that
// plays come from removal alone.
constexpr const char* kRemoved = R"({"format": 1, "name": "removed", "objects": [
  {"name": "Reward", "audio": {"clip": "reward", "playOnAwake": false, "playOnDestroy": true},
   "children": [{"name": "Coin", "audio": {"clip": "click", "playOnAwake": false, "playOnDestroy": true}}]},
  {"name": "Hidden", "active": false, "audio": {"clip": "jump", "playOnAwake": false, "playOnDestroy": true}},
  {"name": "Kept", "audio": {"clip": "win", "playOnAwake": false, "playOnDestroy": true}}
]})";

// Removed objects are heard, with their children, once; a replaced scene is not.
TEST(SceneSounds, ASourcePlaysWhenItsObjectIsRemoved) {
    SoundsFixture f;
    f.t.loadSceneText(kRemoved);
    f.t.frames(1);
    // The call only queues the removal, even with a delay of 0. The objects go during the next
    // frame, so the counts are read on both sides of it.
    for (const char* name : {"Reward", "Hidden"})
        f.t.engine().destroyLater(PoolKind::Object, f.t.find(name).raw(), 0);
    EXPECT_EQ(f.playsOf("reward"), 0u) << "removed at the end of the frame";
    f.t.frames(1);
    EXPECT_FALSE(f.t.find("Reward").alive());
    EXPECT_EQ(f.playsOf("reward"), 1u);
    EXPECT_EQ(f.playsOf("click"), 1u) << "a child goes with its parent, and is heard";
    EXPECT_EQ(f.playsOf("jump"), 0u) << "an inactive object is not heard";
    f.t.frames(3);
    EXPECT_EQ(f.playsOf("reward"), 1u);
    // Kept was never removed, so "win" could only be heard if replacing the scene were treated as
    // a removal.
    f.t.loadSceneText(kRemoved, 2);
    f.t.frames(1);
    EXPECT_EQ(f.playsOf("win"), 0u) << "replacing the scene plays nothing";
}

// Inner is inactive itself and also under an inactive parent, so turning it on alone would not
// show it. Plain is hidden but has no key to tap.
constexpr const char* kPanels = R"({"format": 1, "name": "panels", "objects": [
  {"name": "Pause", "active": false, "ui": {"type": "panel", "backgroundKey": "Escape"}},
  {"name": "Shown", "ui": {"type": "panel", "backgroundKey": "P"}},
  {"name": "Hidden parent", "active": false, "children": [
     {"name": "Inner", "active": false, "ui": {"type": "panel", "backgroundKey": "Q"}}]},
  {"name": "Plain", "active": false, "ui": {"type": "panel"}}
]})";

TEST(SceneSounds, GoingToTheBackgroundTapsTheKeysOfHiddenPanelsAndLetsGoOfHeldKeys) {
    SoundsFixture f;
    f.t.loadSceneText(kPanels);
    // A reference to the engine's own state, so the checks below see each new frame without
    // fetching it again.
    const InputState& input = f.t.engine().input();
    f.t.nextInput().setKey(Key::Right, true);
    f.t.nextInput().setKey(Key::Space, true);
    f.t.frames(1);
    // Makes sure the held key had taken effect; otherwise the release checks below would prove
    // nothing.
    ASSERT_GT(input.axisRaw("Horizontal"), 0);

    FrameInput away;  // the frame with no time passing that the window runs on its way out
    // With no time passing, an axis that eased back over dt would not have moved, so the 0
    // expected below means it was cleared outright.
    away.dt = 0;
    away.background = true;
    f.t.frame(away);
    EXPECT_TRUE(input.keyDown(Key::Escape)) << "the hidden pause panel's key";
    EXPECT_FALSE(input.keyDown(Key::P)) << "a panel already shown";
    EXPECT_FALSE(input.keyDown(Key::Q)) << "a panel that could not show";
    EXPECT_FALSE(input.key(Key::Right));
    // The release has to show as an event as well as a key that is no longer held, because code
    // waiting for keyUp would otherwise miss it.
    EXPECT_TRUE(input.keyUp(Key::Right)) << "released, so key-worked buttons let go too";
    EXPECT_FALSE(input.button("Jump"));
    EXPECT_EQ(input.axis("Horizontal"), 0);
    f.t.frames(1);
    EXPECT_FALSE(input.key(Key::Escape)) << "a tap, not a hold";
}

}  // namespace
}  // namespace barrage
