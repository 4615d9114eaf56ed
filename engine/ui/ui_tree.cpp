// The UI tree: the visible elements of the scene in draw order, placed on a screen, and the frames
// handed to the window.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/ui/ui_system.h"

namespace barrage {

namespace {

// The objects that hold a UI element and those above them, each with the children that lead
// to one: a scene of many props walks only these to lay out its UI every frame.
class UiPaths {
public:
    explicit UiPaths(const UiHost& host) : host_(host) {
        host.forEachUiObject([this](const GameObject& o) { enter(o.handle()); });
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
        for (const GameObject* o = host_.uiObject(h); o; o = host_.uiObject(o->parent())) {
            if (!seen_.insert(o).second) return;
            if (const GameObject* parent = host_.uiObject(o->parent()))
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

    const UiHost& host_;
    std::unordered_set<const GameObject*> seen_;
    std::unordered_map<const GameObject*, std::vector<const GameObject*>> children_;
    std::vector<const GameObject*> roots_;
};

}  // namespace

namespace {

bool contains(const PixelRect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

}  // namespace

void UiSystem::build(const UiScreen& screen, Build& out) const {
    out = {};
    UiPaths(host_).visit([&](const GameObject& o, int parent) -> int {
        UiWidget w;
        UiNode n;
        const UiPart part = host_.uiPart(o);
        if (const Panel* p = part.as<Panel>()) {
            w.kind = UiWidget::Kind::Panel;
            w.layout = p->layout();
            w.color = p->color();
            n.grid = p->grid();
            n.scroll = p->scrollPx();
        } else if (const Label* l = part.as<Label>()) {
            w.kind = UiWidget::Kind::Label;
            w.layout = l->layout();
            w.text = l->text();
            w.color = l->color();
        } else if (const Button* b = part.as<Button>()) {
            w.kind = UiWidget::Kind::Button;
            w.layout = b->layout();
            w.text = b->text();
            w.interactable = b->interactable();
            w.marked = b->marked();
            n.control = true;
        } else if (const Slider* s = part.as<Slider>()) {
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
        if (const UiElement* e = part.element; !e->below().raw().isNull())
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

void UiSystem::fillFrame(UiFrame& frame, double runSeconds) {
    Build build;
    this->build(screen_, build);
    // Grids keep the scroll the layout allowed, so a window grown taller never leaves it past the end.
    for (std::size_t i = 0; i < build.nodes.size(); ++i)
        if (build.nodes[i].grid)
            if (GameObject* o = host_.uiObject(build.objects[i]))
                if (Panel* p = host_.uiPart(*o).as<Panel>()) p->setScrollPx(build.placed[i].scroll);
    frame.widgets = std::move(build.widgets);
    widgetObjects_ = std::move(build.objects);
    widgetBlocked_.assign(frame.widgets.size(), false);
    for (std::size_t i = 0; i < frame.widgets.size(); ++i) widgetBlocked_[i] = frame.widgets[i].blocked;
    // Celebrating elements count from when they appeared: kept while they stay on screen, started
    // again when they come back.
    std::vector<std::pair<Handle<GameObject>, double>> celebrating;
    for (std::size_t i = 0; i < frame.widgets.size(); ++i) {
        const GameObject* o = host_.uiObject(widgetObjects_[i]);
        const UiElement* e = o ? host_.uiPart(*o).element : nullptr;
        if (!e || !e->celebrates()) continue;
        double since = runSeconds;
        for (const auto& [handle, start] : celebrations_)
            if (handle == o->handle()) since = start;
        celebrating.emplace_back(o->handle(), since);
        frame.widgets[i].celebrate = true;
        frame.widgets[i].shownSeconds = static_cast<float>(runSeconds - since);
    }
    celebrations_ = std::move(celebrating);
}

std::string UiSystem::widgetPath(std::uint32_t id) const {
    if (id == 0 || id > widgetObjects_.size()) return {};
    const GameObject* o = host_.uiObject(widgetObjects_[id - 1]);
    return o ? host_.uiPath(*o) : std::string();
}

}  // namespace barrage
