// Arbitrary bytes as the input script of a short headless run of the shipped game: keys, axes,
// clicks, frame times and trips to the background played through the headless runner's own frame,
// for at most kMaxRunFrames frames. A first line "# scene N" starts the run in build index N, as
// --scene N does (the menu otherwise); to the script it is a comment, so every input replays with
// `barrage --headless --scene N --input FILE`. A refused script and a script that names no object
// are a person's errors, answered with a message; nothing may crash.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/core/headless_run.h"
#include "engine/input/input_script.h"
#include "engine/input/script_player.h"
#include "engine/log/log_system.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene/scene_loader.h"
#include "game/register_classes.h"

namespace {

// Twelve seconds at the headless frame time: every shipped solution reaches its win.
constexpr std::uint64_t kMaxRunFrames = 720;

const barrage::Registry& registry() {
    static barrage::Registry r = [] {
        barrage::Registry made;
        barrage::game::registerGameClasses(made);
        return made;
    }();
    return r;
}

barrage::LogSystem& log() {
    static barrage::LogSystem system([] {
        barrage::LogConfig config;
        config.console = false;
        return config;
    }());
    return system;
}

// The shipped scene list, and each scene as read once: a scene definition never changes once read,
// so runs share them instead of reading the file again for every input.
struct Shipped {
    barrage::SceneListDef list;
    std::vector<std::shared_ptr<const barrage::SceneDef>> scenes;
};

Shipped& shipped() {
    static Shipped s = [] {
        Shipped made;
        barrage::LoadErrors errors;
        if (!barrage::loadSceneList(BARRAGE_FUZZ_ASSETS, made.list, errors)) __builtin_trap();
        made.scenes.resize(made.list.scenes.size());
        return made;
    }();
    return s;
}

std::shared_ptr<const barrage::SceneDef> shippedScene(int index) {
    Shipped& s = shipped();
    if (index < 0 || std::size_t(index) >= s.scenes.size()) return nullptr;
    if (!s.scenes[index]) {
        auto def = std::make_shared<barrage::SceneDef>();
        barrage::LoadErrors errors;
        const std::string& name = s.list.scenes[index];
        const std::string path = s.list.folder + "/" + name;
        // The shipped scenes always load; one that does not is a fault of the build, not an input.
        if (!barrage::loadSceneFile(path, name, registry(), *def, errors)) __builtin_trap();
        s.scenes[index] = std::move(def);
    }
    return s.scenes[index];
}

// The build index a first line "# scene N" names; the menu without one.
int headerScene(std::string_view text) {
    constexpr std::string_view kHeader = "# scene ";
    if (!text.starts_with(kHeader)) return 0;
    text.remove_prefix(kHeader.size());
    int index = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (ec != std::errc() || (end != text.data() + text.size() && *end != '\n')) return 0;
    return index;
}

// What dump lines the run writes go nowhere: the fuzzer wants them written, not kept.
class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Plays `script` from build index `index` on a fresh engine and store, as every run of the game
// starts, so the outcome of an input depends on nothing before it. Returns the state at the end
// when asked to keep it.
std::string play(barrage::InputScript script, int index, std::shared_ptr<const barrage::SceneDef> scene,
                 bool keepEnd) {
    using namespace barrage;
    EngineOptions options;
    options.assetsDir = BARRAGE_FUZZ_ASSETS;
    Engine engine(registry(), log(), PrefsStore::inMemory(), makeNullAudioDevice(), options);
    engine.setSceneList(shipped().list);
    engine.loadSettings();
    engine.startSceneDef(std::move(scene), index);

    const std::uint64_t lastFrame = script.actions.empty() ? 0 : script.actions.back().frame;
    ScriptPlayer player(std::move(script));
    NullBuffer nowhere;
    std::ostream dump(&nowhere);
    HeadlessRun run;
    run.script = &player;
    run.frames = std::min(lastFrame + 1, kMaxRunFrames);
    run.dump = &dump;
    runHeadless(engine, run);
    engine.settleSaves();
    return keepEnd ? engine.dump({}) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace barrage;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<InputScript> script;
    try {
        script = InputScript::parse(text, "fuzz.script");
    } catch (const ScriptError&) {
        return 0;  // refused with one line, as `barrage --input` refuses it
    }
    const int index = headerScene(text);
    auto scene = shippedScene(index);
    if (!scene) return 0;  // a build index out of the list: refused, as --scene refuses it
    // BARRAGE_FUZZ_REPLAY set: each input runs twice, and both runs must end in the same state.
    static const bool replay = std::getenv("BARRAGE_FUZZ_REPLAY") != nullptr;
    const std::string end = play(*script, index, scene, replay);
    if (replay) {
        const std::string again = play(std::move(*script), index, scene, true);
        if (again != end) {
            std::fprintf(stderr, "run fuzzer: the same input ended in two states:\n%s\n%s\n", end.c_str(),
                         again.c_str());
            std::abort();
        }
    }
    return 0;
}
