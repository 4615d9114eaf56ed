#pragma once
// What the UI shows and what happens to it: the visible elements handed to the window each frame,
// the window's events on them and the path-addressed actions of scripts. Plain data, so drawing and
// input know nothing of scene objects.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace barrage {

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

// A UI action addressed by object path (input scripts, tests).
struct UiAction {
    enum class Kind : std::uint8_t { Click, Down, Up, Slide } kind = Kind::Click;
    std::string path;
    float value = 0;
    int scriptLine = 0;
};

}  // namespace barrage
