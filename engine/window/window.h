#pragma once
// The game in a window: SDL2 window with an OpenGL ES 3.0 context, the lit-primitive renderer,
// the Dear ImGui UI layer, and SDL input feeding the engine's input state.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_frame.h"
#include "engine/ui/layout.h"

namespace barrage {

struct FrameInput;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Barrage";
    std::string fontPath;  // a TTF; the built-in font when empty or unreadable
    bool vsync = true;
    // Told once about what the window had to do without (an unreadable font).
    std::function<void(const std::string&)> notice;
    // The edges a notch or system bar covers: a phone's platform layer supplies them; a desktop
    // has none, but tests and --safe-insets may give some to see the layout keep clear of them.
    SafeInsets safeInsets;
};

struct FrameStats {
    float frameMs = 0, physicsMs = 0;
    int drawCalls = 0;
    int bodies = 0;
};

// What happened to the window since the last poll.
struct WindowEvents {
    bool quit = false;
    bool focused = true;         // false while minimised or in the background
    bool screenshotKey = false;  // F12
    bool overlayKey = false;     // F3
    bool exposed = false;        // part of the window was uncovered and must be drawn again
};

class Window {
public:
    virtual ~Window() = default;
    // Adds the platform events since the last poll (keys, stick, pad buttons) to a frame's input.
    // Call once a frame.
    virtual WindowEvents poll(FrameInput& input) = 0;
    // Draws the scene and the UI; pointer (mouse, touch) events on UI controls go to `events`.
    virtual void draw(const RenderFrame& frame, const UiFrame& ui, const FrameStats& stats, bool overlay,
                      std::vector<UiEvent>& events) = 0;
    virtual void present() = 0;
    // Puts the last drawn frame on the window again (uncovered while the game stands still).
    virtual void showLastFrame() {}
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int drawCalls() const = 0;  // of the last draw
    // Window pixels per density-independent pixel (display dpi / 160; 1 when unknown).
    virtual float dpScale() const { return 1; }
    // Writes the last drawn frame as PNG; false (with a reason) when it cannot.
    virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;
    // For tests: a pointer at (x, y) window pixels, pressed or not, used by the next draw; the
    // desktop mouse is ignored from then on.
    virtual void injectPointer(float x, float y, bool down) = 0;
    // Fingers and the mouse let go of every control they hold; the releases come with the next
    // draw. For a game sent to the background, whose lifts may never arrive.
    virtual void letGo() = 0;
    // A short line shown over the game for a moment (e.g. where a screenshot went).
    virtual void showNotice(const std::string& text) { (void)text; }
    // The window edges a notch or system bar covers (none on desktop).
    virtual SafeInsets safeInsets() const { return {}; }
    // What a host that measures the screen itself (a web page, whose notch and scale change with
    // rotation and zoom) found: the covered edges and the window pixels per dp.
    virtual void setScreenMetrics(const SafeInsets& insets, float dpScale) {
        (void)insets;
        (void)dpScale;
    }

    // Null (and the reason, e.g. no display or no GL) when no window can be opened.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& why);
};

}  // namespace barrage
