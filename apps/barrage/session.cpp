#include "apps/barrage/session.h"

#include <filesystem>
#include <iostream>

#include "engine/prefs/prefs_store.h"
#include "game/register_classes.h"

#ifndef BARRAGE_ASSETS_FROM_BIN
#define BARRAGE_ASSETS_FROM_BIN "../share/games/barrage/assets"
#endif

namespace barrage {

void printError(const std::string& line) { std::cerr << "barrage: " << line << std::endl; }

std::optional<int> openOutput(const std::string& path, const std::string& what, std::ofstream& out) {
    if (path.empty()) return std::nullopt;
    out.open(path, std::ios::binary | std::ios::trunc);
    if (out) return std::nullopt;
    printError("cannot write the " + what + " " + path);
    return 2;
}

// Beside the executable in a build tree; where the install put them relative to the executable
// otherwise, so an installed copy still runs after its whole tree is moved.
std::string defaultAssetsDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const char* relative : {"assets", BARRAGE_ASSETS_FROM_BIN}) {
            auto dir = (exe.parent_path() / relative).lexically_normal();
            if (std::filesystem::exists(dir / "scenes" / "scenes.json", ec)) return dir.string();
        }
    }
    return "assets";
}

std::optional<int> openSession(const Options& o, std::unique_ptr<AudioDevice> audio, Session& s) {
    game::registerGameClasses(s.registry);
    LogConfig logConfig;
    logConfig.file = o.logFile;
    try {
        s.log = std::make_unique<LogSystem>(logConfig);
    } catch (const std::exception& e) {
        printError(e.what());
        return 2;
    }
    std::string notice, error;
    std::string prefsPath = o.prefs.empty() ? defaultPrefsPath() : o.prefs;
    auto prefs = PrefsStore::open(prefsPath, notice, error);
    if (!notice.empty()) s.log->write(LogLevel::Warn, notice);
    if (!error.empty()) s.log->write(LogLevel::Error, error + "; progress will not be saved in this run");

    std::optional<InputScript> script;
    if (!o.input.empty()) {
        try {
            script = InputScript::load(o.input);
        } catch (const std::exception& e) {
            printError(e.what());
            return 2;
        }
    }

    EngineOptions engineOptions;
    engineOptions.assetsDir = o.assets.empty() ? defaultAssetsDir() : o.assets;
    s.engine = std::make_unique<Engine>(s.registry, *s.log, std::move(prefs), std::move(audio), engineOptions);
    std::string why;
    if (!s.engine->loadSceneList(why)) {
        printError(why);
        return 2;
    }
    s.engine->loadSettings();  // bad settings: one logged error, and adverts fail
    if (!s.engine->startScene(o.scene, why)) {
        printError("--scene " + std::to_string(o.scene) + ": " + why);
        return 2;
    }
    if (script) s.script.emplace(std::move(*script));
    return std::nullopt;
}

}  // namespace barrage
