#include <iostream>

#include "apps/barrage/session.h"
#include "engine/log/one_line.h"
#include "engine/scene/scene_loader.h"
#include "game/register_classes.h"

namespace barrage {

int runCheck(const Options& o) {
    Registry registry;
    game::registerGameClasses(registry);
    std::vector<std::string> paths = o.checkPaths;
    if (paths.empty()) paths.push_back(o.assets.empty() ? defaultAssetsDir() : o.assets);
    LoadErrors errors;
    bool ok = checkScenes(paths, registry, errors);
    for (const std::string& line : errors.lines) std::cerr << oneLine(line) << '\n';
    for (const std::string& line : errors.warnings) std::cerr << "warning: " << oneLine(line) << '\n';
    if (ok) std::cout << "all scenes are valid\n";
    return ok ? 0 : 1;
}

}  // namespace barrage
