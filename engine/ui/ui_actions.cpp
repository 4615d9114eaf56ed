// What the keys, scripts and the pointer do to the scene's controls.
#include <algorithm>

#include "engine/log/log_system.h"
#include "engine/ui/ui_system.h"

namespace barrage {

void UiSystem::sceneReplaced() {
    pressedButtons_.clear();
    keyButtons_.clear();
    widgetObjects_.clear();
    widgetBlocked_.clear();
    focus_ = {};
    focusPanel_.reset();
    steeringRead_ = false;
    treeBuilt_ = false;
}

void UiSystem::pressButton(GameObject& o, Press press, const std::string& where) {
    Button* button = host_.uiPart(o).as<Button>();
    if (!button) {
        host_.uiLog(LogLevel::Error, where + ": \"" + host_.uiPath(o) + "\" is not a button");
        return;
    }
    // A release always reaches a pressed button, so a control held down is never stuck: only a
    // release takes a button off the pressed list.
    const bool wasPressed =
        std::find(pressedButtons_.begin(), pressedButtons_.end(), o.handle()) != pressedButtons_.end();
    if (press == Press::Up || press == Press::UpAndClick) {
        if (!wasPressed) {
            host_.uiLog(LogLevel::Warn, where + ": \"" + host_.uiPath(o) + "\" was not pressed");
            return;
        }
        std::erase(pressedButtons_, o.handle());
        if (button->onRelease()) host_.uiCall(*button->onRelease(), "button release");
        if (press == Press::Up) return;
    }
    if (!o.activeInHierarchy() || !button->interactable()) {
        host_.uiLog(LogLevel::Warn, where + ": \"" + host_.uiPath(o) + "\" is not interactable");
        return;
    }
    if (press == Press::Down || press == Press::Tap) host_.uiSound(button->sound());
    if (press == Press::Down) {
        if (!wasPressed) pressedButtons_.push_back(o.handle());
        if (button->onPress()) host_.uiCall(*button->onPress(), "button press");
        return;
    }
    if (button->tapKey()) host_.uiTapKey(*button->tapKey());
    clickButton(*button);
}

// The bound operation, then what the click shows and hides (a confirmation panel's own buttons close it).
void UiSystem::clickButton(const Button& button) {
    const Handle<GameObject> opens = button.opens(), closes = button.closes();
    if (button.onClick()) host_.uiCall(*button.onClick(), "button click");
    if (GameObject* o = host_.uiObject(closes)) o->setActive(false);
    if (GameObject* o = host_.uiObject(opens)) o->setActive(true);
}

// A key goes down: the button is pressed and clicked at once, since a game answers keys on the
// press; it goes up: the button is released.
void UiSystem::applyButtonKeys() {
    std::erase_if(keyButtons_, [this](const Handle<GameObject>& h) { return !host_.uiObject(h); });
    if (keyButtons_.empty()) return;
    // Copied: what a click does may build more of the scene, and its buttons wait for the next frame.
    keyScratch_.assign(keyButtons_.begin(), keyButtons_.end());
    // While a panel with controls is shown, keys work only its buttons: the arrows that move the
    // focus there do not also walk the player behind it. The tree as the frame began: nothing
    // below asks for it again, so the clicks leave it as it was.
    const Build& ui = tree();
    const int scope = ui.scope;
    auto outsideScope = [&](const Handle<GameObject>& h) {
        if (scope < 0) return false;
        for (std::size_t i = 0; i < ui.objects.size(); ++i)
            if (ui.objects[i] == h)
                for (int a = ui.nodes[i].parent; a >= 0; a = ui.nodes[static_cast<std::size_t>(a)].parent)
                    if (a == scope) return false;
        return true;
    };
    for (const auto& h : keyScratch_) {
        GameObject* o = host_.uiObject(h);
        Button* b = o ? host_.uiPart(*o).as<Button>() : nullptr;
        if (!b) continue;
        bool down = false, up = false;
        for (Key k : b->keys()) {
            down = down || host_.uiKeyDown(k);
            up = up || host_.uiKeyUp(k);
        }
        const bool pressed =
            std::find(pressedButtons_.begin(), pressedButtons_.end(), h) != pressedButtons_.end();
        if (up && pressed) {
            std::erase(pressedButtons_, h);
            if (b->onRelease()) host_.uiCall(*b->onRelease(), "button release");
        }
        if (down && o->activeInHierarchy() && b->interactable() && !outsideScope(h)) {
            pressedButtons_.push_back(h);
            host_.uiSound(b->sound());
            if (b->onPress()) host_.uiCall(*b->onPress(), "button press");
            clickButton(*b);
        }
    }
}

void UiSystem::applyInput(const std::vector<UiAction>& actions, const std::vector<UiEvent>& events) {
    applyButtonKeys();
    for (const UiAction& a : actions) {
        std::string where = "input script line " + std::to_string(a.scriptLine);
        GameObject* o = host_.uiObject(host_.uiFindPath(a.path));
        if (!o) {
            host_.uiLog(LogLevel::Error, where + ": no object at \"" + a.path + "\"");
            host_.uiScriptFault(where + ": no object at \"" + a.path + "\"");
            continue;
        }
        switch (a.kind) {
            case UiAction::Kind::Click: pressButton(*o, Press::Tap, where); break;
            case UiAction::Kind::Down: pressButton(*o, Press::Down, where); break;
            case UiAction::Kind::Up: pressButton(*o, Press::UpAndClick, where); break;
            case UiAction::Kind::Slide:
                if (Slider* s = host_.uiPart(*o).as<Slider>();
                    s && o->activeInHierarchy() && s->interactable())
                    s->setValue(a.value);
                else
                    host_.uiLog(LogLevel::Warn, where + ": \"" + a.path + "\" is not an interactable slider");
                break;
        }
    }
    for (const UiEvent& e : events) {
        if (host_.uiOwnEvent(e)) continue;
        if (e.widget == 0 || e.widget > widgetObjects_.size()) continue;
        GameObject* o = host_.uiObject(widgetObjects_[e.widget - 1]);
        if (!o) continue;
        const bool blocked = e.widget <= widgetBlocked_.size() && widgetBlocked_[e.widget - 1];
        if (blocked && e.kind != UiEvent::Kind::Release) continue;
        switch (e.kind) {
            case UiEvent::Kind::Press: pressButton(*o, Press::Down, "pointer"); break;
            case UiEvent::Kind::Release: pressButton(*o, Press::Up, "pointer"); break;
            case UiEvent::Kind::Click: pressButton(*o, Press::Click, "pointer"); break;
            case UiEvent::Kind::Slide:
                if (Slider* s = host_.uiPart(*o).as<Slider>()) s->setValue(e.value);
                break;
            case UiEvent::Kind::Scroll:
                // Kept in range by the next layout, which knows how tall the content is.
                if (Panel* p = host_.uiPart(*o).as<Panel>(); p && p->grid())
                    p->setScrollPx(p->scrollPx() + e.value);
                break;
        }
    }
    navigate();
}

namespace {
template <class F>
void visitAll(const UiHost& host, const std::vector<Handle<GameObject>>& list, F&& f) {
    for (const auto& h : list)
        if (const GameObject* o = host.uiObject(h)) {
            f(*o);
            visitAll(host, o->children(), f);
        }
}
}  // namespace

void UiSystem::enterBackground() {
    visitAll(host_, host_.uiRoots(), [this](const GameObject& o) {
        const Panel* p = host_.uiPart(o).as<Panel>();
        if (!p || !p->backgroundKey() || o.activeSelf()) return;
        const GameObject* parent = host_.uiObject(o.parent());
        if (!parent || parent->activeInHierarchy()) host_.uiTapKey(*p->backgroundKey());
    });
}

}  // namespace barrage
