#pragma once
// Dear ImGui on the SDL window: the game's UI widgets and the stats overlay.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/window/ui_widgets.h"
#include "engine/window/window.h"

struct SDL_Window;
typedef union SDL_Event SDL_Event;
struct ImGuiContext;
struct ImFont;

namespace barrage {

class UiPainter;

// Where the pointer (the mouse, or the finger on a slider) is, in window pixels, and whether it is down.
struct PointerState {
    float x = -1e9f, y = -1e9f;
    bool down = false;
};

class UiLayer {
public:
    // Null, with the reason, when ImGui's back ends do not start.
    // `notice` (may be empty) hears once when the font cannot be used and the built-in one stands in.
    static std::unique_ptr<UiLayer> create(SDL_Window* window, void* glContext, const std::string& fontPath,
                                           const std::function<void(const std::string&)>& notice,
                                           std::string& error);
    ~UiLayer();
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

    void processEvent(const SDL_Event& event);
    // Builds and renders the UI into the bound framebuffer; `held` are buttons fingers hold down.
    // Returns ImGui's draw calls.
    int draw(const UiFrame& ui, const FrameStats& stats, bool overlay, const PointerState& pointer,
             const std::vector<std::uint32_t>& held, float dpScale, double nowSeconds,
             std::vector<UiEvent>& events);
    // Anchored elements keep to the area inside these, and content scales to fit it.
    void setSafeInsets(const SafeInsets& insets) { insets_ = insets; }
    // Shown at the top of the window for a few seconds from `nowSeconds`.
    void showNotice(std::string text, double nowSeconds);
    // The interactable controls of the last draw, where they were drawn, in draw order.
    const std::vector<UiTarget>& targets() const { return targets_; }
    // The grids of the last draw whose content scrolls, where they show, innermost last.
    const std::vector<UiTarget>& scrollAreas() const { return scrollAreas_; }

private:
    UiLayer() = default;
    bool loadFont(const std::string& path);
    void scrollGrids(const UiFrame& ui, float dpScale, std::vector<UiEvent>& events);

    ImGuiContext* context_ = nullptr;
    ImFont* font_ = nullptr;
    bool platformReady_ = false, rendererReady_ = false;
    std::unique_ptr<UiPainter> painter_;
    std::vector<UiTarget> targets_;
    std::vector<UiTarget> scrollAreas_;
    std::vector<PixelRect> drawn_;  // every widget of the last draw, for the overlay to keep clear of
    std::string notice_;
    double noticeUntil_ = 0;
    std::uint32_t dragGrid_ = 0;  // the grid the pointer went down in
    float dragStartY_ = 0, dragLastY_ = 0;
    bool dragging_ = false;
    SafeInsets insets_;
};

}  // namespace barrage
