#pragma once
// UI elements: scene objects with a panel, button, text label or slider, anchored to the screen.
// An inactive object hides and disables everything under it.
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/components.h"
#include "platform/services.h"
#include "platform/value.h"

namespace barrage {

// Where an element goes on an upright screen when that differs from where it goes on a wide one.
struct UiSpot {
    float anchorX = 0.5f, anchorY = 0.5f;
    float offsetX = 0, offsetY = 0;
    float width = 160, height = 48;
};

// Placement on a reference screen of 1280 x 720 (720 x 1280 for an upright screen) that scales
// with the window: the anchor is a point of the screen from (0,0) top left to (1,1) bottom right;
// offset and size in reference pixels, the element centred on anchor + offset.
struct UiLayout {
    float anchorX = 0.5f, anchorY = 0.5f;
    float offsetX = 0, offsetY = 0;
    float width = 160, height = 48;
    float fontSize = 28;
    // Stretched: anchor + offset is the top left corner and anchorMax + offsetMax the bottom right,
    // so the element grows with the screen (size is not used).
    bool stretch = false;
    float anchorMaxX = 1, anchorMaxY = 1;
    float offsetMaxX = 0, offsetMaxY = 0;
    // Anchor, offset and size on an upright screen (a HUD row that is too wide for one).
    std::optional<UiSpot> portrait;
};

// A panel that lays out its UI children in rows of cells, as many columns as its width holds, and
// scrolls them when they are taller than it is. Reference pixels.
// Cells and their text scale by the shorter side of the screen (720 reference pixels), so they stay
// as legible in portrait as in landscape; the columns follow from the width.
struct UiGrid {
    float cellWidth = 160, cellHeight = 48;
    float gapX = 8, gapY = 8;
    int maxColumns = 0;  // 0: as many as fit
    bool fit = false;    // the panel is only as tall as its rows (up to its own height)
};

struct OperationInfo;

// What a control calls: an operation of a behaviour, found by name when the scene is built.
struct UiBinding {
    Handle<Behaviour> target;  // none for class-wide operations
    const OperationInfo* operation = nullptr;
    Value arg;
};

class UiElement : public Component {
public:
    const UiLayout& layout() const { return layout_; }
    // A stretched element whose top edge follows the bottom of this one (a grid above it that
    // reflows to more rows on a narrow screen).
    Handle<GameObject> below() const { return below_; }
    // Drawn with a short flourish as it appears (a panel throws confetti, a label pops): drawing
    // only, nothing a run or a dump sees.
    bool celebrates() const { return celebrate_; }

protected:
    friend class World;
    friend class UiSystem;
    // Counts what the setters below changed, so the engine's UI tree updates only what did.
    void changed() { ++revision_; }
    UiLayout layout_;
    Handle<GameObject> below_;
    bool celebrate_ = false;
    std::uint32_t revision_ = 0;
};

class Panel : public UiElement {
public:
    Color color() const { return color_; }
    // Tapped once when the game goes to the background while this panel is hidden: the key that
    // opens it (a pause panel), so a game sent away mid-level comes back behind it.
    std::optional<Key> backgroundKey() const { return backgroundKey_; }
    const std::optional<UiGrid>& grid() const { return grid_; }
    // A grid: how far its content is scrolled up, in window pixels (the layout keeps it in range).
    float scrollPx() const { return scroll_; }
    void setScrollPx(float px) {
        if (std::bit_cast<std::uint32_t>(px) == std::bit_cast<std::uint32_t>(scroll_)) return;
        scroll_ = px;
        changed();
    }

private:
    friend class World;
    Color color_{0.1f, 0.1f, 0.15f, 0.85f};
    std::optional<Key> backgroundKey_;
    std::optional<UiGrid> grid_;
    float scroll_ = 0;
};

class Label : public UiElement {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text) {
        if (text == text_) return;
        text_ = std::move(text);
        changed();
    }
    Color color() const { return color_; }

private:
    friend class World;
    std::string text_;
    Color color_{};
};

class Button : public UiElement {
public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) {
        if (on == interactable_) return;
        interactable_ = on;
        changed();
    }
    const std::string& text() const { return text_; }
    // Lines break at '\n' (a level button with its best time under its name).
    void setText(std::string text) {
        if (text == text_) return;
        text_ = std::move(text);
        changed();
    }
    // What it says while all sound is paused (a Mute button that reads "Unmute"), if not its text.
    const std::optional<std::string>& mutedText() const { return mutedText_; }
    const std::optional<UiBinding>& onClick() const { return onClick_; }
    const std::optional<UiBinding>& onPress() const { return onPress_; }
    const std::optional<UiBinding>& onRelease() const { return onRelease_; }
    // Keys that work the button like a finger on it (desktop play).
    const std::vector<Key>& keys() const { return keys_; }
    // Played when the button goes down (none: silent).
    Handle<AudioClip> sound() const { return sound_; }
    // A key each click taps, so an on-screen button can stand for a key the game reads.
    std::optional<Key> tapKey() const { return tapKey_; }
    // Drawn with a check mark (a level already completed).
    bool marked() const { return marked_; }
    void setMarked(bool on) {
        if (on == marked_) return;
        marked_ = on;
        changed();
    }
    // Objects each click shows and hides, after its bound operation (a confirmation panel).
    Handle<GameObject> opens() const { return opens_; }
    Handle<GameObject> closes() const { return closes_; }

private:
    friend class World;
    bool interactable_ = true;
    bool marked_ = false;
    Handle<GameObject> opens_, closes_;
    std::string text_;
    std::optional<std::string> mutedText_;
    std::vector<Key> keys_;
    Handle<AudioClip> sound_;
    std::optional<Key> tapKey_;
    std::optional<UiBinding> onClick_, onPress_, onRelease_;
};

class Slider : public UiElement {
public:
    float value() const { return value_; }
    void setValue(float v) {
        const float clamped = v < min_ ? min_ : (v > max_ ? max_ : v);
        if (std::bit_cast<std::uint32_t>(clamped) == std::bit_cast<std::uint32_t>(value_)) return;
        value_ = clamped;
        changed();
    }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool interactable() const { return interactable_; }

private:
    friend class World;
    float value_ = 1, min_ = 0, max_ = 1;
    bool interactable_ = true;
};

BARRAGE_POOL_OF(Panel, Panel);
BARRAGE_POOL_OF(Label, Label);
BARRAGE_POOL_OF(Button, Button);
BARRAGE_POOL_OF(Slider, Slider);

}  // namespace barrage
