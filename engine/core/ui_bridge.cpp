// UI and drawing as the engine sees them: path-addressed actions from scripts, pointer events
// from the window, and the plain frames handed to the window.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/ads/advert_view.h"
#include "engine/core/blob_shadows.h"
#include "engine/core/engine.h"
#include "engine/log/log_system.h"

namespace barrage {

void Engine::pressButton(GameObject& o, Press press, const std::string& where) {
    Button* button = world_.part<Button>(o);
    if (!button) {
        logLine(LogLevel::Error, where + ": \"" + world_.path(o) + "\" is not a button");
        return;
    }
    // A release always reaches a pressed button, so a control held down is never stuck: only a
    // release takes a button off the pressed list.
    const bool wasPressed =
        std::find(pressedButtons_.begin(), pressedButtons_.end(), o.handle()) != pressedButtons_.end();
    if (press == Press::Up || press == Press::UpAndClick) {
        if (!wasPressed) {
            logLine(LogLevel::Warn, where + ": \"" + world_.path(o) + "\" was not pressed");
            return;
        }
        std::erase(pressedButtons_, o.handle());
        if (button->onRelease()) callBinding(*button->onRelease(), "button release");
        if (press == Press::Up) return;
    }
    if (!o.activeInHierarchy() || !button->interactable()) {
        logLine(LogLevel::Warn, where + ": \"" + world_.path(o) + "\" is not interactable");
        return;
    }
    if (press == Press::Down || press == Press::Tap) playUiSound(button->sound());
    if (press == Press::Down) {
        if (!wasPressed) pressedButtons_.push_back(o.handle());
        if (button->onPress()) callBinding(*button->onPress(), "button press");
        return;
    }
    if (button->tapKey()) input_.tapKey(*button->tapKey());
    clickButton(*button);
}

// The bound operation, then what the click shows and hides (a confirmation panel's own buttons close it).
void Engine::clickButton(const Button& button) {
    const Handle<GameObject> opens = button.opens(), closes = button.closes();
    if (button.onClick()) callBinding(*button.onClick(), "button click");
    if (GameObject* o = world_.object(closes)) o->setActive(false);
    if (GameObject* o = world_.object(opens)) o->setActive(true);
}

// A key goes down: the button is pressed and clicked at once, since a game answers keys on the
// press; it goes up: the button is released.
void Engine::applyButtonKeys() {
    std::erase_if(keyButtons_, [this](const Handle<GameObject>& h) { return !world_.object(h); });
    const std::vector<Handle<GameObject>> buttons = keyButtons_;
    // While a panel with controls is shown, keys work only its buttons: the arrows that move the
    // focus there do not also walk the player behind it.
    UiBuild ui;
    if (!buttons.empty()) buildUi(uiScreen_, ui);
    const int scope = buttons.empty() ? -1 : focusScope(ui);
    auto outsideScope = [&](const Handle<GameObject>& h) {
        if (scope < 0) return false;
        for (std::size_t i = 0; i < ui.objects.size(); ++i)
            if (ui.objects[i] == h)
                for (int a = ui.nodes[i].parent; a >= 0; a = ui.nodes[static_cast<std::size_t>(a)].parent)
                    if (a == scope) return false;
        return true;
    };
    for (const auto& h : buttons) {
        GameObject* o = world_.object(h);
        Button* b = o ? world_.part<Button>(*o) : nullptr;
        if (!b) continue;
        bool down = false, up = false;
        for (Key k : b->keys()) {
            down = down || input_.keyDown(k);
            up = up || input_.keyUp(k);
        }
        const bool pressed = std::find(pressedButtons_.begin(), pressedButtons_.end(), h) != pressedButtons_.end();
        if (up && pressed) {
            std::erase(pressedButtons_, h);
            if (b->onRelease()) callBinding(*b->onRelease(), "button release");
        }
        if (down && o->activeInHierarchy() && b->interactable() && !outsideScope(h)) {
            pressedButtons_.push_back(h);
            playUiSound(b->sound());
            if (b->onPress()) callBinding(*b->onPress(), "button press");
            clickButton(*b);
        }
    }
}

void Engine::applyUiActions(const FrameInput& in) {
    applyButtonKeys();
    for (const UiAction& a : in.uiActions) {
        std::string where = "input script line " + std::to_string(a.scriptLine);
        GameObject* o = world_.object(world_.findPath(a.path));
        if (!o) {
            logLine(LogLevel::Error, where + ": no object at \"" + a.path + "\"");
            // A script that acts on nothing plays something other than what it says.
            if (!scriptFault_) scriptFault_ = where + ": no object at \"" + a.path + "\"";
            continue;
        }
        switch (a.kind) {
            case UiAction::Kind::Click: pressButton(*o, Press::Tap, where); break;
            case UiAction::Kind::Down: pressButton(*o, Press::Down, where); break;
            case UiAction::Kind::Up: pressButton(*o, Press::UpAndClick, where); break;
            case UiAction::Kind::Slide:
                if (Slider* s = world_.part<Slider>(*o); s && o->activeInHierarchy() && s->interactable())
                    s->setValue(a.value);
                else
                    logLine(LogLevel::Warn, where + ": \"" + a.path + "\" is not an interactable slider");
                break;
        }
    }
    for (const UiEvent& e : in.uiEvents) {
        if (isAdvertWidget(e.widget)) {
            if (e.kind == UiEvent::Kind::Click) advertClicked(e.widget);
            continue;
        }
        if (e.widget == 0 || e.widget > uiWidgetObjects_.size()) continue;
        GameObject* o = world_.object(uiWidgetObjects_[e.widget - 1]);
        if (!o) continue;
        const bool blocked = e.widget <= uiWidgetBlocked_.size() && uiWidgetBlocked_[e.widget - 1];
        if (blocked && e.kind != UiEvent::Kind::Release) continue;
        switch (e.kind) {
            case UiEvent::Kind::Press: pressButton(*o, Press::Down, "pointer"); break;
            case UiEvent::Kind::Release: pressButton(*o, Press::Up, "pointer"); break;
            case UiEvent::Kind::Click: pressButton(*o, Press::Click, "pointer"); break;
            case UiEvent::Kind::Slide:
                if (Slider* s = world_.part<Slider>(*o)) s->setValue(e.value);
                break;
            case UiEvent::Kind::Scroll:
                // Kept in range by the next layout, which knows how tall the content is.
                if (Panel* p = world_.part<Panel>(*o); p && p->grid()) p->setScrollPx(p->scrollPx() + e.value);
                break;
        }
    }
    navigateUi();
}

namespace {
template <class F>
void visitAll(const World& w, const std::vector<Handle<GameObject>>& list, F&& f) {
    for (const auto& h : list)
        if (const GameObject* o = w.object(h)) {
            f(*o);
            visitAll(w, o->children(), f);
        }
}
}  // namespace

void Engine::enterBackground() {
    input_.releaseAll();
    visitAll(world_, world_.roots(), [this](const GameObject& o) {
        const Panel* p = world_.part<Panel>(o);
        if (!p || !p->backgroundKey() || o.activeSelf()) return;
        const GameObject* parent = world_.object(o.parent());
        if (!parent || parent->activeInHierarchy()) input_.tapKey(*p->backgroundKey());
    });
}

void Engine::advertClicked(std::uint32_t widget) {
    const auto& advert = ads_.onScreen();
    if (!advert) return;
    if (widget == kAdvertSkipWidget && advertCanSkip(*advert))
        ads_.decide(AdOutcome::Skip, "advert");
    else if (widget == kAdvertCloseWidget && advertCanClose(*advert))
        ads_.decide(AdOutcome::Finish, "advert");
}

namespace {
template <class F>
void visitActive(const World& w, const std::vector<Handle<GameObject>>& list, F&& f) {
    for (const auto& h : list) {
        const GameObject* o = w.object(h);
        if (!o || !o->activeSelf()) continue;
        f(*o);
        visitActive(w, o->children(), f);
    }
}

// The objects that hold a UI element and those above them, each with the children that lead
// to one: a scene of many props walks only these to lay out its UI every frame.
class UiPaths {
public:
    explicit UiPaths(const World& w) : world_(w) {
        auto add = [this](const Component& c) { enter(c.gameObject()); };
        w.forEachComponent<Panel>(add);
        w.forEachComponent<Label>(add);
        w.forEachComponent<Button>(add);
        w.forEachComponent<Slider>(add);
        // Siblings in creation order, which is the order of the world's own lists (objects are
        // appended as they are made and never move).
        auto byId = [](const GameObject* a, const GameObject* b) { return a->id() < b->id(); };
        std::sort(roots_.begin(), roots_.end(), byId);
        for (auto& [parent, list] : children_) std::sort(list.begin(), list.end(), byId);
    }

    // Depth first like visitActive, handing each visible object the index of the nearest UI
    // element above it.
    template <class F>
    void visit(F&& f) const {
        visitList(roots_, -1, f);
    }

private:
    void enter(Handle<GameObject> h) {
        for (const GameObject* o = world_.object(h); o; o = world_.object(o->parent())) {
            if (!seen_.insert(o).second) return;
            if (const GameObject* parent = world_.object(o->parent()))
                children_[parent].push_back(o);
            else if (!o->isTemplate())
                roots_.push_back(o);
        }
    }
    template <class F>
    void visitList(const std::vector<const GameObject*>& list, int parent, F& f) const {
        for (const GameObject* o : list) {
            if (!o->activeSelf()) continue;
            const int here = f(*o, parent);
            if (auto it = children_.find(o); it != children_.end()) visitList(it->second, here, f);
        }
    }

    const World& world_;
    std::unordered_set<const GameObject*> seen_;
    std::unordered_map<const GameObject*, std::vector<const GameObject*>> children_;
    std::vector<const GameObject*> roots_;
};

}  // namespace

const UiElement* Engine::uiElementOf(const GameObject& o) const {
    if (const Panel* p = world_.part<Panel>(o)) return p;
    if (const Label* l = world_.part<Label>(o)) return l;
    if (const Button* b = world_.part<Button>(o)) return b;
    return world_.part<Slider>(o);
}

namespace {

bool contains(const PixelRect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

}  // namespace

void Engine::buildUi(const UiScreen& screen, UiBuild& out) const {
    out = {};
    UiPaths(world_).visit([&](const GameObject& o, int parent) -> int {
        UiWidget w;
        UiNode n;
        if (const Panel* p = world_.part<Panel>(o)) {
            w.kind = UiWidget::Kind::Panel;
            w.layout = p->layout();
            w.color = p->color();
            n.grid = p->grid();
            n.scroll = p->scrollPx();
        } else if (const Label* l = world_.part<Label>(o)) {
            w.kind = UiWidget::Kind::Label;
            w.layout = l->layout();
            w.text = l->text();
            w.color = l->color();
        } else if (const Button* b = world_.part<Button>(o)) {
            w.kind = UiWidget::Kind::Button;
            w.layout = b->layout();
            w.text = b->text();
            w.interactable = b->interactable();
            w.marked = b->marked();
            n.control = true;
        } else if (const Slider* s = world_.part<Slider>(o)) {
            w.kind = UiWidget::Kind::Slider;
            w.layout = s->layout();
            w.value = s->value();
            w.min = s->minValue();
            w.max = s->maxValue();
            w.interactable = s->interactable();
            n.control = true;
        } else {
            return parent;
        }
        n.layout = w.layout;
        n.parent = parent;
        if (const UiElement* e = uiElementOf(o); e && !e->below().raw().isNull())
            for (std::size_t i = 0; i < out.objects.size(); ++i)
                if (out.objects[i] == e->below()) n.below = static_cast<int>(i);
        out.objects.push_back(o.handle());
        w.id = static_cast<std::uint32_t>(out.objects.size());
        w.focused = o.handle() == focus_;
        out.widgets.push_back(std::move(w));
        out.nodes.push_back(std::move(n));
        return static_cast<int>(out.nodes.size()) - 1;
    });
    out.placed = placeUi(out.nodes, screen);
    for (std::size_t i = 0; i < out.widgets.size(); ++i) {
        UiWidget& w = out.widgets[i];
        const UiPlacement& p = out.placed[i];
        w.placed = true;
        w.rect = p.rect;
        w.clipped = p.clip.has_value();
        if (p.clip) w.clip = *p.clip;
        w.scrolls = p.maxScroll > 0;
        w.textScale = p.textScale;
    }
    // What is drawn later lies on top: a control under a panel drawn over it (a confirmation over
    // the menu) takes no pointer, as the player sees it covered.
    for (std::size_t i = 0; i < out.widgets.size(); ++i) {
        UiWidget& w = out.widgets[i];
        if (w.kind != UiWidget::Kind::Button && w.kind != UiWidget::Kind::Slider) continue;
        const PixelRect seen = visiblePart(out.placed[i]);
        const float cx = seen.x + seen.w * 0.5f, cy = seen.y + seen.h * 0.5f;
        for (std::size_t j = i + 1; j < out.widgets.size() && !w.blocked; ++j) {
            if (out.widgets[j].kind != UiWidget::Kind::Panel || out.nodes[j].grid) continue;
            bool above = false;  // a panel that holds the control is its backdrop
            for (int a = out.nodes[i].parent; a >= 0 && !above; a = out.nodes[static_cast<std::size_t>(a)].parent)
                above = static_cast<std::size_t>(a) == j;
            if (!above && contains(visiblePart(out.placed[j]), cx, cy)) w.blocked = true;
        }
    }
}

void Engine::fillUiFrame(UiFrame& frame) {
    UiBuild build;
    buildUi(uiScreen_, build);
    // Grids keep the scroll the layout allowed, so a window grown taller never leaves it past the end.
    for (std::size_t i = 0; i < build.nodes.size(); ++i)
        if (build.nodes[i].grid)
            if (GameObject* o = world_.object(build.objects[i]))
                if (Panel* p = world_.part<Panel>(*o)) p->setScrollPx(build.placed[i].scroll);
    frame.widgets = std::move(build.widgets);
    frame.notice = saves_.notice();
    uiWidgetObjects_ = std::move(build.objects);
    uiWidgetBlocked_.assign(frame.widgets.size(), false);
    for (std::size_t i = 0; i < frame.widgets.size(); ++i) uiWidgetBlocked_[i] = frame.widgets[i].blocked;
    // Celebrating elements count from when they appeared: kept while they stay on screen, started
    // again when they come back.
    std::vector<std::pair<Handle<GameObject>, double>> celebrating;
    for (std::size_t i = 0; i < frame.widgets.size(); ++i) {
        const GameObject* o = world_.object(uiWidgetObjects_[i]);
        const UiElement* e = o ? uiElementOf(*o) : nullptr;
        if (!e || !e->celebrates()) continue;
        double since = runSeconds_;
        for (const auto& [handle, start] : celebrations_)
            if (handle == o->handle()) since = start;
        celebrating.emplace_back(o->handle(), since);
        frame.widgets[i].celebrate = true;
        frame.widgets[i].shownSeconds = static_cast<float>(runSeconds_ - since);
    }
    celebrations_ = std::move(celebrating);
    frame.modal.clear();
    if (ads_.onScreen()) advertWidgets(*ads_.onScreen(), frame.modal);
}

std::string Engine::uiWidgetPath(std::uint32_t id) const {
    if (id == 0 || id > uiWidgetObjects_.size()) return {};
    const GameObject* o = world_.object(uiWidgetObjects_[id - 1]);
    return o ? world_.path(*o) : std::string();
}

void Engine::fillRenderFrame(RenderFrame& frame) const {
    frame.items.clear();
    frame.shadows.clear();
    bool haveCamera = false;
    if (activeDef_) {
        frame.skyTop = activeDef_->skyTop;
        frame.skyBottom = activeDef_->skyBottom;
    }
    visitActive(world_, world_.roots(), [&](const GameObject& o) {
        if (!haveCamera)
            if (const Camera* c = world_.part<Camera>(o)) {
                frame.camera.position = o.position();
                frame.camera.rotation = o.rotation().usable();
                frame.camera.fovDegrees = c->fieldOfViewDegrees();
                haveCamera = true;
            }
        if (const Renderer* r = world_.part<Renderer>(o)) {
            frame.items.push_back({r->mesh(), o.position(), o.rotation().usable(), world_.worldScale(o), r->color()});
            const std::uint32_t body = world_.part<RigidBody>(o) ? world_.physicsId(o) : 0;
            BlobShadow shadow;
            if (body && physics_ && frame.shadows.size() < kMostShadows &&
                blobShadowBelow(*physics_, body, o.position(), frame.items.back().scale, shadow))
                frame.shadows.push_back(shadow);
        }
    });
}

}  // namespace barrage
