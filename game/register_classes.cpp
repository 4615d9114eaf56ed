/*
 * Fills one registry through four group functions in turn.
 */
#include "game/register_classes.h"

namespace barrage::game {

// Declared by hand here, so a changed signature shows up only when linking.
void registerFlowClasses(Registry& registry);
void registerPlayerClasses(Registry& registry);
void registerHazardClasses(Registry& registry);
void registerOverlayClasses(Registry& registry);

void registerGameClasses(Registry& registry) {
    registerFlowClasses(registry);
    registerPlayerClasses(registry);
    registerHazardClasses(registry);
    registerOverlayClasses(registry);
}

}  // namespace barrage::game
