#pragma once
// The command line of `barrage`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace barrage {

struct Options {
    bool headless = false;
    int scene = 0;
    std::string input;
    std::string record;
    std::optional<std::uint64_t> frames;
    std::string prefs;
    std::string assets;
    std::string logFile;
    std::string dump;
    std::string screenshot;
    std::string frameTimes;
    std::optional<float> fixedDt;
    int windowWidth = 0, windowHeight = 0;  // 0: the default size
    float safeInsets[4] = {0, 0, 0, 0};     // left, top, right, bottom, window pixels
    bool interactive = true;
    bool check = false;
    std::vector<std::string> checkPaths;
    bool solve = false;
    int solveLevel = 0;
    double solveBudget = 600;
    std::uint64_t solveBudgetFrames = 2'000'000;
    std::string solveOut;
    bool classes = false;
    bool classesMarkdown = false;
    bool preview = false;
    int previewLevel = 0;
    std::string previewOut;
    bool report = false;
    std::vector<int> reportLevels;  // empty: every level
    int reportRandom = 200;
    int reportJitter = 40;
    std::uint32_t reportSeed = 1;
    int reportSeconds = 40;
    int reportJobs = 4;
    bool reportNoWindow = false;
    bool reportOnlyRight = false;
    bool reportStrict = false;
    bool reportCurve = false;
    std::string reportHarden;
};

// Parses argv; on --help or a bad option prints to the console and returns the exit code.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

}  // namespace barrage
