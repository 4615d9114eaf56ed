// The shipped screens laid out for windows from 320 x 480 up, upright and wide: the menu (also with
// every level's best time and medal), its reset confirmation, a level as it starts, paused, won and lost, the
// last level won and the end. On every size no two things that draw (controls, text) overlap, what a panel
// holds lies inside it, controls keep inside the window's safe area and a finger's size, and no text is
// smaller than reads on a phone. Each size's smallest text, in dp, is printed as a table. Besides the
// desktop's sizes (a dp is a pixel), phones with notches: the web page's (at most two pixels to a dp) and a
// native one at three.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/ui_placement.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

struct Size {
    int width, height;
    float dp = 1;         // window pixels to a dp
    SafeInsets insets{};  // window pixels
};
const Size kSizes[] = {{320, 480},
                       {480, 320},
                       {360, 640},
                       {640, 360},
                       {400, 700},
                       {700, 400},
                       {768, 1024},
                       {1024, 768},
                       {720, 1280},
                       {1280, 720},
                       {800, 600},
                       {1920, 1080},
                       {1080, 2340},
                       {2340, 1080},
                       // 390 x 844 dp with a notch, upright and sideways, at two and three pixels to a dp.
                       {780, 1688, 2, {0, 94, 0, 68}},
                       {1688, 780, 2, {94, 0, 94, 42}},
                       {1170, 2532, 3, {0, 141, 0, 102}},
                       {2532, 1170, 3, {141, 0, 141, 63}},
                       // 360 x 640 dp with a status bar, at two.
                       {720, 1280, 2, {0, 48, 0, 0}},
                       {1280, 720, 2, {48, 0, 0, 0}}};

std::string sizeName(const Size& size) {
    char text[64];
    if (size.dp == 1)
        std::snprintf(text, sizeof text, "%dx%d", size.width, size.height);
    else
        std::snprintf(text, sizeof text, "%dx%d @%g", size.width, size.height, static_cast<double>(size.dp));
    return text;
}

struct Situation {
    const char* name;
    int scene;
    std::function<void(test::TestEngine&)> reach;  // plays up to the moment to look at
};

void playFile(test::TestEngine& t, int level, const char* extension) {
    t.play(test::readFile(test::shippedLevelFile(level, extension)));
}

int endScene() {
    const auto list =
        nlohmann::json::parse(test::readFile(test::assetsDir() + "/scenes/scenes.json"))["scenes"];
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == "end.json") return static_cast<int>(i);
    return -1;
}

const std::vector<Situation>& situations() {
    static const std::vector<Situation> all = {
        {"menu", 0, [](test::TestEngine& t) { t.frames(3); }},
        {"menu, reset asked", 0,
         [](test::TestEngine& t) {
             t.frames(2);
             t.click("Canvas/Main/Reset progress");
             t.frames(2);
         }},
        // Every level won, with its longest line: a best time over a minute and a star.
        {"menu, every level won", 0,
         [](test::TestEngine& t) {
             Prefs::setInt("LevelPassed", 64);
             for (int level = 1; level <= 65; ++level) {
                 Prefs::setInt("BestTime." + std::to_string(level), 99990 - level);
                 Prefs::setInt("NoHitMedal." + std::to_string(level), 1);
             }
             t.frames(3);
         }},
        {"level 1 starts", 1, [](test::TestEngine& t) { t.frames(3); }},
        {"level 1 paused", 1, [](test::TestEngine& t) { t.play("at 2 press Escape\nat 4 dump"); }},
        {"level 1 won", 1, [](test::TestEngine& t) { playFile(t, 1, "solution"); }},
        {"level 19 lost", 19, [](test::TestEngine& t) { playFile(t, 19, "lose"); }},
        {"level 65 won", 65, [](test::TestEngine& t) { playFile(t, 65, "solution"); }},
        {"the end", -1, [](test::TestEngine& t) { t.frames(3); }},
    };
    return all;
}

bool overlaps(const PixelRect& a, const PixelRect& b) {
    constexpr float kEps = 0.5f;  // touching edges are no overlap
    return a.x + a.w > b.x + kEps && b.x + b.w > a.x + kEps && a.y + a.h > b.y + kEps &&
           b.y + b.h > a.y + kEps;
}
bool inside(const PixelRect& r, const PixelRect& outer) {
    constexpr float kEps = 0.5f;
    return r.x >= outer.x - kEps && r.y >= outer.y - kEps && r.x + r.w <= outer.x + outer.w + kEps &&
           r.y + r.h <= outer.y + outer.h + kEps;
}
std::string describe(const std::string& path, const PixelRect& r) {
    char text[160];
    std::snprintf(text, sizeof text, "%s [%.0f, %.0f, %.0f, %.0f]", path.c_str(), r.x, r.y, r.w, r.h);
    return text;
}

struct Shown {
    std::string path;
    UiWidget widget;
    PixelRect seen;  // the part on screen
    int layer = -1;  // the raised panel it lies in (an index into the same list), or none
};

// Faults of one screen; `smallestText` gets its smallest text in dp.
std::vector<std::string> faultsOf(test::TestEngine& t, const Size& size, float& smallestText) {
    FrameInput in;
    in.dt = 0;  // only the screen changes
    UiScreen screen;
    screen.width = size.width;
    screen.height = size.height;
    screen.minButtonPx = kMinButtonDp * size.dp;
    screen.minTextPx = kMinTextDp * size.dp;
    screen.insets = size.insets;
    in.screen = screen;
    t.frame(in);
    UiFrame frame;
    t.engine().fillUiFrame(frame);
    std::vector<Shown> shown;
    for (const UiWidget& w : frame.widgets) {
        Shown s{t.engine().uiWidgetPath(w.id), w, w.clipped ? intersect(w.rect, w.clip) : w.rect};
        if (s.seen.w > 0.5f && s.seen.h > 0.5f) shown.push_back(std::move(s));
    }
    auto raised = [&](const Shown& s) {
        if (s.widget.kind != UiWidget::Kind::Panel) return false;
        const Handle<Panel> p = t.object(s.path).getComponent<Panel>();
        return !p.isNone() && !p->grid() && !p->layout().stretch;
    };
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = 0; j < shown.size(); ++j)
            if (raised(shown[j]) && shown[i].path.rfind(shown[j].path + "/", 0) == 0) shown[i].layer = int(j);
    auto control = [](const Shown& s) {
        return s.widget.kind == UiWidget::Kind::Button || s.widget.kind == UiWidget::Kind::Slider;
    };
    auto draws = [&](const Shown& s) {
        return control(s) || (s.widget.kind == UiWidget::Kind::Label && !s.widget.text.empty());
    };
    // Covered by a raised panel it is not part of: the panel hides it, whatever it is.
    auto covered = [&](const Shown& s) {
        for (std::size_t j = 0; j < shown.size(); ++j)
            if (raised(shown[j]) && int(j) != s.layer && &shown[j] != &s && overlaps(s.seen, shown[j].seen) &&
                s.path.rfind(shown[j].path + "/", 0) != 0)
                return true;
        return false;
    };
    std::vector<std::string> faults;
    if (std::count_if(shown.begin(), shown.end(), draws) < 3) faults.push_back("hardly anything on screen");
    const PixelRect safe{size.insets.left, size.insets.top,
                         float(size.width) - size.insets.left - size.insets.right,
                         float(size.height) - size.insets.top - size.insets.bottom};
    for (const Shown& s : shown) {
        if (!draws(s)) continue;
        if (!s.widget.text.empty()) {
            const float dp = s.widget.layout.fontSize * s.widget.textScale / size.dp;
            smallestText = std::min(smallestText, dp);
            if (dp < kMinTextDp - 0.01f)
                faults.push_back(describe(s.path, s.seen) + ": text of " + std::to_string(dp) + " dp");
        }
        if (control(s)) {
            if (!inside(s.seen, safe))
                faults.push_back(describe(s.path, s.seen) + " is not inside the safe area");
            if (std::min(s.widget.rect.w, s.widget.rect.h) < kMinButtonDp * size.dp - 0.5f)
                faults.push_back(describe(s.path, s.widget.rect) + " is under 48 dp");
        }
        if (s.layer >= 0 && !inside(s.seen, shown[std::size_t(s.layer)].seen))
            faults.push_back(describe(s.path, s.seen) + " sticks out of " +
                             describe(shown[std::size_t(s.layer)].path, shown[std::size_t(s.layer)].seen));
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Shown &a = shown[i], &b = shown[j];
            if (!draws(a) || !draws(b) || !overlaps(a.seen, b.seen)) continue;
            if (a.layer != b.layer && (covered(a) || covered(b))) continue;
            faults.push_back(describe(a.path, a.seen) + " overlaps " + describe(b.path, b.seen));
        }
    return faults;
}

TEST(UiSweep, NothingOverlapsAndTextReadsFromPhoneToDesktopUprightAndWide) {
    std::map<std::string, std::pair<int, float>> table;  // size: overlaps and faults, smallest text
    for (const Situation& s : situations()) {
        SCOPED_TRACE(s.name);
        test::TestEngine t;
        t.loadShipped(s.scene >= 0 ? s.scene : endScene());
        s.reach(t);
        for (const Size& size : kSizes) {
            float smallest = 1e9f;
            const std::vector<std::string> faults = faultsOf(t, size, smallest);
            for (const std::string& f : faults)
                ADD_FAILURE() << s.name << " at " << sizeName(size) << ": " << f;
            auto& row = table.try_emplace(sizeName(size), 0, 1e9f).first->second;
            row.first += int(faults.size());
            row.second = std::min(row.second, smallest);
        }
    }
    std::printf("%-15s %-7s %s\n", "size", "faults", "smallest text (dp)");
    for (const Size& size : kSizes) {
        const auto& row = table[sizeName(size)];
        std::printf("%-15s %-7d %.1f\n", sizeName(size).c_str(), row.first, static_cast<double>(row.second));
    }
}

}  // namespace
}  // namespace barrage
