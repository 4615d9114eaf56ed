/*
 * Adds the pause menu, the cannon sound, the volume control and the adverts to the registry, last
 * of the groups registerGameClasses calls.
 */
#include "game/overlays/ads_manager.h"
#include "game/overlays/ar.h"
#include "game/overlays/menu.h"
#include "game/overlays/sonud_manger.h"
#include "platform/registry.h"

namespace barrage::game {

// Overlays, audio and ads.
void registerOverlayClasses(Registry& registry) {
    registry.add<Menu>("Menu");
    registry.add<SonudManger>("SonudManger");
    registry.add<ar>("ar");
    registry.add<AdsManager>("AdsManager");
}

}  // namespace barrage::game
