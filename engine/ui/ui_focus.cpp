// Keyboard and gamepad use of the UI: the arrows (or the d-pad) move a focus among the controls in
// reach, Enter (or the pad's south button) presses the focused one, Left and Right change a focused
// slider. In reach are the interactable, uncovered controls of the topmost shown panel that has any
// (a pause, win or confirmation panel); with no such panel, those of the whole screen, unless the
// scene steers with the arrows (a level), where they stay the game's.
#include <cmath>
#include <limits>

#include "engine/ui/ui_system.h"

namespace barrage {

namespace {

bool isControl(const UiWidget& w) {
    return (w.kind == UiWidget::Kind::Button || w.kind == UiWidget::Kind::Slider) && w.interactable &&
           !w.blocked;
}

struct Centre {
    float x, y;
};
Centre centre(const PixelRect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

bool isArrow(Key k) { return k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down; }

constexpr Key kNavKeys[] = {Key::Left, Key::Right, Key::Up, Key::Down, Key::Enter};

}  // namespace

int UiSystem::focusScope(const Build& ui) {
    for (std::size_t j = ui.widgets.size(); j-- > 0;) {
        if (ui.widgets[j].kind != UiWidget::Kind::Panel || ui.nodes[j].grid) continue;
        for (std::size_t i = j + 1; i < ui.widgets.size(); ++i)
            if (isControl(ui.widgets[i]) && isUnder(ui.nodes, i, j)) return static_cast<int>(j);
    }
    return -1;
}

namespace {
// A shown button that the scene works with one of these keys itself.
template <class Pred>
bool shownButtonAnswers(const std::vector<UiWidget>& widgets, const std::vector<UiPart>& parts, Pred&& pred) {
    for (std::size_t i = 0; i < widgets.size(); ++i)
        if (widgets[i].kind == UiWidget::Kind::Button)
            if (const Button* b = parts[i].as<Button>())
                for (Key k : b->keys())
                    if (pred(k)) return true;
    return false;
}
}  // namespace

void UiSystem::summarise(Build& ui) {
    ui.scope = focusScope(ui);
    ui.buttonTakesArrow = shownButtonAnswers(ui.widgets, ui.parts, isArrow);
    ui.buttonTakesEnter = shownButtonAnswers(ui.widgets, ui.parts, [](Key k) { return k == Key::Enter; });
}

bool UiSystem::arrowsSteer(const Build& ui) const { return steeringRead_ || ui.buttonTakesArrow; }

void UiSystem::navigate() {
    const Build& ui = tree();
    const int scope = ui.scope;
    // A key held as a panel comes (an arrow that walked the player into the goal, or X's
    // autorepeat letting it go and pressing it again) is not meant for the panel's controls.
    const Handle<GameObject> panel =
        scope >= 0 ? ui.objects[static_cast<std::size_t>(scope)] : Handle<GameObject>{};
    for (std::size_t k = 0; k < std::size(kNavKeys); ++k) {
        if (!focusPanel_ || *focusPanel_ != panel)
            staleNavKeys_[k] = host_.uiKeyHeld(kNavKeys[k]);
        else if (!host_.uiKeyHeld(kNavKeys[k]))
            staleNavKeys_[k] = false;
    }
    focusPanel_ = panel;
    auto pressed = [&](Key key) {
        for (std::size_t k = 0; k < std::size(kNavKeys); ++k)
            if (kNavKeys[k] == key) return host_.uiKeyDown(key) && !staleNavKeys_[k];
        return host_.uiKeyDown(key);
    };
    std::vector<std::size_t>& reach = reach_;
    reach.clear();
    if (scope >= 0 || !arrowsSteer(ui))
        for (std::size_t i = 0; i < ui.widgets.size(); ++i)
            if (isControl(ui.widgets[i]) &&
                (scope < 0 || isUnder(ui.nodes, i, static_cast<std::size_t>(scope))))
                reach.push_back(i);
    if (reach.empty()) {
        focus_ = {};
        return;
    }
    std::size_t at = reach.front();
    bool kept = false;
    for (std::size_t i : reach)
        if (ui.objects[i] == focus_) {
            at = i;
            kept = true;
        }
    if (!kept) focus_ = ui.objects[at];  // a panel opened, or the focused control went: its first control

    const bool slider = ui.widgets[at].kind == UiWidget::Kind::Slider;
    auto move = [&](float dx, float dy) {
        const Centre from = centre(ui.placed[at].rect);
        // Reading order inside a grid: Left and Right go on to the previous or next row.
        const int grid = ui.nodes[at].parent;
        if (dy == 0 && grid >= 0 && ui.nodes[static_cast<std::size_t>(grid)].grid) {
            std::size_t best = at;
            for (std::size_t i : reach)
                if (ui.nodes[i].parent == grid &&
                    (dx > 0 ? i > at && (best == at || i < best) : i < at && (best == at || i > best)))
                    best = i;
            if (best != at) return best;
        }
        std::size_t best = at;
        float bestScore = std::numeric_limits<float>::max();
        for (std::size_t i : reach) {
            if (i == at) continue;
            const Centre to = centre(ui.placed[i].rect);
            const float along = (to.x - from.x) * dx + (to.y - from.y) * dy;
            const float across = std::fabs((to.x - from.x) * dy) + std::fabs((to.y - from.y) * dx);
            if (along <= 1) continue;
            const float score = along + 2 * across;
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
        return best;
    };
    std::size_t next = at;
    if (pressed(Key::Up)) next = move(0, -1);
    if (pressed(Key::Down)) next = move(0, 1);
    if (!slider && pressed(Key::Left)) next = move(-1, 0);
    if (!slider && pressed(Key::Right)) next = move(1, 0);
    if (next != at) {
        at = next;
        focus_ = ui.objects[at];
        // Scroll the grid it lies in so the whole control shows.
        const int grid = ui.nodes[at].parent;
        if (grid >= 0 && ui.nodes[static_cast<std::size_t>(grid)].grid)
            if (GameObject* g = host_.uiObject(ui.objects[static_cast<std::size_t>(grid)]))
                if (Panel* p = host_.uiPart(*g).as<Panel>()) {
                    const PixelRect& view = ui.placed[static_cast<std::size_t>(grid)].rect;
                    const PixelRect& r = ui.placed[at].rect;
                    float scroll = ui.placed[static_cast<std::size_t>(grid)].scroll;
                    if (r.y < view.y)
                        scroll -= view.y - r.y;
                    else if (r.y + r.h > view.y + view.h)
                        scroll += r.y + r.h - (view.y + view.h);
                    p->setScrollPx(scroll);
                }
    }
    GameObject* o = host_.uiObject(focus_);
    if (!o) return;
    if (slider) {
        const int steps = (pressed(Key::Right) ? 1 : 0) - (pressed(Key::Left) ? 1 : 0);
        if (steps != 0)
            if (Slider* s = host_.uiPart(*o).as<Slider>())
                s->setValue(s->value() + steps * (s->maxValue() - s->minValue()) / 10);
    }
    // Where the scene gave Enter to a button of its own, that button answers it alone.
    if (pressed(Key::Enter) && !slider && !ui.buttonTakesEnter) pressButton(*o, Press::Tap, "Enter");
}

}  // namespace barrage
