#pragma once
// Internal to the scene module: limits and the text side of the scene list.
#include <cstddef>
#include <string>

#include "engine/scene/scene_loader.h"

namespace barrage::scene_internal {

// Scene files are trusted game data, but a broken one must never take the game down.
constexpr std::size_t kMaxFileBytes = 16u << 20;
constexpr int kMaxNesting = 64;
constexpr std::size_t kMaxObjects = 100000;
constexpr std::size_t kMaxStringBytes = 64u << 10;
constexpr double kMaxSceneNumber = 1e6;
constexpr const char* kMaxSceneNumberText = "a number from -1000000 to 1000000";

// Parses and checks a scene list's text; `out.scenes` gets the listed paths. Whether the listed
// files exist is for the caller, who knows the folder.
bool loadSceneListText(const std::string& text, const std::string& displayName, SceneListDef& out,
                       LoadErrors& errors);

}  // namespace barrage::scene_internal
