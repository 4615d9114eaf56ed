#pragma once
// The still scene `barrage preview` draws: a level with nothing that moves or listens (no
// behaviours, bodies, sounds or controls), its hazards boxed in colour, the solution's path as a
// line of dots, and a camera far enough in front to see it whole.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace barrage {

struct PathPoint {
    float x = 0, y = 0;
};

struct PreviewView {
    int width = 1920, height = 640;  // the image, which the camera fills
};

// The kinds of hazard the preview marks, each in its own colour; empty when the object is none.
std::string hazardKind(const nlohmann::json& object);

nlohmann::json previewScene(const nlohmann::json& level, const std::vector<PathPoint>& path,
                            const PreviewView& view);

}  // namespace barrage
