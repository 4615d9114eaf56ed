#include "game/overlays/ads_manager.h"

#include "game/common/saturating.h"
#include "game/player/movement.h"

namespace barrage::game {

void AdsManager::describe(ClassBuilder<AdsManager>& c) { c.operation("showad", &AdsManager::showad); }

void AdsManager::start() {
    // Every start initialises again, with no test of an earlier one.
    Ads::initialize(Ads::gameIdSetting(), true);
    Ads::addListener(handle().as<AdsManager>());
}

void AdsManager::showad(std::string p) { Ads::show(p); }

void AdsManager::onAdsReady(const std::string&) { throw NotImplemented("AdsManager.onAdsReady"); }
void AdsManager::onAdsError(const std::string&) { throw NotImplemented("AdsManager.onAdsError"); }
void AdsManager::onAdsStarted(const std::string&) { throw NotImplemented("AdsManager.onAdsStarted"); }

void AdsManager::onAdsFinished(const std::string&, ShowResult showResult) {
    // Any placement rewards; a failed or skipped advert gives nothing and the object stays.
    if (showResult != ShowResult::Finished) return;
    Movement::add = saturatingAdd(Movement::add, 2);
    Objects::destroy(gameObject());
}

}  // namespace barrage::game
