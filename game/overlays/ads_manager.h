#pragma once
// Rewarded adverts: initialises the ad service and listens to it from every start; an advert
// watched to the end adds two to the bonus counter and removes this behaviour's object.
#include <string>

#include "platform/platform.h"

namespace barrage::game {

class AdsManager : public Behaviour, public AdsListener {
public:
    static void describe(ClassBuilder<AdsManager>& c);

    void start() override;

    // Bound to a button by the scene data, which supplies the placement identifier.
    void showad(std::string p);

    void onAdsReady(const std::string& placementId) override;
    void onAdsError(const std::string& message) override;
    void onAdsStarted(const std::string& placementId) override;
    void onAdsFinished(const std::string& placementId, ShowResult showResult) override;
};

}  // namespace barrage::game
