#pragma once
// The scene's UI as the engine runs it: what the keys, the pointer and scripts do to its controls,
// the keyboard and pad focus, the frames handed to the window and the rectangles the dump shows.
// It holds the UI's own state; the scene's objects it reaches through its host.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ui_frame.h"
#include "engine/ui/ui_host.h"
#include "engine/ui/ui_placement.h"

namespace barrage {

class UiSystem {
public:
    explicit UiSystem(UiHost& host) : host_(host) {}
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // A new scene: nothing pressed, focused or registered survives the old one.
    void sceneReplaced();
    // A button worked by keys too (scene building registers each).
    void addKeyButton(Handle<GameObject> button) { keyButtons_.push_back(button); }

    // What the UI is laid out for: the window's screen, or 1280 x 720 headless.
    const UiScreen& screen() const { return screen_; }
    void setScreen(const UiScreen& screen) { screen_ = screen; }
    // A behaviour read the arrows' axis or the jump button: in this scene the arrows steer, so
    // outside a panel they do not move the UI focus.
    void noteSteeringRead() { steeringRead_ = true; }
    // The control the arrows, Enter and the pad work (none while the arrows belong to the game).
    Handle<GameObject> focus() const { return focus_; }

    // The game went to the background: each hidden panel with a background key has that key
    // tapped (a pause panel opens behind it).
    void enterBackground();
    // The frame's UI step: buttons' keys, scripts' actions, the window's events, then the focus.
    void applyInput(const std::vector<UiAction>& actions, const std::vector<UiEvent>& events);

    // Visible UI elements; `runSeconds` is the frames' own time, which celebrations count in.
    void fillFrame(UiFrame& frame, double runSeconds);
    // The object path behind a widget id of the last UI frame (empty when there is none).
    std::string widgetPath(std::uint32_t id) const;

    // The dump's view of the UI on a window's screen: where each element is and which has the focus.
    class DumpView {
    public:
        // Null without rectangles, or for an object with no element on screen.
        const UiPlacement* placement(const GameObject& o) const;
        // Where the object's UI element is (a hidden one where it would go alone); none without
        // rectangles.
        std::optional<PixelRect> rect(const GameObject& o) const;
        bool focused(const GameObject& o) const { return o.handle() == focus_; }

    private:
        friend class UiSystem;
        const UiHost* host_ = nullptr;
        bool withRects_ = false;
        UiScreen screen_;
        Handle<GameObject> focus_;
        std::vector<std::pair<Handle<GameObject>, UiPlacement>> placed_;
    };
    // `withRects`: placed on a `width` x `height` window whose buttons are at least `minButtonPx`.
    DumpView dumpView(bool withRects, int width, int height, float minButtonPx) const;

private:
    // The visible UI elements placed on a screen, with the object and element behind each and the
    // element's revision it shows.
    struct Build {
        std::vector<UiWidget> widgets;
        std::vector<Handle<GameObject>> objects;
        std::vector<UiPart> parts;
        std::vector<std::uint32_t> revisions;
        std::vector<UiNode> nodes;
        std::vector<UiPlacement> placed;
        // What the keys ask of it each frame, worked out when it changes (ui_focus.cpp): the
        // focus scope, and whether a shown button is worked by an arrow or by Enter.
        int scope = -1;
        bool buttonTakesArrow = false, buttonTakesEnter = false;
    };
    void build(const UiScreen& screen, Build& out) const;
    static void place(const UiScreen& screen, Build& out);
    static void summarise(Build& out);
    // The tree on this screen as it stands: built again only when elements were shown, hidden,
    // added or removed, or the screen changed; otherwise the widgets whose elements changed are
    // updated (and placed again when a scroll changed). A steady frame only reads it.
    const Build& tree();
    static void raisePanels(Build& ui);

    // Tap: a click with no press before it (scripts), so it sounds like a press too.
    enum class Press : std::uint8_t { Down, Up, Click, Tap, UpAndClick };
    void pressButton(GameObject& object, Press press, const std::string& where);
    void clickButton(const Button& button);
    void applyButtonKeys();
    // Arrows move the focus among the controls in reach, Enter presses it (ui_focus.cpp).
    void navigate();
    // The topmost shown panel (not a grid) that holds a control in reach, or -1.
    static int focusScope(const Build& ui);
    // The arrows steer in this scene: a behaviour read the axis or a shown button answers an arrow.
    bool arrowsSteer(const Build& ui) const;

    UiHost& host_;
    Build tree_;
    bool treeBuilt_ = false;
    std::uint64_t treeRevision_ = 0;  // the host's UI revision it was built at
    bool treeSoundPaused_ = false;
    UiScreen treeScreen_;
    Handle<GameObject> treeFocus_;
    // Kept between frames for their room: the key buttons a frame works, the controls in reach,
    // and the celebrating elements of the next UI frame.
    std::vector<Handle<GameObject>> keyScratch_;
    std::vector<std::size_t> reach_;
    std::vector<std::pair<Handle<GameObject>, double>> celebrating_;
    UiScreen screen_;
    Handle<GameObject> focus_;
    // The panel the focus last moved in (none: the whole screen; unset after a scene load), and the
    // keys held when it came, which move nothing until they are let go.
    std::optional<Handle<GameObject>> focusPanel_;
    std::array<bool, 5> staleNavKeys_{};
    bool steeringRead_ = false;
    std::vector<Handle<GameObject>> widgetObjects_;  // behind each widget id of the last UI frame
    std::vector<bool> widgetBlocked_;                // ... and which of them take no pointer
    // Celebrating UI elements on screen in the last UI frame, and when each appeared.
    std::vector<std::pair<Handle<GameObject>, double>> celebrations_;
    std::vector<Handle<GameObject>> pressedButtons_;
    std::vector<Handle<GameObject>> keyButtons_;  // buttons worked by keys too
};

}  // namespace barrage
