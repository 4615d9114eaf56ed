#pragma once
// A small in-process harness: an engine with a memory log, scenes given as JSON text or taken
// from the shipped assets, and frames run at the headless frame time.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/core/headless_run.h"
#include "engine/log/log_system.h"
#include "engine/prefs/prefs_store.h"
#include "platform/platform.h"

namespace barrage::test {

// The assets folder of the build tree, and the source tree's test fixtures.
std::string assetsDir();
std::string fixturePath(const std::string& name);
// The barrage executable of this build (BARRAGE_BIN when ctest sets it).
std::string barrageBin();
// A whole file, byte for byte. A file that cannot be read fails the test, naming it (and reads as empty).
std::string readFile(const std::filesystem::path& path);
// A path as one word of a shell command, whatever characters it holds.
std::string shellQuoted(const std::filesystem::path& path);
// Runs a shell command with its output and errors into `outFile`: its exit code, -1 if it did not exit.
int runCommand(const std::string& command, const std::string& outFile);
// The source tree's shipped file of a level: "level07.json", "level07.solution", "level07.lose".
std::string shippedLevelFile(int level, const char* extension);
// The levels of the shipped scene list: the "levelNN.json" entries (not the menu, nor the end).
int shippedLevelCount();

// A behaviour that keeps what the frame's every-frame hooks left in `target`'s body velocity.
class VelocityWatcher : public Behaviour {
public:
    Handle<GameObject> target;
    Vec3 lastVelocity{};

    static void describe(ClassBuilder<VelocityWatcher>& c) { c.field("target", &VelocityWatcher::target); }
    void lateUpdate() override {
        if (target.alive()) lastVelocity = target->getComponent<RigidBody>()->velocity();
    }
};

class TestEngine {
public:
    // `registerClasses` fills the registry (default: every game class); the audio device defaults to
    // the silent one.
    explicit TestEngine(std::function<void(Registry&)> registerClasses = {},
                        std::unique_ptr<PrefsStore> prefs = nullptr,
                        std::unique_ptr<AudioDevice> audio = nullptr);
    ~TestEngine();

    // A scene from JSON text as build index `buildIndex`; fails the test on load errors.
    void loadSceneText(const std::string& json, int buildIndex = 1);
    // The shipped scene list, starting in `buildIndex`.
    void loadShipped(int buildIndex = 0);

    // `count` frames of `dt`; the first takes what nextInput() gathered, the rest no input.
    void frames(int count = 1, float dt = FrameInput::kHeadlessFrameTime);
    FrameInput& nextInput() { return next_; }
    // One frame with the input given (nextInput() waits on).
    void frame(const FrameInput& in) { engine_->runFrame(in); }
    // One frame in which the control at `path` is clicked, with what nextInput() gathered.
    void click(const std::string& path);
    // Plays a script (input-script text) to its end; returns the dumps written.
    std::string play(const std::string& scriptText);

    GameObject& object(const std::string& path);
    Handle<GameObject> find(const std::string& path);
    template <class C>
    C& part(const std::string& path) {
        Handle<C> h = object(path).getComponent<C>();
        return *h;
    }
    std::size_t logCount(const std::string& text) const { return log_->count(text); }
    const std::vector<LogLine>& logLines() const { return log_->lines(); }
    bool logContains(const std::string& fragment) const;

    Engine& engine() { return *engine_; }
    Registry& registry() { return registry_; }

private:
    Registry registry_;
    std::unique_ptr<LogSystem> log_;
    std::unique_ptr<Engine> engine_;
    FrameInput next_;
};

}  // namespace barrage::test
