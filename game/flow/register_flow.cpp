#include "platform/registry.h"

namespace barrage {

// Level flow and saved progress.
void registerFlowClasses(Registry& registry) { (void)registry; }

}  // namespace barrage
