// Arbitrary bytes as a scene file: read, checked and, when accepted, built and run for a few frames.
// Nothing may crash; a refused file is the expected outcome for almost every input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/input/frame_input.h"
#include "engine/log/log_system.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene/scene_loader.h"
#include "game/register_classes.h"

namespace {

const barrage::Registry& registry() {
    static barrage::Registry r = [] {
        barrage::Registry made;
        barrage::game::registerGameClasses(made);
        return made;
    }();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace barrage;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto def = std::make_shared<SceneDef>();
    LoadErrors errors;
    if (!loadSceneText(text, "fuzz.json", registry(), *def, errors)) return 0;
    // One engine for the whole run, as the game keeps one across scene changes: each accepted
    // input replaces the scene before.
    static LogSystem log([] {
        LogConfig config;
        config.console = false;
        return config;
    }());
    static Engine engine(registry(), log, PrefsStore::inMemory(), makeNullAudioDevice(), [] {
        EngineOptions options;
        options.assetsDir = BARRAGE_FUZZ_ASSETS;
        return options;
    }());
    engine.startSceneDef(def, 1);
    // A few frames at the headless frame time, with no input.
    for (int i = 0; i < 4; ++i) engine.runFrame(FrameInput{});
    return 0;
}
