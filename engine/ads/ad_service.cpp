/*
 * Runs at most one test advert at a time and tells registered listeners how it goes. A show
 * request either puts an advert on screen or fails; an outcome, from a caller or the input script,
 * later takes it down. Both paths only queue notifications through the host, and listeners are
 * looked up by handle when a notification is delivered. Initialisation has to succeed before a
 * show request can.
 */
#include "engine/ads/ad_service.h"

#include <algorithm>

#include "engine/log/log_system.h"
#include "platform/errors.h"

namespace barrage {

std::optional<AdOutcome> parseAdOutcome(std::string_view text) {
    if (text == "finish") return AdOutcome::Finish;
    if (text == "skip") return AdOutcome::Skip;
    if (text == "fail") return AdOutcome::Fail;
    return std::nullopt;
}

const char* adOutcomeName(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Finish: return "finish";
        case AdOutcome::Skip: return "skip";
        case AdOutcome::Fail: return "fail";
    }
    return "?";
}

bool AdService::validGameId(std::string_view id) {
    // Exactly seven ASCII digits: "1234567" passes, "123456" and "12a4567" do not.
    return id.size() == 7 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void AdService::initialize(const std::string& gameId, bool testMode) {
    // An empty identifier is what bad settings give; they were reported when they were read.
    if (!validGameId(gameId) && !gameId.empty())
        host_.adLog(LogLevel::Error, "ad service: the game identifier must be seven decimal digits, got \"" +
                                         gameId.substr(0, 16) + "\"");
    // A bad identifier also switches off a service that was already initialised.
    initialized_ = validGameId(gameId);
    gameId_ = initialized_ ? gameId : std::string();
    testMode_ = testMode;
}

void AdService::addListener(RawHandle behaviour) {
    // Handles of destroyed behaviours are dropped here and after each delivery, so the list does
    // not grow with dead entries. Registering twice leaves one entry, so a listener hears each
    // notification once.
    std::erase_if(listeners_, [this](RawHandle h) { return !host_.adListener(h); });
    if (!host_.adListener(behaviour)) return;
    if (std::find(listeners_.begin(), listeners_.end(), behaviour) == listeners_.end())
        listeners_.push_back(behaviour);
}

void AdService::show(const std::string& placementId) {
    if (!initialized_) return fail(placementId, "the ad service is not initialised");
    // The local service has only its test advert, which serves any placement identifier; outside
    // test mode it knows no placement at all.
    if (!testMode_) return fail(placementId, "no advert for this placement outside test mode");
    // The refused request leaves the running advert and its countdown untouched.
    if (onScreen_) return fail(placementId, "another advert is on screen");
    onScreen_ = AdvertOnScreen{placementId, kCountdownSeconds};
    queue({Kind::Ready, placementId});
    queue({Kind::Started, placementId});
}

void AdService::fail(const std::string& placementId, const std::string& why) {
    host_.adLog(LogLevel::Warn, "ad service: advert \"" + placementId.substr(0, 64) + "\" failed: " + why);
    // A failed request queues two notifications, the reason first and then a Failed finish
    // carrying the placement, so a listener waiting for the finish still gets one.
    queue({Kind::Error, why});
    queue({Kind::Finished, placementId, ShowResult::Failed});
}

void AdService::end(ShowResult result) {
    // Needs an advert on screen, which decide checks. The identifier is moved out first because
    // the reset destroys it.
    std::string placementId = std::move(onScreen_->placementId);
    onScreen_.reset();
    queue({Kind::Finished, std::move(placementId), result});
}

void AdService::decide(AdOutcome outcome, std::string_view from) {
    if (!onScreen_) {
        host_.adLog(LogLevel::Warn, std::string(from) + ": ad " + adOutcomeName(outcome) +
                                        ": no advert is on screen; ignored");
        return;
    }
    switch (outcome) {
        case AdOutcome::Finish: end(ShowResult::Finished); break;
        case AdOutcome::Skip: end(ShowResult::Skipped); break;
        case AdOutcome::Fail: end(ShowResult::Failed); break;
    }
}

void AdService::step(float unscaledDt, const std::vector<AdOutcome>& scripted) {
    // The countdown stops at 0 and does not end the advert: from 5, steps of 2 give 3, 1, 0. If
    // the script holds two outcomes for one frame, the first ends the advert and the second is
    // logged and ignored.
    if (onScreen_) onScreen_->secondsLeft = std::max(0.0f, onScreen_->secondsLeft - unscaledDt);
    for (AdOutcome outcome : scripted) decide(outcome, "input script");
}

void AdService::queue(Notification n) {
    // The closure owns its notification but only points at this service, which must outlive the
    // queue.
    host_.adQueue([this, n = std::move(n)] { deliver(n); });
}

void AdService::deliver(const Notification& n) {
    // Indexed by Kind, so the order here must match that enum.
    static constexpr const char* kHooks[] = {"onAdsReady", "onAdsError", "onAdsStarted", "onAdsFinished"};
    const char* hook = kHooks[static_cast<int>(n.kind)];
    // Copied: a listener may register another one while it hears this.
    const std::vector<RawHandle> listeners = listeners_;
    for (RawHandle h : listeners) {
        // Looked up afresh for each listener, since an earlier one's hook may have destroyed it.
        Behaviour* b = host_.adListener(h);
        auto* listener = dynamic_cast<AdsListener*>(b);
        if (!listener) continue;  // destroyed: it hears nothing
        host_.adGuarded(b, hook, [&] {
            try {
                switch (n.kind) {
                    case Kind::Ready: listener->onAdsReady(n.text); break;
                    case Kind::Error: listener->onAdsError(n.text); break;
                    case Kind::Started: listener->onAdsStarted(n.text); break;
                    case Kind::Finished: listener->onAdsFinished(n.text, n.result); break;
                }
            } catch (const NotImplemented& e) {
                // Sent back to the service: noted, and nothing else changes.
                ++declined_;
                host_.adLog(LogLevel::Info, std::string("ad service: a listener sent back ") + e.what());
            }
        });
    }
    std::erase_if(listeners_, [this](RawHandle h) { return !host_.adListener(h); });
}

}  // namespace barrage
