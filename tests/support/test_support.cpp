/*
 * Builds a whole engine inside the test process and drives it frame by frame, beside helpers that
 * locate build and source files and run shell commands. A TestEngine fills its class registry
 * first, then makes the log, then the engine that is handed both. Input gathered between calls
 * sits in one pending FrameInput, which the next frames() or click() takes and leaves empty. Scene
 * and file errors become failures of the running test, while a missing object is thrown.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "engine/audio/audio_device.h"
#include "engine/scene/scene_loader.h"
#include "game/register_classes.h"

namespace barrage::test {

using namespace barrage::game;

std::string assetsDir() { return std::string(BARRAGE_BINARY_DIR) + "/assets"; }
std::string fixturePath(const std::string& name) {
    return std::string(BARRAGE_SOURCE_DIR) + "/tests/fixtures/" + name;
}

// Single quotes stop the shell from expanding anything but cannot hold a single quote themselves,
// so each one closes the quotes, adds an escaped quote and opens them again: it's becomes
// 'it'\''s'.
std::string shellQuoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (char c : path.string()) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int runCommand(const std::string& command, const std::string& outFile) {
    const int status = std::system((command + " >" + shellQuoted(outFile) + " 2>&1").c_str());
    // system() gives a wait status, not an exit code, so it has to be unpacked first.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string shippedLevelFile(int level, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.%s", level, extension);
    return std::string(BARRAGE_SOURCE_DIR) + "/assets/scenes/" + name;
}

int shippedLevelCount() {
    std::ifstream in(std::string(BARRAGE_SOURCE_DIR) + "/assets/scenes/scenes.json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    int count = 0;
    // Counts by plain text search, opening quote included, without parsing the JSON: another key
    // or value that starts with "level would count too. A list that cannot be opened counts as 0.
    for (std::size_t at = text.find("\"level"); at != std::string::npos; at = text.find("\"level", at + 1))
        ++count;
    return count;
}

std::string barrageBin() {
    const char* env = std::getenv("BARRAGE_BIN");
    return env ? env : std::string(BARRAGE_BINARY_DIR) + "/barrage";
}

TestEngine::TestEngine(std::function<void(Registry&)> registerClasses, std::unique_ptr<PrefsStore> prefs,
                       std::unique_ptr<AudioDevice> audio) {
    if (registerClasses)
        registerClasses(registry_);
    else
        game::registerGameClasses(registry_);
    LogConfig config;
    config.console = false;
    config.memory = true;
    log_ = std::make_unique<LogSystem>(config);
    EngineOptions options;
    options.assetsDir = assetsDir();
    engine_ = std::make_unique<Engine>(registry_, *log_, prefs ? std::move(prefs) : PrefsStore::inMemory(),
                                       audio ? std::move(audio) : makeNullAudioDevice(), options);
    engine_->loadSettings();
}

// Members go in reverse order of declaration, so the engine is destroyed before the log and the
// registry it was given.
TestEngine::~TestEngine() = default;

void TestEngine::loadSceneText(const std::string& json, int buildIndex) {
    auto def = std::make_shared<SceneDef>();
    LoadErrors errors;
    bool ok = barrage::loadSceneText(json, "test.json", registry_, *def, errors);
    std::string all;
    for (const auto& l : errors.lines) all += l + "\n";
    // ASSERT_TRUE leaves only this function: after a load error the calling test goes on, with the
    // new scene not started.
    ASSERT_TRUE(ok) << all;
    engine_->startSceneDef(def, buildIndex);
}

void TestEngine::loadShipped(int buildIndex) {
    std::string error;
    ASSERT_TRUE(engine_->loadSceneList(error)) << error;
    ASSERT_TRUE(engine_->startScene(buildIndex, error)) << error;
}

void TestEngine::frames(int count, float dt) {
    for (int i = 0; i < count; ++i) {
        // The exchange leaves a blank FrameInput behind, so only the first pass carries gathered
        // input. With a count of 0 the input stays pending.
        FrameInput in = std::exchange(next_, {});
        in.dt = dt;
        engine_->runFrame(in);
    }
}

void TestEngine::click(const std::string& path) {
    FrameInput in = std::exchange(next_, {});
    in.uiActions.push_back({UiAction::Kind::Click, path});
    engine_->runFrame(in);
}

std::string TestEngine::play(const std::string& scriptText) {
    ScriptPlayer player(InputScript::parse(scriptText, "test script"));
    std::ostringstream dumps;
    HeadlessRun run;
    run.script = &player;
    run.dump = &dumps;
    runHeadless(*engine_, run);
    return dumps.str();
}

Handle<GameObject> TestEngine::find(const std::string& path) { return engine_->world().findPath(path); }

GameObject& TestEngine::object(const std::string& path) {
    GameObject* o = engine_->world().object(find(path));
    // A reference cannot stand for a missing object, so this throws, and GoogleTest reports the
    // exception as a failure of the test.
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}

bool TestEngine::logContains(const std::string& fragment) const {
    for (const auto& l : log_->lines())
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace barrage::test
