// Every hazard that fires does so from where the camera shows it: every muzzle and launch point is
// in view once the player stands a few steps before it, and a muzzle that follows the player, which
// fires from the start wherever the player is, is as the level starts either in view or ahead of
// it (the way the player looks and goes), never behind it, above or below. Landscape screens: the
// view's height is fixed, so the narrowest of them (4:3) shows the least, and what it shows every
// wider one shows too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/render_math.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

using nlohmann::json;

// Where a player stands to look at a hazard ahead before meeting it: about half a jump.
constexpr float kLookAhead = 6;
constexpr float kNarrowestAspect = 4.0f / 3.0f;
// Inside the picture, clear of its very edge (a share of the half-width and half-height).
constexpr float kInside = 0.95f;

struct Firing {
    std::string what;  // for messages: the object's path and its class
    std::string path;  // the object the shot leaves from
    bool aimed = false;
    std::optional<float> meetX;  // a trap's plate, where the player sets it off; else the muzzle's x
};

struct Block {
    float x0, x1, top;
};

// Objects of a scene file by id, with their paths as the world names them.
void indexIds(const json& list, const std::string& parent, std::map<std::string, std::string>& paths,
              std::map<std::string, const json*>& byId) {
    for (const json& o : list) {
        const std::string path =
            parent.empty() ? o.at("name").get<std::string>() : parent + "/" + o.at("name").get<std::string>();
        if (o.contains("id")) {
            paths[o["id"]] = path;
            byId[o["id"]] = &o;
        }
        if (o.contains("children")) indexIds(o["children"], path, paths, byId);
    }
}

bool hasClass(const json& o, const char* type) {
    if (!o.contains("behaviours")) return false;
    return std::any_of(o["behaviours"].begin(), o["behaviours"].end(),
                       [&](const json& b) { return b.value("type", "") == type; });
}

// The cannons' muzzles and the launcher traps' launch points of a level, with where each is met.
std::vector<Firing> firingIn(const json& scene) {
    std::map<std::string, std::string> paths;
    std::map<std::string, const json*> byId;
    indexIds(scene.at("objects"), "", paths, byId);
    std::vector<Firing> out;
    const auto visit = [&](const auto& self, const json& list, const std::string& parent) -> void {
        for (const json& o : list) {
            const std::string path = parent.empty() ? o.at("name").get<std::string>()
                                                    : parent + "/" + o.at("name").get<std::string>();
            for (const json& b : o.value("behaviours", json::array())) {
                const std::string type = b.value("type", "");
                const char* from =
                    type == "hhhhh"
                        ? "trs"
                        : (type == "fire" || type == "fire1" || type == "Fire2" ? "where" : nullptr);
                if (!from || !b.contains(from)) continue;
                // Pads fire for the player, not at it.
                if (type == "hhhhh" && b.value("fireH", "") == "$Help shell") continue;
                const std::string id = b[from].get<std::string>().substr(1);
                const json& point = *byId.at(id);
                Firing f{path + " (" + type + ")", paths.at(id),
                         hasClass(point, "Cannontreger") || hasClass(point, "Look"), std::nullopt};
                if (type == "hhhhh") f.meetX = o.at("position")[0].get<float>();
                out.push_back(f);
            }
            if (o.contains("children")) self(self, o["children"], path);
        }
    };
    visit(visit, scene.at("objects"), "");
    return out;
}

std::vector<Block> walkable(const json& scene) {
    std::vector<Block> out;
    for (const json& o : scene.at("objects")) {
        const std::string tag = o.value("tag", "");
        if (tag != "Ground" && tag != "Ground2") continue;
        const float x = o["position"][0], y = o["position"][1], w = o["scale"][0], h = o["scale"][1];
        out.push_back({x - w / 2, x + w / 2, y + h / 2});
    }
    return out;
}

float floorAt(const std::vector<Block>& blocks, float x, float otherwise) {
    for (const Block& b : blocks)
        if (x >= b.x0 && x <= b.x1) return b.top;
    return otherwise;
}

// Whether `p` is in the picture of a camera at `position`, and where it lands (-1..1 across and
// up; a point behind the camera counts as far left).
bool inView(Vec3 position, Quat rotation, float fov, Vec3 p, float& across, float& up) {
    const Mat4 view = viewMatrix(position, rotation);
    const Mat4 projection = perspective(fov, kNarrowestAspect, 0.1f, 1000);
    const Vec3 eye = view.transformPoint(p);
    if (eye.z >= -0.1f) {
        across = -1e6f;
        return false;
    }
    across = projection.at(0, 0) * eye.x / -eye.z;
    up = projection.at(1, 1) * eye.y / -eye.z;
    return std::fabs(across) <= kInside && std::fabs(up) <= kInside;
}

TEST(HazardView, EveryMuzzleAndLaunchPointIsInViewWhereThePlayerMeetsIt) {
    std::vector<std::string> unseen;
    int checked = 0;
    for (int level = 1; level <= test::shippedLevelCount(); ++level) {
        const json scene = json::parse(test::readFile(test::shippedLevelFile(level, "json")));
        const std::vector<Firing> firing = firingIn(scene);
        if (firing.empty()) continue;
        test::TestEngine t;
        t.loadShipped(level);
        t.frames(5);  // the start hooks have run: the camera holds its offset from the player
        const GameObject& camera = t.object("Main Camera");
        const Vec3 player = t.object("Player").position();
        const std::vector<Block> blocks = walkable(scene);
        const float startFloor = floorAt(blocks, player.x, 0);
        const float fov = camera.getComponent<Camera>()->fieldOfViewDegrees();
        for (const Firing& f : firing) {
            const Vec3 from = t.object(f.path).position();
            const auto cameraAt = [&](float standX) {
                return camera.position() +
                       Vec3{standX - player.x, floorAt(blocks, standX, startFloor) - startFloor, 0};
            };
            const float before = std::max(player.x, f.meetX.value_or(from.x) - kLookAhead);
            float across = 0, up = 0;
            ++checked;
            std::ostringstream line;
            line << "level " << level << ": " << f.what << " at (" << from.x << ", " << from.y << ", "
                 << from.z << ")";
            if (!inView(cameraAt(before), camera.rotation(), fov, from, across, up))
                line << " is out of view from a few steps before it (at " << across << ", " << up
                     << " of the picture)";
            else if (f.aimed && !inView(cameraAt(player.x), camera.rotation(), fov, from, across, up) &&
                     (across < kInside || std::fabs(up) > kInside))
                line << " fires from behind the view at the start (at " << across << ", " << up
                     << " of the picture)";
            else
                continue;
            unseen.push_back(line.str());
        }
    }
    EXPECT_GT(checked, 0) << "no hazard that fires found in the shipped levels";
    std::string all;
    for (const std::string& line : unseen) all += line + "\n";
    EXPECT_TRUE(unseen.empty()) << all;
}

}  // namespace
}  // namespace barrage
