/*
 * Sets up a run and settles it at the end. openSession checks the paths, then opens the log, the
 * script, the store and the engine in that order and starts the scene; finishSession turns what
 * went wrong during the run into an exit code. Where an optional int is returned, a number means
 * stop with that code and nothing means go on. The output helpers are used in pairs around the
 * writing, and errors are printed through printError.
 */
#include "apps/barrage/session.h"

#include <filesystem>
#include <iostream>

#include "apps/barrage/executable_path.h"
#include "apps/barrage/output_paths.h"
#include "engine/log/one_line.h"
#include "engine/prefs/prefs_store.h"
#include "game/register_classes.h"

#ifndef BARRAGE_ASSETS_FROM_BIN
#define BARRAGE_ASSETS_FROM_BIN "../share/games/barrage/assets"
#endif

namespace barrage {

void printError(const std::string& line) { std::cerr << "barrage: " << oneLine(line) << std::endl; }

std::unique_ptr<LogSystem> openQuietLog(const std::string& file) {
    LogConfig logConfig;
    logConfig.console = false;
    logConfig.file = file;
    try {
        return std::make_unique<LogSystem>(logConfig);
    } catch (const std::exception& e) {
        printError(e.what());
        return nullptr;
    }
}

std::optional<int> openOutput(const std::string& path, const std::string& what, OutputFile& out) {
    // No path means the output was not asked for: out stays closed, and closeOutput later takes
    // that as success.
    if (path.empty() || out.open(path)) return std::nullopt;
    printError("cannot write the " + what + " " + path + ": " + writeFailureWords(out.error()));
    return 2;
}

bool closeOutput(const std::string& path, const std::string& what, OutputFile& out) {
    // Closing also reports writes that failed earlier, so the result has to be looked at even when
    // nothing seemed wrong while writing.
    if (!out.is_open() || out.close()) return true;
    printError("cannot write the " + what + " " + path + ": " + writeFailureWords(out.error()));
    return false;
}

// The first fault sets the code, and later ones are still printed: a script fault gives 2 even
// when the saves or the log failed too, which otherwise give 4.
int finishSession(Session& s) {
    int code = 0;
    // Its line is in the log already.
    if (s.engine && s.engine->scriptFault()) code = 2;
    // Asked for even after a script fault, so that progress is still settled.
    if (s.engine && !s.engine->settleSaves()) {
        printError("progress could not be saved: " + s.engine->saves().lastError());
        if (code == 0) code = 4;
    }
    if (s.log) {
        const std::string logError = s.log->fileError();
        if (!logError.empty()) {
            printError("the log file is incomplete: " + logError);
            if (code == 0) code = 4;
        }
    }
    return code;
}

// Beside the executable in a build tree; where the install put them relative to the executable
// otherwise, so an installed copy still runs after its whole tree is moved. When neither is there,
// the installed folder, so the run fails naming it: never an "assets" folder of the working folder,
// which belongs to someone else.
std::string defaultAssetsDir() {
    std::error_code ec;
    const auto exe = executablePath();
    if (exe.empty()) return "assets";  // the game cannot tell where it is
    for (const char* relative : {"assets", BARRAGE_ASSETS_FROM_BIN}) {
        auto dir = (exe.parent_path() / relative).lexically_normal();
        // The scene list has to be there, not just the folder, so an empty or unrelated assets
        // folder is passed over.
        if (std::filesystem::exists(dir / "scenes" / "scenes.json", ec)) return dir.string();
    }
    return (exe.parent_path() / BARRAGE_ASSETS_FROM_BIN).lexically_normal().string();
}

std::optional<int> openSession(const Options& o, std::unique_ptr<AudioDevice> audio, Session& s,
                               std::unique_ptr<PrefsStore> prefs) {
    game::registerGameClasses(s.registry);
    const std::string prefsPath = o.prefs.empty() ? defaultPrefsPath() : o.prefs;
    const std::string assetsDir = o.assets.empty() ? defaultAssetsDir() : o.assets;
    // Both checks come before the log is opened, since opening it could already touch a file that
    // must be kept. When both refuse, the store's line is the one printed.
    for (auto refusal : {refusedPrefs(o, prefsPath, assetsDir), refusedOutput(o, prefsPath, assetsDir)}) {
        if (refusal) {
            printError(*refusal);
            return 2;
        }
    }
    LogConfig logConfig;
    logConfig.file = o.logFile;
    try {
        s.log = std::make_unique<LogSystem>(logConfig);
    } catch (const std::exception& e) {
        printError(e.what());
        return 2;
    }
    // Read before the store is opened, so a bad script ends the run without touching the player's
    // progress.
    std::optional<InputScript> script;
    if (!o.input.empty()) {
        try {
            script = InputScript::load(o.input);
        } catch (const std::exception& e) {
            printError(e.what());
            return 2;
        }
    }
    std::string notice, error;
    // A store handed in by the caller is used as it is, and notice and error then stay empty.
    if (!prefs) prefs = PrefsStore::open(prefsPath, notice, error);
    if (!notice.empty()) s.log->write(LogLevel::Warn, notice);
    // Trouble with the store does not stop the run; the log says whether saving will be tried
    // again.
    if (!error.empty()) {
        const char* then = prefs->waitsForTheFile() ? "; saving is tried again while the game runs"
                                                    : "; progress will not be saved in this run";
        s.log->write(LogLevel::Error, error + then);
    }

    EngineOptions engineOptions;
    engineOptions.assetsDir = assetsDir;
    s.engine =
        std::make_unique<Engine>(s.registry, *s.log, std::move(prefs), std::move(audio), engineOptions);
    std::string why;
    if (!s.engine->loadSceneList(why)) {
        printError(why);
        return 2;
    }
    if (!s.engine->startScene(o.scene, why)) {
        printError("--scene " + std::to_string(o.scene) + ": " + why);
        return 2;
    }
    // Handed over only once the scene has started, so after a failure s.script is left as it was.
    if (script) s.script.emplace(std::move(*script));
    return std::nullopt;
}

}  // namespace barrage
