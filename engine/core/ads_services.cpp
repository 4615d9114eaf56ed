// The platform's ad service, acting on the running engine's.
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/log/log_system.h"
#include "platform/ads.h"

namespace barrage {

namespace {
// The entry points below all come through here, so a call made while no engine is current throws
// std::logic_error instead of using a null pointer.
Engine& engine() {
    Engine* e = Engine::current();
    if (!e) throw std::logic_error("no engine is running");
    return *e;
}
}  // namespace

namespace detail {
void addAdsListener(RawHandle behaviour) {
    Engine& e = engine();
    // A foreign handle is logged and dropped here without an exception, so the running engine's ad
    // service is never asked to add it.
    if (e.world().isForeign(behaviour)) {
        e.logLine(LogLevel::Error,
                  "Ads.addListener refused: the listener is another engine's; it hears nothing");
        return;
    }
    e.ads().addListener(behaviour);
}
}  // namespace detail

std::string Ads::gameIdSetting() { return engine().adsGameIdSetting(); }
void Ads::initialize(const std::string& gameId, bool testMode) {
    engine().ads().initialize(gameId, testMode);
}
void Ads::show(const std::string& placementId) { engine().ads().show(placementId); }

}  // namespace barrage
