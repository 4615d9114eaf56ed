// What one headless frame of level 1 costs in CPU time, for one build or several side by side
// (say today's and an older one): each build plays the same input script for FRAMES frames and
// for one frame, as whole processes, and a frame costs the difference over FRAMES - 1. Runs
// interleave, one of each build in turn, so a busy machine weighs on all of them alike; the
// figures are medians over the runs with their min–max, and each build's ratio to the first is
// taken run by run. Each build reads the assets beside it.
//
//   headless_frame_bench [--frames N] [--runs R] [--scene N] [--script FILE] [BINARY...]
//       defaults: 6000 frames, 15 runs, scene 1, assets/scenes/level01.solution of this tree,
//       build/release/barrage
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// User and system CPU of one whole process in microseconds, or -1 when it failed.
double cpuMicros(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (err != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    auto micros = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: headless_frame_bench [--frames N] [--runs R] [--scene N] [--script FILE] [BINARY...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 6000, runs = 15;
    std::string scene = "1";
    std::string script = std::string(BARRAGE_SOURCE_DIR) + "/assets/scenes/level01.solution";
    std::vector<std::string> binaries;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool valued = a == "--frames" || a == "--runs" || a == "--scene" || a == "--script";
        if (valued && i + 1 >= argc) return usage();
        if (a == "--frames")
            frames = std::atol(argv[++i]);
        else if (a == "--runs")
            runs = std::atol(argv[++i]);
        else if (a == "--scene")
            scene = argv[++i];
        else if (a == "--script")
            script = argv[++i];
        else if (a.rfind("--", 0) == 0)
            return usage();
        else
            binaries.push_back(a);
    }
    if (frames < 2 || runs < 1) return usage();
    if (binaries.empty()) binaries.push_back(std::string(BARRAGE_SOURCE_DIR) + "/build/release/barrage");
    for (const auto& b : binaries)
        if (access(b.c_str(), X_OK) != 0) {
            std::fprintf(stderr,
                         "headless_frame_bench: %s is not an executable (build the release preset first)\n",
                         b.c_str());
            return 2;
        }
    if (access(script.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "headless_frame_bench: cannot read the script %s\n", script.c_str());
        return 2;
    }
    std::string scratchName =
        (std::filesystem::temp_directory_path() / "headless_frame_bench.XXXXXX").string();
    char* scratch = scratchName.data();
    if (!mkdtemp(scratch)) {
        std::perror("headless_frame_bench: mkdtemp");
        return 1;
    }
    const std::string prefs = std::string(scratch) + "/prefs.sqlite";

    std::printf("scene %s, %s, %ld frames against 1, %ld interleaved runs; load %s\n", scene.c_str(),
                script.c_str(), frames, runs, load().c_str());
    // perFrame[b][r]: build b's frame in run r, in microseconds.
    std::vector<std::vector<double>> perFrame(binaries.size());
    bool failed = false;
    for (long r = 0; r < runs && !failed; ++r)
        for (std::size_t b = 0; b < binaries.size() && !failed; ++b) {
            auto run = [&](long n) {
                std::remove(prefs.c_str());
                return cpuMicros({binaries[b], "--headless", "--scene", scene, "--input", script, "--frames",
                                  std::to_string(n), "--prefs", prefs});
            };
            const double whole = run(frames), first = run(1);
            if (whole < 0 || first < 0) {
                std::fprintf(stderr, "headless_frame_bench: %s failed to play the script\n",
                             binaries[b].c_str());
                failed = true;
                break;
            }
            perFrame[b].push_back((whole - first) / static_cast<double>(frames - 1));
        }
    std::remove(prefs.c_str());
    rmdir(scratch);
    if (failed) return 1;

    std::printf("%-14s %-22s %-22s %s\n", "µs a frame", "[min–max]", "× the first (run by run)", "build");
    for (std::size_t b = 0; b < binaries.size(); ++b) {
        std::vector<double> ratios;
        for (long r = 0; r < runs; ++r)
            if (perFrame[0][static_cast<std::size_t>(r)] > 0)
                ratios.push_back(perFrame[b][static_cast<std::size_t>(r)] /
                                 perFrame[0][static_cast<std::size_t>(r)]);
        const auto [lo, hi] = std::minmax_element(perFrame[b].begin(), perFrame[b].end());
        char range[64], ratio[64];
        std::snprintf(range, sizeof range, "[%.2f–%.2f]", *lo, *hi);
        if (ratios.empty())
            std::snprintf(ratio, sizeof ratio, "-");
        else
            std::snprintf(ratio, sizeof ratio, "%.2f", median(ratios));
        std::printf("%-14.2f %-22s %-22s %s\n", median(perFrame[b]), range, ratio, binaries[b].c_str());
    }
    std::printf("load at the end %s\n", load().c_str());
    return 0;
}
