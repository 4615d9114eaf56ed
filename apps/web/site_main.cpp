// The game in a web page: the browser calls one frame at a time. The canvas fills the page at the
// screen's own resolution (at most two device pixels to a CSS pixel), the page's safe-area insets
// reach the layout, F12's screenshots become downloads, and a quit ends on a page that offers to
// play again instead of a dead canvas.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "apps/barrage/executable_path.h"
#include "apps/barrage/options.h"
#include "apps/barrage/window_run.h"
#include "apps/web/browser_prefs_store.h"
#include "engine/ui/layout.h"

namespace barrage {

// The assets are preloaded beside it, at /assets.
std::filesystem::path executablePath() { return "/barrage"; }

namespace {

// clang-format off
// The canvas's CSS size, the device pixel ratio and the safe-area insets (CSS pixels) that
// index.html measures.
EM_JS(void, pageMetrics, (float* out), {
    const m = barragePage.metrics();
    for (let i = 0; i < 7; ++i) HEAPF32[(out >> 2) + i] = m[i];
});
EM_JS(void, offerDownload, (const char* path), { barragePage.download(UTF8ToString(path)); });
EM_JS(void, showEnded, (int code), { barragePage.ended(code); });
EM_JS(void, markFirstFrame, (), { barragePage.firstFrame(); });
// clang-format on

constexpr float kMaxPixelRatio = 2;

struct Page {
    Options options;
    WindowRun run;
    std::string screenshots;
    double lastStoreNotice = -10;
    bool drawn = false;
    std::string state;
};
Page* page = nullptr;

float scaleOf(float dpr) { return std::clamp(dpr, 1.0f, kMaxPixelRatio); }

// The canvas follows the page's size and rotation; the layout keeps clear of notches and bars.
void followPage(Window& window) {
    float m[7] = {};
    pageMetrics(m);
    const float scale = scaleOf(m[2]);
    const int w = std::max(1, int(std::lround(m[0] * scale))),
              h = std::max(1, int(std::lround(m[1] * scale)));
    if (SDL_Window* sdl = SDL_GL_GetCurrentWindow()) {
        int cw = 0, ch = 0;
        SDL_GetWindowSize(sdl, &cw, &ch);
        if (cw != w || ch != h) SDL_SetWindowSize(sdl, w, h);
    }
    window.setScreenMetrics(SafeInsets{m[3] * scale, m[4] * scale, m[5] * scale, m[6] * scale}, scale);
}

// F12 saves into the page's memory; the player gets it as a download.
void offerScreenshots() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(page->screenshots, ec)) {
        if (entry.path().extension() != ".png") continue;
        offerDownload(entry.path().c_str());
        std::filesystem::remove(entry.path(), ec);
    }
}

void frame() {
    Window& window = *page->run.window;
    followPage(window);
    const bool goesOn = page->run.runner->frame();
    if (!page->drawn) {
        page->drawn = true;
        markFirstFrame();
    }
    offerScreenshots();
    // The store answers writes at once but lands them a moment later: a refusal that comes then
    // is shown as the desktop shows one.
    const std::string failure = browserStoreFailure();
    const double now = emscripten_get_now() / 1000.0;
    if (!failure.empty() && now - page->lastStoreNotice > 3) {
        window.showNotice("Progress could not be saved: " + failure);
        page->lastStoreNotice = now;
    }
    if (goesOn) return;
    emscripten_cancel_main_loop();
    const int code = endWindowRun(page->options, page->run);
    showEnded(code);
}

}  // namespace

}  // namespace barrage

// What the game shows now, as its dump gives it, with the rectangles in canvas pixels: how the
// browser tests find a button to touch and see what a touch did. Null before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* barrage_state() {
    using namespace barrage;
    if (!page || !page->run.runner) return nullptr;
    const Window& window = *page->run.window;
    DumpOptions d;
    d.withRects = true;
    d.windowWidth = window.width();
    d.windowHeight = window.height();
    d.minButtonPx = kMinButtonDp * window.dpScale();
    page->state = "{\"width\":" + std::to_string(window.width()) +
                  ",\"height\":" + std::to_string(window.height()) +
                  ",\"dpScale\":" + std::to_string(window.dpScale()) +
                  ",\"dump\":" + page->run.session.engine->dump(d) + "}";
    return page->state.c_str();
}

int main() {
    using namespace barrage;
    page = new Page;
    Options& o = page->options;
    o.assets = "/assets";
    float m[7] = {};
    pageMetrics(m);
    const float scale = scaleOf(m[2]);
    o.windowWidth = std::max(1, int(std::lround(m[0] * scale)));
    o.windowHeight = std::max(1, int(std::lround(m[1] * scale)));
    o.safeInsets[0] = m[3] * scale;
    o.safeInsets[1] = m[4] * scale;
    o.safeInsets[2] = m[5] * scale;
    o.safeInsets[3] = m[6] * scale;
    bool fellBack = false;
    if (auto code = startWindowRun(o, page->run, fellBack, openBrowserPrefsStore())) {
        showEnded(*code);
        return *code;
    }
    if (fellBack) {
        showEnded(3);
        return 3;
    }
    page->screenshots = (std::filesystem::path(userDataFolder()) / "screenshots").string();
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
