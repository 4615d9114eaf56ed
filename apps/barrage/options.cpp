#include "apps/barrage/options.h"

#include <CLI/CLI.hpp>

namespace barrage {

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App app{"Barrage: steer, jump, dodge the barrage and reach the goal."};
    // Checked as text: the unsigned conversion would turn "-1" into a run of 2^64 - 1 frames.
    const CLI::Validator notNegative(
        [](std::string& text) { return text.find('-') == std::string::npos ? std::string() : "must be 0 or more"; },
        "NUMBER >= 0");
    app.add_flag("--headless", o.headless, "Run without a window (fixed frame time of 1/60 s)");
    app.add_option("--scene", o.scene, "Build index to start in (0 = main menu)")->check(notNegative);
    app.add_option("--input", o.input, "Input script to play");
    app.add_option("--record", o.record, "Write what the player does as an input script");
    app.add_option("--frames", o.frames, "Stop after this many frames")->check(notNegative);
    app.add_option("--prefs", o.prefs, "Preference store file (default: the per-user data folder)");
    app.add_option("--assets", o.assets, "Assets folder (default: the one beside the executable)");
    app.add_option("--log-file", o.logFile, "Also write the log to this file");
    app.add_option("--dump", o.dump, "Write state dumps (one JSON line each) to this file");
    app.add_option("--screenshot", o.screenshot, "Window mode: save the last frame as PNG at the end");
    app.add_option("--fixed-dt", o.fixedDt, "Window mode: use this fixed frame time in seconds")
        ->check(CLI::Range(0.0001f, 1.0f));
    CLI::App* check = app.add_subcommand("check", "Validate scene files or an assets folder");
    check->add_option("paths", o.checkPaths, "Scene files, scene lists or assets folders");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    o.check = check->parsed();
    return std::nullopt;
}

}  // namespace barrage
