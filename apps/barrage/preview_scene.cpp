/*
 * Builds the JSON of a picture from the JSON of a level. One pass over the objects copies each
 * without what makes it act, has hazardKind classify it, makes the markers and gathers the bounds
 * x0, x1 and top. The path's dots can raise top further, and the camera's distance is then worked
 * out from the bounds. The names hazardKind returns are the keys of looks(), so a new kind needs
 * an entry in both.
 */
#include "apps/barrage/preview_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace barrage {

namespace {

using nlohmann::json;

struct Look {
    const char* words;
    float r, g, b;
};

// Each kind's colour, and how the legend names it.
const std::map<std::string, Look>& looks() {
    static const std::map<std::string, Look> table{
        {"cannon", {"cannon (red)", 1, 0.12f, 0.1f}},
        {"aiming cannon", {"aiming cannon (pink)", 1, 0.2f, 0.75f}},
        {"tank", {"tank (orange)", 1, 0.6f, 0.05f}},
        {"trap", {"trap plate (purple)", 0.7f, 0.25f, 1}},
        {"launcher", {"trap's launcher (violet)", 0.5f, 0.3f, 0.9f}},
        {"helicopter", {"helicopter (blue)", 0.2f, 0.6f, 1}},
        {"lava", {"lava (amber)", 1, 0.75f, 0.1f}},
        {"spikes", {"spikes (crimson)", 0.9f, 0, 0.25f}},
    };
    return table;
}

// With a field given, one and the same behaviour must have both the type and that value; value
// must not be null then. A behaviour without the field is read as having an empty one.
bool hasBehaviour(const json& o, const std::string& type, const char* field = nullptr,
                  const char* value = nullptr) {
    if (!o.contains("behaviours")) return false;
    for (const json& b : o["behaviours"])
        if (b.value("type", "") == type && (!field || b.value(field, "") == value)) return true;
    return false;
}

bool hasUi(const json& o) {
    // One control anywhere below is enough, and previewScene then leaves out the whole object.
    if (o.contains("ui")) return true;
    if (o.contains("children"))
        for (const json& c : o["children"])
            if (hasUi(c)) return true;
    return false;
}

// Nothing that acts, falls, sounds or is hit: the level as it stands before its first frame.
void still(json& o) {
    // Shape, position, scale and colour stay, so the object is still drawn where it was.
    for (const char* key : {"behaviours", "body", "audio", "collider", "animation"}) o.erase(key);
    if (o.contains("children"))
        for (json& c : o["children"]) still(c);
}

// Missing numbers take the fill: a position of [4, 1] with fill 0 gives 4, 1, 0. The callers use 0
// for positions and 1 for scales.
std::array<float, 3> vec(const json& o, const char* key, float fill) {
    std::array<float, 3> v{fill, fill, fill};
    if (o.contains(key))
        for (std::size_t i = 0; i < 3 && i < o[key].size(); ++i) v[i] = o[key][i].get<float>();
    return v;
}

json box(const std::string& name, std::array<float, 3> at, std::array<float, 3> size, const Look& look,
         float alpha, const char* shape = "box") {
    return {{"name", name},
            {"position", at},
            {"scale", size},
            {"shape", shape},
            {"color", {look.r, look.g, look.b, alpha}}};
}

json label(const std::string& name, float y, float size, const std::string& text) {
    return {{"name", name},
            {"ui",
             {{"type", "label"},
              {"anchor", {0.5, 0}},
              {"offset", {0, y}},
              {"size", {1800, size + 10}},
              {"fontSize", size},
              {"text", text},
              {"color", {1, 1, 1}}}}};
}

}  // namespace

// The order of the tests decides, as an object can meet several: one with a fire behaviour and the
// tag Enemy is a cannon, not spikes. Spikes come last because an Enemy with a shape is the
// broadest test.
std::string hazardKind(const json& o) {
    if (hasBehaviour(o, "fire") || hasBehaviour(o, "fire1") || hasBehaviour(o, "Fire2")) {
        if (o.contains("children"))
            for (const json& c : o["children"])
                if (hasBehaviour(c, "Cannontreger") || hasBehaviour(c, "Look")) return "aiming cannon";
        return "cannon";
    }
    if (hasBehaviour(o, "Tank")) return "tank";
    // The behaviour is not enough by itself: its fireH has to name $Dart.
    if (hasBehaviour(o, "hhhhh", "fireH", "$Dart")) return "trap";
    if (o.contains("children"))
        for (const json& c : o["children"])
            if (c.value("name", "") == "Launcher") return "launcher";
    if (hasBehaviour(o, "Helocpter") && o.value("tag", "") == "Enemy") return "helicopter";
    if (o.value("tag", "") == "boom") return "lava";
    if (o.value("tag", "") == "Enemy" && o.contains("shape")) return "spikes";
    return "";
}

json previewScene(const json& level, const std::vector<PathPoint>& path, const PreviewView& view) {
    json scene = {{"format", 1}, {"name", level.value("name", "level")}, {"objects", json::array()}};
    if (level.contains("sky")) scene["sky"] = level["sky"];
    // The bounds start inside out, so the first object counted sets both; x0 stays above x1 when
    // none is.
    float x0 = 1e9f, x1 = -1e9f, top = 6;
    std::vector<json> markers;
    std::set<std::string> kinds;
    int marked = 0;
    for (const json& source : level.value("objects", json::array())) {
        const std::string name = source.value("name", "");
        // The level's camera is left out because a new one of the same name is added below.
        if (name == "Main Camera" || hasUi(source)) continue;
        // Has to be asked of the source: still() removes the behaviours the answer depends on.
        const std::string kind = hazardKind(source);
        json o = source;
        still(o);
        const auto at = vec(o, "position", 0), size = vec(o, "scale", 1);
        const bool inLane = std::fabs(at[2]) < 3;
        // Only shapes near the lane that are no hazard and are narrower than 400 set the width, so
        // distant scenery or a huge backdrop does not push the camera away.
        if (o.contains("shape") && inLane && kind.empty() && size[0] < 400) {
            x0 = std::min(x0, at[0] - size[0] / 2), x1 = std::max(x1, at[0] + size[0] / 2);
            // The side walls count for the width but not for the height.
            if (name != "Left wall" && name != "Right wall") top = std::max(top, at[1] + size[1] / 2);
        }
        scene["objects"].push_back(std::move(o));
        if (kind.empty()) continue;
        kinds.insert(kind);
        const Look& look = looks().at(kind);
        const std::string mark = "Hazard " + std::to_string(++marked);
        std::array<float, 3> where = at, extent{2.4f, 2.4f, 2.4f};
        if (kind == "tank") extent = {size[0] * 1.6f, size[1] * 2, size[2] * 1.6f};
        // The box stands on the plate's lower edge: for a plate at height 1 and 2 tall the edge is
        // at 0, the centre at 0.4, and the box reaches from 0 to 0.8.
        if (kind == "trap") where[1] = at[1] - size[1] / 2 + 0.4f, extent = {size[0], 0.8f, 2.6f};
        // Centred on the upper surface, so the box shows half above it and half below.
        if (kind == "lava" || kind == "spikes") {
            where[1] = at[1] + size[1] / 2, extent = {size[0], 0.5f, 4.4f};
        }
        if (kind == "helicopter") extent = {6.4f, 2, 4.4f};
        markers.push_back(box(mark, where, extent, look, 0.4f));
        // A dot above each hazard, so the smallest still shows in a picture of the whole level.
        markers.push_back(box(mark + " beacon",
                              {where[0], where[1] + extent[1] / 2 + 0.9f, std::min(where[2], 0.f)},
                              {0.7f, 0.7f, 0.7f}, look, 1, "sphere"));
        // The dot is centred 0.9 above the box and reaches 0.35 further, 1.25 in all, so 1.5 keeps
        // it inside the picture.
        top = std::max(top, where[1] + extent[1] / 2 + 1.5f);
    }
    if (x0 > x1) x0 = -20, x1 = 20;
    const Look pathLook{"", 1, 0.95f, 0.2f};
    int dot = 0;
    for (const PathPoint& p : path) {
        // The camera stands at negative z, so -0.6 brings the dots in front of the middle of the
        // lane.
        markers.push_back(box("Path " + std::to_string(++dot), {p.x, p.y, -0.6f}, {0.3f, 0.3f, 0.3f},
                              pathLook, 1, "sphere"));
        top = std::max(top, p.y + 1);
    }
    for (json& m : markers) scene["objects"].push_back(std::move(m));

    // From in front and a little above (so the tops of the blocks show), far enough back for the
    // whole width and from under the floor to the highest thing drawn.
    const float bottom = -4, fov = 40;
    const float tanHalf = std::tan(fov / 2 * 3.14159265f / 180);
    const float aspect = float(view.width) / float(std::max(1, view.height));
    // Whatever reaches above 40 is cut off, so one very high object cannot shrink the rest.
    top = std::min(top + 1, 40.f);
    const float spanX = x1 - x0 + 2, spanY = top - bottom + 3;  // room for the labels above
    // The greater of the two distances shows both spans. For x from 0 to 100 and top 7 after its
    // margin, the spans are 102 and 14; at aspect 3 the width needs about 46.7 and the height
    // 19.2, so 46.7 is taken.
    const float distance = std::max(spanX / 2 / (tanHalf * aspect), spanY / 2 / tanHalf);
    const float tilt = 8;
    // Raising the camera by this much makes up for the tilt: its axis still meets the middle of
    // the picture at z 0. At distance 46.7 the rise is about 6.6.
    const float rise = distance * std::tan(tilt * 3.14159265f / 180);
    scene["objects"].push_back({{"name", "Main Camera"},
                                {"position", {(x0 + x1) / 2, (top + bottom) / 2 + 1 + rise, -distance}},
                                {"rotation", {tilt, 0, 0}},
                                {"camera", {{"fov", fov}}}});

    std::string legend = "yellow dots: the solution's path";
    if (path.empty()) legend = "no solution to draw";
    if (!kinds.empty()) {
        legend += "; hazards:";
        // The set gives each kind once, in alphabetical order; the comma after the last is taken
        // off below.
        for (const std::string& k : kinds) legend += std::string(" ") + looks().at(k).words + ",";
        legend.pop_back();
    }
    scene["objects"].push_back(
        {{"name", "Canvas"},
         {"children",
          {label("Title", 30, 30, scene["name"].get<std::string>()), label("Legend", 70, 20, legend)}}});
    return scene;
}

}  // namespace barrage
