// `barrage preview LEVEL --out FILE.png`: one picture of a whole level, its hazards marked and the
// path of its solution drawn, for level designers. The solution is replayed headless to find the
// path; the picture is drawn offscreen, so no display is needed.
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/barrage/devices.h"
#include "apps/barrage/preview_scene.h"
#include "apps/barrage/session.h"
#include "engine/core/headless_run.h"
#include "engine/input/input_script.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene/scene_loader.h"
#include "engine/window/window_runner.h"
#include "game/flow/you_win_text.h"
#include "game/register_classes.h"

namespace barrage {

namespace {

namespace fs = std::filesystem;

constexpr int kSampleFrames = 3;
// 9000 frames, 150 seconds at 60 frames a second: the bound for a script that neither finishes nor
// wins.
constexpr std::uint64_t kMostFrames = 60 * 150;

// Where the player is every few frames while the script plays, until the win, the player's end or
// the script's.
std::vector<PathPoint> solutionPath(Engine& engine, const std::string& script) {
    // Loading can throw, for instance on a malformed script; runPreview catches it and prints the
    // reason.
    ScriptPlayer player(InputScript::load(script));
    std::vector<PathPoint> path;
    const Handle<GameObject> body = engine.world().find("Player");
    for (std::uint64_t f = 0; f < kMostFrames && !player.finished(); ++f) {
        runHeadlessFrame(engine, &player, 1.0f / 60.0f);
        // Looked up again after each frame, since the frame just run may have removed the player;
        // the path then ends at the last point taken.
        const GameObject* o = engine.world().object(body);
        if (!o) break;
        // Frames 0, 3, 6 and so on are kept: 20 points a second, at most 3000 in all.
        if (f % kSampleFrames == 0) path.push_back({o->position().x, o->position().y});
        // Both are asked for: the win flag by itself does not end the path while time still runs.
        if (game::YouWinText::YWG && engine.timeScale() == 0) break;
    }
    return path;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Two engines run one after the other: the first replays the solution without a window and is gone
// at the end of its block, the second draws the still scene made from the path. Returns 2 when the
// log, scene list, level or script is at fault, 3 when the picture's scene is not valid or no
// window can be had, 4 when the image cannot be saved, and 0 otherwise.
int runPreview(const Options& o) {
    Registry registry;
    game::registerGameClasses(registry);
    std::unique_ptr<LogSystem> log = openQuietLog(o.logFile);
    if (!log) return 2;
    EngineOptions engineOptions;
    engineOptions.assetsDir = o.assets.empty() ? defaultAssetsDir() : o.assets;
    SceneListDef list;
    LoadErrors errors;
    if (!loadSceneList(engineOptions.assetsDir, list, errors)) {
        printError(errors.lines.empty() ? "no scene list" : errors.lines.front());
        return 2;
    }
    // Entry 0 of the list is not counted as a level, so the last index is also the number of
    // levels: 12 scenes give levels 1 to 11.
    const int last = int(list.scenes.size()) - 1;
    if (o.previewLevel < 1 || o.previewLevel > last) {
        printError(
            fmt::format("preview: no level {} in the scene list (levels are 1 to {})", o.previewLevel, last));
        return 2;
    }
    const fs::path levelFile = fs::path(list.folder) / list.scenes[std::size_t(o.previewLevel)];
    // Without --input the solution is looked for beside the level, under the same name with the
    // extension .solution.
    const fs::path solution =
        !o.input.empty() ? fs::path(o.input) : fs::path(levelFile).replace_extension(".solution");

    std::vector<PathPoint> path;
    std::error_code ec;
    // A level without a solution file is still drawn, with an empty path; only a script named by
    // --input has to exist.
    if (fs::exists(solution, ec)) {
        // The store in memory keeps the replay from reading or changing a player's progress.
        Engine engine(registry, *log, PrefsStore::inMemory(), makeNullAudioDevice(), engineOptions);
        std::string why;
        if (!engine.loadSceneList(why) || !engine.startScene(o.previewLevel, why)) {
            printError(fmt::format("preview: level {}: {}", o.previewLevel, why));
            return 2;
        }
        try {
            path = solutionPath(engine, solution.string());
        } catch (const std::exception& e) {
            printError(e.what());
            return 2;
        }
    } else if (!o.input.empty()) {
        printError("preview: no script " + o.input);
        return 2;
    }

    PreviewView view;
    nlohmann::json level;
    try {
        level = nlohmann::json::parse(readText(levelFile));
    } catch (const std::exception& e) {
        printError(fmt::format("preview: {}: {}", levelFile.string(), e.what()));
        return 2;
    }
    auto def = std::make_shared<SceneDef>();
    if (!loadSceneText(previewScene(level, path, view).dump(), "preview", registry, *def, errors)) {
        printError("preview: the picture's scene is not valid: " + errors.lines.front());
        return 3;
    }

    // Drawn offscreen unless a driver is asked for: nothing shows, and no display is needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions windowOptions;
    windowOptions.fontPath = (fs::path(engineOptions.assetsDir) / "fonts" / "DejaVuSans.ttf").string();
    windowOptions.vsync = false;
    // The same view gave previewScene its aspect ratio, so the window has to take its size from it
    // or the camera's distance would not fit the picture.
    windowOptions.width = view.width;
    windowOptions.height = view.height;
    windowOptions.notice = printError;
    std::string why;
    bool broken = false;
    std::unique_ptr<Window> window = openWindowDevice(windowOptions, why, broken);
    if (!window) {
        printError("preview: cannot draw: " + why);
        return 3;
    }
    Engine engine(registry, *log, PrefsStore::inMemory(), makeNullAudioDevice(), engineOptions);
    engine.startSceneDef(def, o.previewLevel);
    WindowRunOptions run;
    run.interactive = false;
    run.fixedDt = 1.0f / 60.0f;
    // The number of frames is fixed, which is what ends the loop below without any input.
    run.frames = 3;
    WindowRunner runner(engine, *window, run);
    while (runner.frame()) {
    }
    std::string error;
    // Taken while the window is still open, after the last frame has been drawn.
    if (!window->saveScreenshot(o.previewOut, error)) {
        printError("preview: cannot save " + o.previewOut + ": " + error);
        return 4;
    }
    std::cerr << fmt::format("level {}: {} drawn, {} points of the solution's path{}\n", o.previewLevel,
                             o.previewOut, path.size(), path.empty() ? " (no solution)" : "");
    return 0;
}

}  // namespace barrage
