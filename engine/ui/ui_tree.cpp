// The UI tree: the visible elements of the scene in draw order, placed on a screen, and the frames
// handed to the window.
#include <algorithm>
#include <bit>
#include <cstdint>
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

namespace {

// What the element shows into its widget and node: everything of it that can change once the
// scene is built is read here, so a changed element is updated by reading it again.
// False for an object whose element is none of the kinds drawn. `soundPaused`: the global pause
// of all sound, which a Mute button's label reads.
bool describe(const UiPart& part, bool soundPaused, UiWidget& w, UiNode& n) {
    if (const Panel* p = part.as<Panel>()) {
        w.kind = UiWidget::Kind::Panel;
        w.layout = p->layout();
        w.color = p->color();
        n.grid = p->grid();
        n.scroll = p->scrollPx();
        n.raised = !n.grid && !w.layout.stretch;
    } else if (const Label* l = part.as<Label>()) {
        w.kind = UiWidget::Kind::Label;
        w.layout = l->layout();
        w.text = l->text();
        w.color = l->color();
        n.label = true;
    } else if (const Button* b = part.as<Button>()) {
        w.kind = UiWidget::Kind::Button;
        w.layout = b->layout();
        // The sound's state is the platform's own, so the label never disagrees with it.
        w.text = b->mutedText() && soundPaused ? *b->mutedText() : b->text();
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
        return false;
    }
    n.layout = w.layout;
    return true;
}

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool sameScreen(const UiScreen& a, const UiScreen& b) {
    return a.width == b.width && a.height == b.height && sameBits(a.minButtonPx, b.minButtonPx) &&
           sameBits(a.minTextPx, b.minTextPx) && sameBits(a.insets.left, b.insets.left) &&
           sameBits(a.insets.top, b.insets.top) && sameBits(a.insets.right, b.insets.right) &&
           sameBits(a.insets.bottom, b.insets.bottom);
}

}  // namespace

void UiSystem::raisePanels(Build& ui) {
    const std::vector<std::size_t> order = drawOrder(ui.nodes);
    bool same = true;
    for (std::size_t i = 0; i < order.size() && same; ++i) same = order[i] == i;
    if (same) return;
    std::vector<int> at(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) at[order[i]] = static_cast<int>(i);
    Build sorted;
    for (std::size_t from : order) {
        sorted.widgets.push_back(std::move(ui.widgets[from]));
        sorted.objects.push_back(ui.objects[from]);
        sorted.parts.push_back(ui.parts[from]);
        sorted.revisions.push_back(ui.revisions[from]);
        UiNode n = std::move(ui.nodes[from]);
        if (n.parent >= 0) n.parent = at[static_cast<std::size_t>(n.parent)];
        if (n.below >= 0) n.below = at[static_cast<std::size_t>(n.below)];
        sorted.nodes.push_back(std::move(n));
        sorted.widgets.back().id = static_cast<std::uint32_t>(sorted.widgets.size());
    }
    ui = std::move(sorted);
}

void UiSystem::build(const UiScreen& screen, Build& out) const {
    out.widgets.clear();
    out.objects.clear();
    out.parts.clear();
    out.revisions.clear();
    out.nodes.clear();
    const bool soundPaused = host_.uiSoundPaused();
    UiPaths(host_).visit([&](const GameObject& o, int parent) -> int {
        UiWidget w;
        UiNode n;
        const UiPart part = host_.uiPart(o);
        if (!describe(part, soundPaused, w, n)) return parent;
        n.parent = parent;
        if (const UiElement* e = part.element; !e->below().raw().isNull())
            for (std::size_t i = 0; i < out.objects.size(); ++i)
                if (out.objects[i] == e->below()) n.below = static_cast<int>(i);
        out.objects.push_back(o.handle());
        out.parts.push_back(part);
        out.revisions.push_back(part.element->revision_);
        w.id = static_cast<std::uint32_t>(out.objects.size());
        w.focused = o.handle() == focus_;
        out.widgets.push_back(std::move(w));
        out.nodes.push_back(std::move(n));
        return static_cast<int>(out.nodes.size()) - 1;
    });
    raisePanels(out);
    place(screen, out);
    summarise(out);
}

void UiSystem::place(const UiScreen& screen, Build& out) {
    out.placed = placeUi(out.nodes, screen);
    for (std::size_t i = 0; i < out.widgets.size(); ++i) {
        UiWidget& w = out.widgets[i];
        const UiPlacement& p = out.placed[i];
        w.placed = true;
        w.rect = p.rect;
        w.clipped = p.clip.has_value();
        w.clip = p.clip ? *p.clip : PixelRect{};
        w.scrolls = p.maxScroll > 0;
        w.textScale = p.textScale;
        w.blocked = false;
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
            for (int a = out.nodes[i].parent; a >= 0 && !above;
                 a = out.nodes[static_cast<std::size_t>(a)].parent)
                above = static_cast<std::size_t>(a) == j;
            if (!above && contains(visiblePart(out.placed[j]), cx, cy)) w.blocked = true;
        }
    }
}

const UiSystem::Build& UiSystem::tree() {
    const std::uint64_t revision = host_.uiRevision();
    // The global sound pause is no element's, so a change of it is not counted in any revision.
    const bool soundPaused = host_.uiSoundPaused();
    if (!treeBuilt_ || revision != treeRevision_ || soundPaused != treeSoundPaused_ ||
        !sameScreen(screen_, treeScreen_)) {
        build(screen_, tree_);
        treeBuilt_ = true;
        treeRevision_ = revision;
        treeSoundPaused_ = soundPaused;
        treeScreen_ = screen_;
        treeFocus_ = focus_;
        return tree_;
    }
    // Nothing was shown or hidden, so every element of the tree is still there to ask.
    bool changed = false, replace = false;
    for (std::size_t i = 0; i < tree_.parts.size(); ++i) {
        const UiElement& e = *tree_.parts[i].element;
        if (e.revision_ == tree_.revisions[i]) continue;
        changed = true;
        tree_.revisions[i] = e.revision_;
        const float scroll = tree_.nodes[i].scroll;
        describe(tree_.parts[i], soundPaused, tree_.widgets[i], tree_.nodes[i]);
        if (!sameBits(scroll, tree_.nodes[i].scroll)) replace = true;
    }
    if (replace) place(treeScreen_, tree_);
    if (changed) summarise(tree_);
    if (focus_ != treeFocus_) {
        for (std::size_t i = 0; i < tree_.widgets.size(); ++i)
            tree_.widgets[i].focused = tree_.objects[i] == focus_;
        treeFocus_ = focus_;
    }
    return tree_;
}

void UiSystem::fillFrame(UiFrame& frame, double runSeconds) {
    const Build& ui = tree();
    // Grids keep the scroll the layout allowed, so a window grown taller never leaves it past the end.
    for (std::size_t i = 0; i < ui.nodes.size(); ++i)
        if (ui.nodes[i].grid)
            if (Panel* p = ui.parts[i].as<Panel>()) p->setScrollPx(ui.placed[i].scroll);
    // While a panel with controls is up (paused, won), the on-screen controls that stand for keys
    // (move and jump) are not drawn: they do nothing then. One a finger still holds stays until it
    // lets go. Widgets keep their tree's ids, so the frame's widget i is tree element id - 1.
    auto hidden = [&](std::size_t i) {
        if (ui.scope < 0) return false;
        const Button* b = ui.parts[i].as<Button>();
        if (!b || b->keys().empty() || isUnder(ui.nodes, i, static_cast<std::size_t>(ui.scope))) return false;
        return std::find(pressedButtons_.begin(), pressedButtons_.end(), ui.objects[i]) ==
               pressedButtons_.end();
    };
    std::size_t shown = 0;
    for (std::size_t i = 0; i < ui.widgets.size(); ++i) shown += hidden(i) ? 0 : 1;
    // Assigned in place, so a steady frame reuses the texts' room.
    frame.widgets.resize(shown);
    for (std::size_t i = 0, k = 0; i < ui.widgets.size(); ++i)
        if (!hidden(i)) frame.widgets[k++] = ui.widgets[i];
    widgetObjects_ = ui.objects;
    widgetBlocked_.assign(ui.widgets.size(), false);
    for (std::size_t i = 0; i < ui.widgets.size(); ++i) widgetBlocked_[i] = ui.widgets[i].blocked;
    // Celebrating elements count from when they appeared: kept while they stay on screen, started
    // again when they come back.
    celebrating_.clear();
    for (std::size_t i = 0; i < frame.widgets.size(); ++i) {
        const std::size_t at = frame.widgets[i].id - 1;
        const UiElement* e = ui.parts[at].element;
        if (!e->celebrates()) continue;
        const Handle<GameObject> h = ui.objects[at];
        double since = runSeconds;
        for (const auto& [handle, start] : celebrations_)
            if (handle == h) since = start;
        celebrating_.emplace_back(h, since);
        frame.widgets[i].celebrate = true;
        frame.widgets[i].shownSeconds = static_cast<float>(runSeconds - since);
    }
    celebrations_.swap(celebrating_);
}

std::string UiSystem::widgetPath(std::uint32_t id) const {
    if (id == 0 || id > widgetObjects_.size()) return {};
    const GameObject* o = host_.uiObject(widgetObjects_[id - 1]);
    return o ? host_.uiPath(*o) : std::string();
}

}  // namespace barrage
