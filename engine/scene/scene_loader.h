#pragma once
// Reads scene files and the scene list into definitions, checked against the behaviour registry.
// A broken file never crashes: every fault becomes one error naming file, JSON path and what
// was expected, e.g. `level03.json: /objects/4/behaviours/0/wait: expected a number, got "fast"`.
#include <string>
#include <vector>

#include "engine/scene/scene_def.h"
#include "platform/registry.h"

namespace barrage {

struct LoadErrors {
    std::vector<std::string> lines;
    std::vector<std::string> warnings;  // `barrage check` only: content that runs, but badly
    bool empty() const { return lines.empty(); }
};

// Parses and checks one scene file. `displayName` is how the file is named in messages.
// Returns false (with at least one error) when the file is not a valid scene.
bool loadSceneFile(const std::string& path, const std::string& displayName, const Registry& registry,
                   SceneDef& out, LoadErrors& errors);
bool loadSceneText(const std::string& text, const std::string& displayName, const Registry& registry,
                   SceneDef& out, LoadErrors& errors);

// Reads `<assets>/scenes/scenes.json`.
bool loadSceneList(const std::string& assetsFolder, SceneListDef& out, LoadErrors& errors);

// `<assets>/settings.json`: what the game is configured with rather than what a scene holds.
struct GameSettings {
    std::string adsGameId;  // the ad service's game identifier: seven decimal digits
};
bool loadSettingsText(const std::string& text, const std::string& displayName, GameSettings& out,
                      LoadErrors& errors);
bool loadSettings(const std::string& assetsFolder, GameSettings& out, LoadErrors& errors);

// `barrage check`: each path is a scene file, a scene list, or an assets folder (every scene of
// its list, and its settings). Appends one line per error; returns true when everything is valid.
bool checkScenes(const std::vector<std::string>& paths, const Registry& registry, LoadErrors& errors);

}  // namespace barrage
