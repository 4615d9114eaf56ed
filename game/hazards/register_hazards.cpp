#include "game/hazards/beem.h"
#include "game/hazards/help_p.h"
#include "game/hazards/helocpter.h"
#include "game/hazards/tank.h"
#include "platform/registry.h"

namespace barrage::game {

// Cannons, aiming, the tank, the helicopter, traps and clean-up, idle behaviours.
void registerHazardClasses(Registry& registry) {
    registry.add<Tank>("Tank");
    registry.add<Helocpter>("Helocpter");
    registry.add<HelpP>("HelpP");
    registry.add<beem>("beem");
}

}  // namespace barrage::game
