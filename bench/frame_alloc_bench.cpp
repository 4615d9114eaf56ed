// What a headless frame of a level allocates, counted by a malloc of our own that every allocation
// in the process goes through (operator new, Bullet's, the log's): per frame, after the level's
// first frames. A steady frame (nothing shown, hidden, spawned or logged) allocates nothing.
//
// Two runs of the level: standing still, and its shipped solution (walking, jumping, winning).
// Prints the allocations of each run's frames after the first WARM frames, and the frames that
// allocated at all, with their counts.
//
//   frame_alloc_bench [LEVEL] [FRAMES] [WARM]    (default 1 600 30)
//   frame_alloc_bench --where FRAME [LEVEL]      the call stacks of frame FRAME's allocations (solution)
#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/core/headless_run.h"
#include "engine/log/log_system.h"
#include "engine/prefs/prefs_store.h"
#include "game/register_classes.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long> allocations{0};
// Set while one frame's allocations are to be shown with their call stacks.
std::atomic<bool> showStacks{false};
thread_local bool inStack = false;

void counted() {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (!showStacks.load(std::memory_order_relaxed) || inStack) return;
    inStack = true;  // backtrace may allocate itself
    void* frames[24];
    const int n = backtrace(frames, 24);
    std::fprintf(stderr, "-- allocation\n");
    backtrace_symbols_fd(frames + 2, n - 2, STDERR_FILENO);
    inStack = false;
}

}  // namespace

// Everything the process allocates comes through these (libstdc++'s operator new calls malloc).
extern "C" {
void* malloc(size_t n) noexcept {
    counted();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) noexcept {
    counted();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) noexcept {
    counted();
    return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) noexcept {
    counted();
    return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) noexcept {
    counted();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) noexcept {
    counted();
    void* p = __libc_memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}

namespace {

using namespace barrage;

struct Run {
    std::vector<long> perFrame;  // allocations of each frame, from frame 0
};

// The level from the shipped assets, `frames` frames, with the solution or standing still;
// `where`: the frame whose allocations print their call stacks.
std::optional<Run> play(int level, bool solution, long frames, long where = -1) {
    Registry registry;
    game::registerGameClasses(registry);
    LogConfig logConfig;
    logConfig.console = false;
    logConfig.memory = true;
    LogSystem log(logConfig);
    EngineOptions options;
    options.assetsDir = std::string(BARRAGE_SOURCE_DIR) + "/assets";
    Engine engine(registry, log, PrefsStore::inMemory(), makeNullAudioDevice(), options);
    std::string error;
    if (!engine.loadSceneList(error) || !engine.startScene(level, error)) {
        std::fprintf(stderr, "frame_alloc_bench: level %d: %s\n", level, error.c_str());
        return std::nullopt;
    }
    std::optional<ScriptPlayer> script;
    if (solution) {
        char name[64];
        std::snprintf(name, sizeof name, "/scenes/level%02d.solution", level);
        try {
            script.emplace(InputScript::load(options.assetsDir + name));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "frame_alloc_bench: %s\n", e.what());
            return std::nullopt;
        }
    }
    Run run;
    run.perFrame.reserve(static_cast<std::size_t>(frames));
    for (long f = 0; f < frames; ++f) {
        if (f == where) showStacks = true;
        const long before = allocations.load();
        runHeadlessFrame(engine, script ? &*script : nullptr, FrameInput::kHeadlessFrameTime);
        const long made = allocations.load() - before;
        showStacks = false;
        run.perFrame.push_back(made);
    }
    return run;
}

void report(const char* what, const Run& run, long warm) {
    long total = 0, frames = 0;
    std::string which;
    int listed = 0;
    for (std::size_t f = static_cast<std::size_t>(warm); f < run.perFrame.size(); ++f) {
        ++frames;
        if (run.perFrame[f] == 0) continue;
        total += run.perFrame[f];
        if (listed++ < 12) {
            which += ' ';
            which += std::to_string(f);
            which += ':';
            which += std::to_string(run.perFrame[f]);
        }
    }
    std::printf("%-16s frames %ld-%zu: %ld allocations in %d of %ld frames%s%s\n", what, warm,
                run.perFrame.size() - 1, total, listed, frames, listed ? " (frame:count)" : "",
                which.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--where") == 0) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: frame_alloc_bench --where FRAME [LEVEL]\n");
            return 2;
        }
        const long frame = std::atol(argv[2]);
        const int level = argc > 3 ? std::atoi(argv[3]) : 1;
        return play(level, true, frame + 1, frame) ? 0 : 1;
    }
    const int level = argc > 1 ? std::atoi(argv[1]) : 1;
    const long frames = argc > 2 ? std::atol(argv[2]) : 600;
    const long warm = argc > 3 ? std::atol(argv[3]) : 30;
    if (level < 1 || frames <= warm || warm < 0) {
        std::fprintf(stderr,
                     "usage: frame_alloc_bench [LEVEL] [FRAMES] [WARM]  (LEVEL >= 1, FRAMES > WARM >= 0)\n");
        return 2;
    }
    std::printf("level %d headless, allocations per frame after the first %ld frames\n", level, warm);
    auto still = play(level, false, frames);
    auto solved = play(level, true, frames);
    if (!still || !solved) return 1;
    report("standing still", *still, warm);
    report("its solution", *solved, warm);
    return 0;
}
