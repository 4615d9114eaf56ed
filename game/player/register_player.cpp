#include "platform/registry.h"

namespace barrage {

// The player body and its camera.
void registerPlayerClasses(Registry& registry) { (void)registry; }

}  // namespace barrage
