/*
 * Adds the hazard behaviour classes to the caller's registry, pairing each type with its name as
 * text.
 */
#include "game/hazards/aiming.h"
#include "game/hazards/beem.h"
#include "game/hazards/clean_up.h"
#include "game/hazards/fire.h"
#include "game/hazards/helocpter.h"
#include "game/hazards/help_p.h"
#include "game/hazards/launcher_trap.h"
#include "game/hazards/tank.h"
#include "platform/registry.h"

namespace barrage::game {

// Cannons, aiming, the tank, the helicopter, traps and clean-up, idle behaviours.
void registerHazardClasses(Registry& registry) {
    // Type and text are written separately, so renaming a class leaves its text unchanged; case
    // counts, as in fire and Fire2.
    registry.add<fire>("fire");
    registry.add<fire1>("fire1");
    registry.add<Fire2>("Fire2");
    registry.add<Cannontreger>("Cannontreger");
    registry.add<Look>("Look");
    registry.add<Tank>("Tank");
    registry.add<Helocpter>("Helocpter");
    // The launcher trap, declared in launcher_trap.h.
    registry.add<hhhhh>("hhhhh");
    registry.add<Destroy>("Destroy");
    registry.add<Destroyball>("Destroyball");
    registry.add<HelpP>("HelpP");
    registry.add<beem>("beem");
}

}  // namespace barrage::game
