/*
 * Describes the command line to CLI11 and turns it into an Options value. Validators look at an
 * option's text before it is converted, and most fields are bound by reference, so the parse
 * itself fills them. The frame count, the chosen subcommand, the window size and the insets are
 * carried over by hand after a successful parse. The caller gets an exit code when the program
 * should stop, and nothing when it should go on.
 */
#include "apps/barrage/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/input/input_script.h"

namespace barrage {

namespace {

// An empty value is never what a person meant: "--prefs ''" must not fall back to the real store,
// nor "--frames ''" to 0.
const CLI::Validator kNotEmpty(
    [](std::string& text) { return text.empty() ? std::string("must not be empty") : std::string(); }, "");

// Checked as text: the unsigned conversion would turn "-1" into a run of 2^64 - 1 frames, and
// a number past the type's end must be refused, not wrapped.
CLI::Validator wholeNumber(std::uint64_t most) {
    // The limit is captured by value, since the validator is used during the parse, long after
    // this call has returned.
    return CLI::Validator(
        [most](std::string& text) {
            // The minus sign is looked for first so that "-1" is told about the range and not
            // about its digits.
            if (text.find('-') != std::string::npos) return std::string("must be 0 or more");
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
                return std::string("must be a whole number");
            // Drops leading zeros so that length can stand for magnitude: "007" becomes "7". For
            // "000" the search finds nothing and min picks the last index, leaving "0". Empty text
            // was refused above, so size() - 1 cannot wrap.
            const std::string digits = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
            const std::string limit = std::to_string(most);
            // Digit strings of equal length sort as their numbers do, so nothing is converted and
            // nothing can overflow. With a limit of 1000000, "999999" passes by being shorter,
            // "1000001" fails by comparison and "10000000" by length.
            if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
                return "must be at most " + limit;
            return std::string();
        },
        "NUMBER >= 0");
}

// NaN passes every comparison of a range check, so finiteness is tested first.
const CLI::Validator kFrameTimeCheck(
    [](std::string& text) {
        // std::stod throws on text that is no number and on one out of range; both end in the
        // common message below.
        try {
            std::size_t used = 0;
            const double v = std::stod(text, &used);
            // std::stod stops at the first character it cannot use, so "0.5s" reads as 0.5 with
            // used at 3 of 4 characters and is refused here.
            if (used == text.size() && std::isfinite(v) && v >= 0.0001 && v <= 1) return std::string();
        } catch (const std::exception&) {
        }
        return std::string("must be a number of seconds from 0.0001 to 1");
    },
    "SECONDS");

// Seconds of search: a finite number, 0 or more.
const CLI::Validator kBudget(
    [](std::string& text) {
        try {
            std::size_t used = 0;
            const double v = std::stod(text, &used);
            if (used == text.size() && std::isfinite(v) && v >= 0) return std::string();
            // A negative number gets its own message, "-inf" included. "nan" and "inf" fail this
            // test as well and fall through to the general one.
            if (used == text.size() && v < 0) return std::string("must be 0 or more");
        } catch (const std::exception&) {
        }
        return std::string("must be a number of seconds, 0 or more");
    },
    "SECONDS");

}  // namespace

// The options hold references to o and to locals of this function, so those must outlive
// app.parse. An option that is not given leaves its field as the caller set it.
std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App app{"Barrage: steer, jump, dodge the barrage and reach the goal."};
    app.add_flag("--headless", o.headless, "Run without a window (fixed frame time of 1/60 s)");
    app.add_option("--scene", o.scene, "Build index to start in (0 = main menu)")
        ->check(kNotEmpty)
        ->check(wholeNumber(1'000'000));
    app.add_option("--input", o.input, "Input script to play")->check(kNotEmpty);
    app.add_option("--record", o.record, "Write what the player does as an input script")->check(kNotEmpty);
    // Parsed into a local so that "--frames 0" can be told from no --frames at all; the count of
    // uses decides after the parse whether o.frames is written.
    std::uint64_t frames = 0;
    CLI::Option* framesOption = app.add_option("--frames", frames,
                                               "Stop after this many frames (0: none, only the "
                                               "final dump)")
                                    ->check(kNotEmpty)
                                    ->check(wholeNumber(kMaxFrame));
    app.add_option("--prefs", o.prefs, "Preference store file (default: the per-user data folder)")
        ->check(kNotEmpty);
    app.add_option("--assets", o.assets, "Assets folder (default: the one beside the executable)")
        ->check(kNotEmpty);
    app.add_option("--log-file", o.logFile, "Also write the log to this file")->check(kNotEmpty);
    app.add_option("--dump", o.dump, "Write state dumps (one JSON line each) to this file")->check(kNotEmpty);
    app.add_option("--screenshot", o.screenshot, "Window mode: save the last frame as PNG at the end")
        ->check(kNotEmpty);
    app.add_option("--frame-times", o.frameTimes,
                   "Window mode: write each frame's time (start to start) and the time its work took, in "
                   "milliseconds, to this file")
        ->check(kNotEmpty);
    app.add_option("--fixed-dt", o.fixedDt, "Window mode: use this fixed frame time in seconds")
        ->check(kFrameTimeCheck);
    // Kept as text because one option fills two fields; it is read again after the parse.
    std::string windowSize;
    app.add_option("--window-size", windowSize, "Window mode: the window's size in pixels, WIDTHxHEIGHT")
        ->check(CLI::Validator(
            [](std::string& text) {
                int w = 0, h = 0;
                char x = 0, extra = 0;
                // The last %c catches anything left over, so exactly three conversions are wanted:
                // "800x600" gives 3, "800x600px" gives 4 and "800x" only 2. The separator is read
                // as a character and must be a small x.
                return std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 && x == 'x' && w > 0 &&
                               h > 0 && w <= 16384 && h <= 16384
                           ? std::string()
                           : "must be WIDTHxHEIGHT, each 1 to 16384";
            },
            "WIDTHxHEIGHT"));
    // One text for four fields, handled like the window size.
    std::string insets;
    app.add_option("--safe-insets", insets,
                   "Window mode: window pixels a phone's notch or bars would cover, LEFT,TOP,RIGHT,BOTTOM "
                   "(the layout keeps clear of them)")
        ->check(CLI::Validator(
            [](std::string& text) {
                float v[4] = {};
                char extra = 0;
                const bool read =
                    std::sscanf(text.c_str(), "%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &extra) == 4;
                const bool sane = read && std::all_of(v, v + 4, [](float x) {
                                      return std::isfinite(x) && x >= 0 && x <= 16384;
                                  });
                return sane ? std::string() : "must be LEFT,TOP,RIGHT,BOTTOM, each 0 to 16384";
            },
            "LEFT,TOP,RIGHT,BOTTOM"));
    // The exclamation mark is CLI11's way to name a flag that stores false, so both spellings
    // write the same field.
    app.add_flag("--interactive,!--no-interactive", o.interactive,
                 "Window mode: stand still while in the background (the default); --no-interactive "
                 "runs on whatever has the focus (tests, scripted runs)");
    // No subcommand is required: without one, none of the mode flags set below is true and main
    // goes on to play.
    CLI::App* check = app.add_subcommand("check", "Validate scene files or an assets folder");
    check->add_option("paths", o.checkPaths, "Scene files, scene lists or assets folders")->check(kNotEmpty);
    CLI::App* solve =
        app.add_subcommand("solve", "Search the player's inputs for a script that wins a level");
    solve->add_option("level", o.solveLevel, "Build index of the level")
        ->required()
        ->check(kNotEmpty)
        ->check(wholeNumber(1'000'000));
    // PositiveNumber refuses 0 here, whereas the budget in seconds accepts it.
    solve
        ->add_option("--budget-frames", o.solveBudgetFrames,
                     "Frames simulated before giving up (default 2000000): the same answer on any machine")
        ->check(kNotEmpty)
        ->check(CLI::PositiveNumber);
    solve->add_option("--budget", o.solveBudget, "Outer limit in seconds of search (default 600)")
        ->check(kNotEmpty)
        ->check(kBudget);
    solve->add_option("--out", o.solveOut, "Write the script here (default: the standard output)")
        ->check(kNotEmpty);
    // Writes the same field as the option of this name on the main app. It is declared again so
    // that it can also stand after the subcommand's name, as in "solve 3 --assets DIR".
    solve->add_option("--assets", o.assets, "Assets folder (default: the one beside the executable)")
        ->check(kNotEmpty);
    CLI::App* classes = app.add_subcommand("classes",
                                           "List every game class: its fields (type, default, whether "
                                           "scene data may set it), operations and routines");
    classes->add_flag("--markdown", o.classesMarkdown, "The table of docs/scenes.md instead");
    CLI::App* preview =
        app.add_subcommand("preview", "Draw a whole level, its hazards and its solution's path");
    preview->add_option("level", o.previewLevel, "Build index of the level")->required();
    preview->add_option("--out", o.previewOut, "The PNG file to write")->required()->check(kNotEmpty);
    // Shares o.input with the main app's option; here the script is drawn, not played.
    preview->add_option("--input", o.input, "The script whose path is drawn (default: the level's .solution)")
        ->check(kNotEmpty);
    preview->add_option("--assets", o.assets, "Assets folder (default: the one beside the executable)")
        ->check(kNotEmpty);
    CLI::App* report = app.add_subcommand(
        "level-report", "Play levels as a random player, simple strategies and a shaky hand would");
    // PositiveNumber keeps out index 0, which is the main menu and no level.
    report->add_option("levels", o.reportLevels, "Build indices of the levels (default: every level)")
        ->check(CLI::PositiveNumber);
    // Zero is allowed here and for --jitter, unlike --seconds and --jobs, which start at 1.
    report->add_option("--random", o.reportRandom, "Random input scripts a level (default 200)")
        ->check(CLI::Range(0, 100000));
    report
        ->add_option("--jitter", o.reportJitter,
                     "Trials of the solution with its decisions moved (default 40)")
        ->check(CLI::Range(0, 100000));
    report->add_option("--seed", o.reportSeed, "Seed of the random player and of the moves (default 1)");
    report->add_option("--seconds", o.reportSeconds, "Game time a run may take (default 40)")
        ->check(CLI::Range(1, 3600));
    report->add_option("--jobs", o.reportJobs, "Runs at a time (default 4)")->check(CLI::Range(1, 64));
    report->add_flag("--no-window", o.reportNoWindow,
                     "Leave out the narrowest decision window of the solution");
    report->add_flag("--only-right", o.reportOnlyRight, "Of the simple strategies, only holding right");
    report->add_flag(
        "--strict", o.reportStrict,
        "Exit 1 when a keyboard level can be left, a level after the first world is won by holding "
        "right, or a solution loses more than a tenth of its trials");
    report->add_flag(
        "--curve", o.reportCurve,
        "Also a fault for each level random players win more often than the one before it in its "
        "world, and each world they win more of than the one before it (the first world left out)");
    report
        ->add_option(
            "--harden", o.reportHarden,
            "Instead of the table: write into this folder each level's solution made to stand a shaky hand")
        ->check(kNotEmpty);
    report->add_option("--assets", o.assets, "Assets folder (default: the one beside the executable)")
        ->check(kNotEmpty);
    try {
        // Throws for a request for help as well as for a mistake, so both arrive in the handler
        // below.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error and returns CLI11's own code. Help gives 0 and
        // stays 0; the various error codes all become 2, which keeps them apart from the 3 that
        // main returns for exceptions.
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (framesOption->count() > 0) o.frames = frames;
    // parsed() has its answer only after app.parse, so these flags cannot be set earlier. main
    // tests them in its own order.
    o.check = check->parsed();
    o.solve = solve->parsed();
    o.preview = preview->parsed();
    o.report = report->parsed();
    o.classes = classes->parsed();
    // The validator has already accepted the text, so this shorter format can rely on its shape.
    // An empty string means the option was not given, and the sizes in o stay as they were.
    if (!windowSize.empty()) std::sscanf(windowSize.c_str(), "%dx%d", &o.windowWidth, &o.windowHeight);
    // The same holds for the insets, stored in the order left, top, right, bottom.
    if (!insets.empty())
        std::sscanf(insets.c_str(), "%f,%f,%f,%f", &o.safeInsets[0], &o.safeInsets[1], &o.safeInsets[2],
                    &o.safeInsets[3]);
    return std::nullopt;
}

}  // namespace barrage
