#pragma once
// The ad service: shows rewarded adverts and reports how each one ended. The game initialises it,
// registers listeners and asks for a placement; everything else arrives later as notifications,
// from the frame loop, one at a time.
#include <concepts>
#include <cstdint>
#include <string>

#include "platform/behaviour.h"
#include "platform/handle.h"

namespace barrage {

// The service's show result; the values are part of its interface.
enum class ShowResult : std::int32_t { Failed = 0, Skipped = 1, Finished = 2 };

// What a listener hears, in the service's order. A notification the listener does not take may
// throw NotImplemented: the error goes back to the service, which logs it and goes on.
class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void onAdsReady(const std::string& placementId) = 0;
    virtual void onAdsError(const std::string& message) = 0;
    virtual void onAdsStarted(const std::string& placementId) = 0;
    virtual void onAdsFinished(const std::string& placementId, ShowResult showResult) = 0;
};

namespace detail {
void addAdsListener(RawHandle behaviour);
}

struct Ads {
    // The game identifier of the settings (seven decimal digits); empty when the settings are bad.
    static std::string gameIdSetting();
    // Again and again is fine: the latest identifier and mode hold. An identifier that is not
    // seven decimal digits leaves the service uninitialised, so every advert fails.
    static void initialize(const std::string& gameId, bool testMode);
    // Held as a handle: a listener whose behaviour is destroyed never hears anything again.
    // Registering the same behaviour twice keeps one registration.
    template <class T>
    requires std::derived_from<T, Behaviour> && std::derived_from<T, AdsListener>
    static void addListener(Handle<T> listener) { detail::addAdsListener(listener.raw()); }
    // The outcome arrives through the notifications, never here.
    static void show(const std::string& placementId);
};

}  // namespace barrage
