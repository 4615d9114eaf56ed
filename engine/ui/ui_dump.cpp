// The UI as the dump shows it: each element's rectangle on the window and the focus.
#include <algorithm>

#include "engine/ui/layout.h"
#include "engine/ui/ui_system.h"

namespace barrage {

namespace {
// Compares index first, then generation. The right side is a bare handle so that a binary search
// needs no placement to look for.
bool byHandle(const std::pair<Handle<GameObject>, UiPlacement>& a, const RawHandle& b) {
    const RawHandle r = a.first.raw();
    return r.index != b.index ? r.index < b.index : r.generation < b.generation;
}
}  // namespace

// Lays the UI out afresh into a local Build for the given window size, taking the other screen
// settings from screen_. The view keeps a pointer to the host, so it must not outlive it.
UiSystem::DumpView UiSystem::dumpView(bool withRects, int width, int height, float minButtonPx) const {
    DumpView view;
    view.host_ = &host_;
    view.withRects_ = withRects;
    view.focus_ = focus_;
    if (!withRects) return view;
    view.screen_ = screen_;
    view.screen_.width = width;
    view.screen_.height = height;
    view.screen_.minButtonPx = minButtonPx;
    Build ui;
    build(view.screen_, ui);
    for (std::size_t i = 0; i < ui.objects.size(); ++i)
        view.placed_.emplace_back(ui.objects[i], ui.placed[i]);
    // placement() searches by halves, so this order must stay the one byHandle defines.
    std::sort(view.placed_.begin(), view.placed_.end(),
              [](const auto& a, const auto& b) { return byHandle(a, b.first.raw()); });
    return view;
}

const UiPlacement* UiSystem::DumpView::placement(const GameObject& o) const {
    if (!withRects_) return nullptr;
    const RawHandle h = o.handle().raw();
    auto it = std::lower_bound(placed_.begin(), placed_.end(), h, byHandle);
    // The search stops at the first handle not below the wanted one, which may be another
    // object's: with indices 3 and 7 placed, looking for 4 lands on 7 and gives null.
    return it != placed_.end() && it->first == o.handle() ? &it->second : nullptr;
}

std::optional<PixelRect> UiSystem::DumpView::rect(const GameObject& o) const {
    if (!withRects_) return std::nullopt;
    const UiPart part = host_->uiPart(o);
    if (!part) return std::nullopt;
    if (const UiPlacement* p = placement(o)) return p->rect;
    // Hidden elements have no place of their own in the layout: where they would go alone.
    const bool control = part.as<Button>() || part.as<Slider>();
    return layoutRect(part.element->layout(), screen_.width, screen_.height,
                      control ? screen_.minButtonPx : 0);
}

}  // namespace barrage
