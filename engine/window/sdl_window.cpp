/*
 * Implements Window with SDL2 and OpenGL ES 3: it opens the window and context, pumps events,
 * draws scene and UI into a FrameTarget and copies that to the window. Window::open() hands out
 * only windows whose setup succeeded, so the other methods rely on the renderer, target and UI
 * being there. A frame runs poll(), draw(), present(). Fingers are matched in poll() against the
 * controls that the previous draw() laid out, and draw() passes the resulting events on and stores
 * the new layout. The target keeps its picture, which showLastFrame() and saveScreenshot() use
 * again.
 */
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <GLES3/gl3.h>
#include <SDL.h>

#include "engine/render/frame_target.h"
#include "engine/render/scene_renderer.h"
#include "engine/window/screenshot.h"
#include "engine/window/sdl_input.h"
#include "engine/window/ui_layer.h"
#include "engine/window/window.h"

namespace barrage {

namespace {

// Init and quit share this constant because SDL counts references for each subsystem, so the two
// calls must name the same set.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
constexpr float kReferenceDpi = 160;  // one density-independent pixel per pixel

// A 320 dpi display gives 2 and a 96 dpi one 0.6, so code that needs at least 1 must clamp the
// result itself. An unknown display or density gives 1.
float displayDpScale(SDL_Window* window) {
    float diagonal = 0, horizontal = 0, vertical = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical) != 0) return 1;
    const float dpi = horizontal > 0 ? horizontal : diagonal;
    return dpi > 0 ? dpi / kReferenceDpi : 1;
}

// F11 or Alt+Enter, as desktop games do.
bool isFullscreenToggle(const SDL_Event& event) {
    // Repeats are ignored, or holding the key would flip the window back and forth.
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return false;
    const SDL_Keycode key = event.key.keysym.sym;
    return key == SDLK_F11 || (key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0);
}

// Needs a current context, as glGetString returns null without one. An ES version string starts
// with "OpenGL ES 3.2" or the like, from which 3 is read; a desktop GL string starts with the
// number itself, does not match and counts as a failure.
bool versionAtLeastEs3() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    return version != nullptr && std::sscanf(version, "OpenGL ES %d", &major) == 1 && major >= 3;
}

class SdlWindow final : public Window {
public:
    ~SdlWindow() override;
    bool open(const WindowOptions& options, std::string& why);

    WindowEvents poll(FrameInput& input) override;
    void draw(const RenderFrame& frame, const UiFrame& ui, const FrameStats& stats, bool overlay,
              std::vector<UiEvent>& events) override;
    void present() override;
    void showLastFrame() override;
    int width() const override;
    int height() const override;
    int drawCalls() const override { return drawCalls_; }
    float dpScale() const override { return dpScale_; }
    bool saveScreenshot(const std::string& path, std::string& error) override;
    void injectPointer(float x, float y, bool down) override { input_.injectPointer(x, y, down); }
    void letGo() override { input_.letGo(); }
    // Seconds from the same clock that draw() gives the UI layer; the two must keep the same clock
    // and unit for times to compare.
    void showNotice(const std::string& text) override { ui_->showNotice(text, SDL_GetTicks64() / 1000.0); }
    SafeInsets safeInsets() const override { return insets_; }
    void setScreenMetrics(const SafeInsets& insets, float dpScale) override {
        insets_ = insets;
        ui_->setSafeInsets(insets_);
        dpScale_ = dpScale;
        hostMetrics_ = true;
    }

private:
    // Each is set only once its subsystem has started, so the destructor quits just what was
    // begun.
    bool videoReady_ = false, padsReady_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    std::unique_ptr<FrameTarget> target_;
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<UiLayer> ui_;
    SdlInput input_;
    bool focused_ = true;
    bool minimised_ = false;
    bool hidden_ = false;
    bool hostMetrics_ = false;  // the host gives the scale; the display's guess no longer counts
    float dpScale_ = 1;
    SafeInsets insets_;
    int drawCalls_ = 0;
    // Passed to target_->begin() for its reason, and read by saveScreenshot() to explain a missing
    // picture.
    std::string drawError_;
};

// Every failure puts a reason in `why` and simply returns: what was set up so far is left to the
// destructor, which checks each piece.
bool SdlWindow::open(const WindowOptions& options, std::string& why) {
    // A click that focuses the window also presses what it lands on.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Each finger works its own button; a touch that SDL also turned into a mouse click (or a
    // click into a touch) would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        why = std::string("no display: ") + SDL_GetError();
        return false;
    }
    videoReady_ = true;
    // Gamepads are optional: a machine without them still plays.
    padsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

    // The attributes must be in place before the window is created, as SDL picks its pixel format
    // from them. The reset clears any set earlier in the process.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Width and height fall back separately: 0 by 600 opens a window of 1280 by 600.
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width > 0 ? options.width : 1280, options.height > 0 ? options.height : 720,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
        why = std::string("no window with OpenGL ES: ") + SDL_GetError();
        return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (gl_ == nullptr) {
        why = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return false;
    }
    // A created context may still be older than the one asked for, so the version is read back
    // from the driver once the context is current.
    if (SDL_GL_MakeCurrent(window_, gl_) != 0 || !versionAtLeastEs3()) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        why = std::string("no OpenGL ES 3.0 context: the driver offers ") + (version ? version : "nothing");
        return false;
    }
    // Interval 0 is set when vsync is not wanted and also when the driver refuses 1, so a refusal
    // does not stop the window from opening.
    if (!options.vsync || SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    insets_ = options.safeInsets;

    // From here on the context is current, which creating GL objects requires.
    renderer_ = SceneRenderer::create(why);
    if (!renderer_) return false;
    target_ = std::make_unique<FrameTarget>();
    ui_ = UiLayer::create(window_, gl_, options.fontPath, options.notice, why);
    if (ui_) ui_->setSafeInsets(insets_);
    if (!ui_) return false;
    dpScale_ = displayDpScale(window_);
    return true;
}

SdlWindow::~SdlWindow() {
    // The UI, renderer and target free their GL objects in the current context, so it is made
    // current first and they are reset by hand before it is deleted. Left to the members' own
    // destructors, they would go after the context was gone.
    if (gl_ != nullptr) SDL_GL_MakeCurrent(window_, gl_);
    ui_.reset();
    renderer_.reset();
    target_.reset();
    if (gl_ != nullptr) SDL_GL_DeleteContext(gl_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoReady_) SDL_QuitSubSystem(kSubsystems);
}

WindowEvents SdlWindow::poll(FrameInput& input) {
    WindowEvents events;
    SDL_Event event;
    int w = 0, h = 0;
    // Window units, as mouse events use, not drawable pixels. The size is read once, so a resize
    // within this loop reaches finger positions at the next poll.
    SDL_GetWindowSize(window_, &w, &h);
    bool hiddenSincePoll = false;
    while (SDL_PollEvent(&event) != 0) {
        if (isFullscreenToggle(event)) {
            const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            // Desktop fullscreen keeps the display's own mode. F11 goes on through the loop after
            // this, but keyFromSdl() has no entry for it and the game sees no key.
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            if (event.key.keysym.sym == SDLK_RETURN) continue;  // Alt+Enter presses nothing in the game
        }
        if (!isTouch(event)) ui_->processEvent(event);
        input_.handle(event, w, h, input, events);
        // Only events of this window get past here. The UI layer and input_ have already had their
        // turn with the event.
        if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(window_)) continue;
        switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: events.quit = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
            case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
            case SDL_WINDOWEVENT_EXPOSED: events.exposed = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // Coming back also counts as focus, so the window leaves the background even if no
                // separate focus event arrives.
                minimised_ = false;
                focused_ = true;
                break;
            // A page that is hidden and shown again between two frames (a browser runs no frames
            // while hidden) was in the background all the same.
            case SDL_WINDOWEVENT_HIDDEN: hidden_ = hiddenSincePoll = true; break;
            case SDL_WINDOWEVENT_SHOWN: hidden_ = false; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                if (!hostMetrics_) dpScale_ = displayDpScale(window_);
                break;
            default: break;
        }
    }
    // If HIDDEN and SHOWN both arrive in one poll, hidden_ ends false but hiddenSincePoll is still
    // true: this poll reports no focus and the next one can report it again.
    events.focused = focused_ && !minimised_ && !hidden_ && !hiddenSincePoll;
    return events;
}

void SdlWindow::draw(const RenderFrame& frame, const UiFrame& ui, const FrameStats& stats, bool overlay,
                     std::vector<UiEvent>& events) {
    int pixelsW = 0, pixelsH = 0;
    // Rendering works in drawable pixels, which can differ from the window units used in poll().
    SDL_GL_GetDrawableSize(window_, &pixelsW, &pixelsH);
    drawCalls_ = 0;
    // Leaving here takes neither the touch events nor the latched press, so both wait for the next
    // draw that succeeds. The draw call count stays 0.
    if (!target_->begin(pixelsW, pixelsH, drawError_)) return;
    drawCalls_ += renderer_->draw(frame, pixelsW, pixelsH);
    // Fingers acted during the poll, before anything the pointer does in this draw.
    TouchButtons& touch = input_.touch();
    touch.take(events);
    drawCalls_ += ui_->draw(ui, stats, overlay, input_.takePointer(), touch.held(), dpScale_,
                            SDL_GetTicks64() / 1000.0, events);
    // Must follow ui_->draw(), which lays out the controls that the next poll's fingers are
    // matched against.
    touch.setTargets(ui_->targets());
    // The 12 grows with the density but never shrinks: a scale of 2 gives 24 and a scale of 0.6
    // still gives 12.
    touch.setScrollAreas(ui_->scrollAreas(), 12 * std::max(dpScale_, 1.0f));
    target_->copyToWindow();
}

// draw() leaves the picture in the back buffer; it reaches the screen only with this swap.
void SdlWindow::present() { SDL_GL_SwapWindow(window_); }

void SdlWindow::showLastFrame() {
    if (!target_->drawn()) return;
    // Copied again because the back buffer's contents are undefined after a swap.
    target_->copyToWindow();
    SDL_GL_SwapWindow(window_);
}

int SdlWindow::width() const {
    int w = 0;
    SDL_GetWindowSize(window_, &w, nullptr);
    return w;
}

int SdlWindow::height() const {
    int h = 0;
    SDL_GetWindowSize(window_, nullptr, &h);
    return h;
}

// Reads the frame target rather than the window, so it does not matter whether the frame has been
// presented.
bool SdlWindow::saveScreenshot(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    if (!target_->readRgb(pixels, w, h)) {
        error = drawError_.empty() ? "no frame has been drawn yet" : "no frame could be drawn: " + drawError_;
        return false;
    }
    return writePng(path, pixels, w, h, error);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& why) {
    auto window = std::make_unique<SdlWindow>();
    // Returning here destroys the half-opened window, whose destructor undoes the steps that had
    // succeeded.
    if (!window->open(options, why)) return nullptr;
    return window;
}

}  // namespace barrage
