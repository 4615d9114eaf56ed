// A hazard a player cannot see is no fair hazard: cannons that follow the player stand ahead of the
// start, in view as the level opens, and while the player stands on a level's floor no hazard the
// camera shows sits under an on-screen control, at any of the screen shapes the screens tests draw.
// That second check judges the shipped-level test's one run of each solution.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/render_math.h"
#include "engine/ui/layout.h"
#include "tests/scenes/solution_run.h"
#include "tests/support/dump_lines.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

struct Screen {
    int width, height;
};
// A desktop, an ultra-wide phone, a 4:3 tablet and an upright phone.
constexpr Screen kScreens[] = {{1280, 720}, {2340, 1080}, {1024, 768}, {720, 1280}};

// Cannon muzzles, trap launch points, tanks and the helicopter.
const std::regex kHazard(R"(^(.+/Muzzle|.+ point|Tank( \(\d+\))?|Helicopter)$)");

Vec3 vec(const nlohmann::json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

// Where `p` is drawn on a `screen`, in window pixels from the top left; false behind the camera.
bool onScreen(const Mat4& viewProjection, Vec3 p, const Screen& screen, float& x, float& y) {
    const Vec3 c = viewProjection.transformPoint(p);
    const float w = viewProjection.at(3, 0) * p.x + viewProjection.at(3, 1) * p.y +
                    viewProjection.at(3, 2) * p.z + viewProjection.at(3, 3);
    if (w <= 0) return false;
    x = (c.x / w + 1) * 0.5f * float(screen.width);
    y = (1 - c.y / w) * 0.5f * float(screen.height);
    return x >= 0 && y >= 0 && x <= float(screen.width) && y <= float(screen.height);
}

// An object whose muzzle (or anything under it) follows the player.
bool aims(const nlohmann::json& o) {
    for (const auto& b : o.value("behaviours", nlohmann::json::array()))
        if (b.value("type", "") == "Look" || b.value("type", "") == "Cannontreger") return true;
    for (const auto& c : o.value("children", nlohmann::json::array()))
        if (aims(c)) return true;
    return false;
}

class ShippedLevelView : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelView, AimingCannonsStandAheadOfTheStart) {
    const int level = GetParam();
    const nlohmann::json scene = nlohmann::json::parse(test::readFile(test::shippedLevelFile(level, "json")));
    float start = 0;
    for (const auto& o : scene["objects"])
        if (o.value("name", "") == "Player") start = o["position"][0].get<float>();
    int aiming = 0;
    for (const auto& o : scene["objects"])
        if (aims(o)) {
            ++aiming;
            EXPECT_GT(o["position"][0].get<float>(), start)
                << o.value("name", "") << " aims from behind the start";
        }
    if (level == 9) {
        EXPECT_GT(aiming, 0) << "world 1's watchers are found";
    }
}

}  // namespace

void test::expectNoHazardInViewUnderAControl(int level, const std::vector<nlohmann::json>& dumps) {
    ASSERT_FALSE(dumps.empty());
    test::TestEngine still;  // the level as it starts: every control, the advert's too, and the camera
    still.loadShipped(level);
    const Quat rotation = still.object("Main Camera").rotation().usable();
    const float fov = still.part<Camera>("Main Camera").fieldOfViewDegrees();
    const nlohmann::json* first = test::objectAt(dumps.front(), "Main Camera");
    ASSERT_NE(first, nullptr);
    const float restingHeight = (*first)["position"][1].get<float>();  // the player on the floor at the start
    int checked = 0;
    for (const nlohmann::json& dump : dumps) {
        if (dump["timeScale"] == 0) break;  // won, or a panel holds the level
        const nlohmann::json* camera = test::objectAt(dump, "Main Camera");
        ASSERT_NE(camera, nullptr);
        // The camera rises with a jump and sinks with a fall, so anything low passes under the
        // bottom controls for a moment; what a player standing on the level's floor sees is judged.
        if (std::abs((*camera)["position"][1].get<float>() - restingHeight) > 0.05f) continue;
        std::vector<std::string> controls;
        std::vector<std::pair<std::string, Vec3>> hazards;
        for (const auto& o : dump["objects"]) {
            const std::string path = o["path"];
            if (!o.value("active", false)) continue;
            if (o.contains("interactable") &&
                (path.rfind("Canvas/", 0) == 0 || path.rfind("PauseMenu/", 0) == 0))
                controls.push_back(path);
            else if (std::regex_match(path, kHazard))
                hazards.emplace_back(path, vec(o["position"]));
        }
        for (const Screen& screen : kScreens) {
            const float aspect = float(screen.width) / float(screen.height);
            const Mat4 vp =
                perspective(fov, aspect, 0.1f, 1000) * viewMatrix(vec((*camera)["position"]), rotation);
            for (const auto& [name, at] : hazards) {
                float x = 0, y = 0;
                if (!onScreen(vp, at, screen, x, y)) continue;
                ++checked;
                for (const std::string& control : controls) {
                    const PixelRect r = layoutRect(still.part<Button>(control).layout(), screen.width,
                                                   screen.height, kMinButtonDp);
                    EXPECT_FALSE(x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h)
                        << name << " under " << control << " at " << screen.width << "x" << screen.height
                        << ", frame " << dump["frame"];
                }
            }
        }
    }
    if (level == 9) {
        EXPECT_GT(checked, 0) << "world 1's watchers are never seen";
    }
}

namespace {

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelView, ::testing::Range(1, test::shippedLevelCount() + 1),
                         [](const auto& instance) { return "Level" + std::to_string(instance.param); });

}  // namespace
}  // namespace barrage
