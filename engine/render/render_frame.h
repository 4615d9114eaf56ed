#pragma once
// What one frame shows: filled by the engine from the scene, drawn by the window. Plain data so
// drawing knows nothing of scene objects.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace barrage {

struct DrawItem {
    ShapeKind mesh = ShapeKind::Box;
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
    Color color{};
};

// A soft dark disc lying on the ground under a body, so a player can judge where it will land.
struct BlobShadow {
    Vec3 position{};  // on the surface, a hair above it
    float radius = 0.5f;
    float strength = 0.5f;  // darkness at the middle, 0..1
};

struct RenderCamera {
    Vec3 position{0, 2, -10};
    Quat rotation{};
    float fovDegrees = 60;
};

struct RenderFrame {
    RenderCamera camera;
    std::vector<DrawItem> items;
    std::vector<BlobShadow> shadows;  // drawn over the items in one call
    Color skyTop{0.35f, 0.6f, 0.95f, 1};
    Color skyBottom{0.85f, 0.92f, 1.0f, 1};
    Vec3 sunDirection{-0.4f, -1.0f, 0.5f};  // the direction the light travels
    // Spheres narrower than this on screen (radius in pixels) are drawn as impostors, one quad
    // each shaded as the exact sphere, instead of meshes whose cost is in their triangles. 0: meshes
    // only.
    float impostorRadiusPx = 24;
};

// A rectangle in window pixels, from the top left.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// A visible UI element, in draw order (parents before children).
struct UiWidget {
    enum class Kind : std::uint8_t { Panel, Label, Button, Slider } kind = Kind::Label;
    std::uint32_t id = 0;  // the engine's key for events
    UiLayout layout;
    std::string text;
    Color color{};
    bool interactable = true;
    float value = 0, min = 0, max = 1;
    // Placed by the engine (engine/ui/ui_placement.h) for the screen the frame was filled for; an
    // element not placed (the advert's, a test's) the window lays out alone from `layout`.
    bool placed = false;
    PixelRect rect;
    bool clipped = false;  // drawn and hit only inside `clip` (a scrolling grid's viewport)
    PixelRect clip;
    bool scrolls = false;  // a grid panel whose content is taller than it: wheel and drag scroll it
    bool focused = false;  // the keyboard and pad focus: drawn with a ring
    bool marked = false;   // a button with a check mark
    bool blocked = false;  // under a panel drawn over it: takes no pointer
    float textScale = 0;   // 0: the screen's UI scale
    // Panels and labels that celebrate as they appear, and the seconds (of the frames' own time,
    // also while a level is frozen) since this one appeared.
    bool celebrate = false;
    float shownSeconds = 0;
};

struct UiFrame {
    std::vector<UiWidget> widgets;
    // Drawn over everything else and taking the pointer from it (the advert).
    std::vector<UiWidget> modal;
    // One line the engine itself tells the player (progress that could not be saved), or empty.
    std::string notice;
};

struct UiEvent {
    enum class Kind : std::uint8_t { Press, Release, Click, Slide, Scroll } kind = Kind::Click;
    std::uint32_t widget = 0;  // UiWidget::id
    float value = 0;           // slide; scroll: window pixels the content moves up
};

// The part of each window edge that a notch, rounded corner or system bar covers, in window
// pixels. Desktop windows have none; a phone's platform layer supplies them.
struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// A UI element's rectangle in window pixels, [x, y, w, h] from the top left, for a window of
// `width` x `height`: the anchor is a point of the safe area (so an element anchored to an edge
// keeps to that edge at any aspect ratio), offset and size are reference pixels scaled uniformly
// so the 1280 x 720 reference layout fits the safe area. Each side grows to at least `minSidePx`
// about the same centre (buttons stay big enough to hit with a finger).
PixelRect layoutRect(const UiLayout& layout, int width, int height, float minSidePx = 0,
                     const SafeInsets& insets = {});
// The smallest side of a button on screen, in density-independent pixels (Window::dpScale()).
inline constexpr float kMinButtonDp = 48;
float uiScale(int width, int height, const SafeInsets& insets = {});

}  // namespace barrage
