/*
 * Builds the test advert's widgets from an AdvertOnScreen, keeping no state of its own. Whether
 * the countdown is over is decided in advertCanClose alone; advertCanSkip is its opposite, and the
 * texts, the buttons and the place of Close follow from that one test. advertWidgets takes the
 * button positions from the same layout functions that dumps use, so a reported position and a
 * drawn one agree.
 */
#include "engine/ads/advert_view.h"

#include <cmath>
#include <string>

namespace barrage {

namespace {
UiLayout at(float offsetX, float offsetY, float width, float height, float fontSize) {
    UiLayout l;
    l.offsetX = offsetX;
    l.offsetY = offsetY;
    l.width = width;
    l.height = height;
    l.fontSize = fontSize;
    return l;
}

UiWidget panel(UiLayout layout, Color color) {
    UiWidget w;
    w.kind = UiWidget::Kind::Panel;
    w.layout = layout;
    w.color = color;
    return w;
}

UiWidget label(UiLayout layout, std::string text, Color color) {
    UiWidget w;
    w.kind = UiWidget::Kind::Label;
    w.layout = layout;
    w.text = std::move(text);
    w.color = color;
    return w;
}

UiWidget button(std::uint32_t id, UiLayout layout, std::string text, bool interactable) {
    UiWidget w;
    w.kind = UiWidget::Kind::Button;
    w.id = id;
    w.layout = layout;
    w.text = std::move(text);
    w.interactable = interactable;
    return w;
}
}  // namespace

UiLayout advertSkipLayout() { return at(-150, 200, 240, 80, 32); }
UiLayout advertCloseLayout(const AdvertOnScreen& advert) {
    // Beside Skip the two offsets lie 300 apart, which with buttons 240 wide leaves a gap of 60.
    return at(advertCanSkip(advert) ? 150 : 0, 200, 240, 80, 32);
}

bool advertCanClose(const AdvertOnScreen& advert) { return advert.secondsLeft <= 0; }
bool advertCanSkip(const AdvertOnScreen& advert) { return !advertCanClose(advert); }

void advertWidgets(const AdvertOnScreen& advert, std::vector<UiWidget>& out) {
    // Far larger than the reference screen, so it covers a window of any shape.
    out.push_back(panel(at(0, 0, 8000, 8000, 28), {0.02f, 0.02f, 0.05f, 0.96f}));
    out.push_back(panel(at(0, 0, 760, 560, 28), {0.55f, 0.18f, 0.62f, 1}));
    out.push_back(label(at(0, -200, 680, 80, 56), "Test advert", {1, 1, 1, 1}));
    out.push_back(label(at(0, -120, 680, 48, 28), "placement \"" + advert.placementId.substr(0, 40) + "\"",
                        {0.92f, 0.86f, 1, 1}));
    // Rounded up: 4.2 s left shows 5 and 0.3 s shows 1, so the countdown does not show 0 before
    // Close works.
    const int seconds = static_cast<int>(std::ceil(advert.secondsLeft));
    const bool watched = advertCanClose(advert);
    out.push_back(label(at(0, 20, 680, 120, watched ? 48 : 96),
                        watched ? "Close it for your reward" : std::to_string(seconds), {1, 0.85f, 0.3f, 1}));
    // Once it has been watched there is nothing left to skip.
    if (!watched) out.push_back(button(kAdvertSkipWidget, advertSkipLayout(), "Skip", true));
    // Pushed in both states; `watched` only switches whether it can be pressed.
    out.push_back(button(kAdvertCloseWidget, advertCloseLayout(advert), "Close", watched));
}

}  // namespace barrage
