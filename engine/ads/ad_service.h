#pragma once
// A local ad service of our own, standing in for an advert network in test mode. One advert is
// on screen at a time; how it ends is decided by the player (the window's advert: Skip, or Close
// once its countdown has run out) or by the input script (`ad finish|skip|fail`). Notifications
// go out in the frame's ad step, through the hook boundary, to listeners that still exist.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads.h"
#include "platform/handle.h"

namespace barrage {

class Behaviour;
enum class LogLevel;

// What the ad service needs of the engine it runs in: its listeners, the frame's notification
// step, the hook boundary and the log. The service sees the engine only through this.
class AdHost {
public:
    virtual ~AdHost() = default;
    // The listener's behaviour, or null once it is destroyed.
    virtual Behaviour* adListener(RawHandle behaviour) const = 0;
    virtual void adQueue(std::function<void()> notification) = 0;
    virtual void adGuarded(Behaviour* listener, std::string_view hook, const std::function<void()>& fn) = 0;
    virtual void adLog(LogLevel level, std::string_view text) = 0;
};

enum class AdOutcome : std::uint8_t { Finish, Skip, Fail };
// "finish", "skip", "fail" as input scripts write them.
std::optional<AdOutcome> parseAdOutcome(std::string_view text);
const char* adOutcomeName(AdOutcome outcome);

struct AdvertOnScreen {
    std::string placementId;
    float secondsLeft = 0;  // of the countdown; Close works at 0
};

class AdService {
public:
    // How long a test advert runs before it may be closed, in real seconds.
    static constexpr float kCountdownSeconds = 5;

    explicit AdService(AdHost& host) : host_(host) {}

    void initialize(const std::string& gameId, bool testMode);
    void addListener(RawHandle behaviour);
    void show(const std::string& placementId);

    // The outcome of the advert on screen; with none on screen it is logged and ignored.
    // `from` names who decided, for that message.
    void decide(AdOutcome outcome, std::string_view from);
    // The frame's ad step, before the engine sends out the queued notifications: the countdown
    // runs on in unscaled time (a frozen level does not stop an advert) and the input script's
    // outcomes for this frame are taken.
    void step(float unscaledDt, const std::vector<AdOutcome>& scripted);

    bool initialized() const { return initialized_; }
    bool testMode() const { return testMode_; }
    const std::optional<AdvertOnScreen>& onScreen() const { return onScreen_; }
    // Notifications listeners did not take (the not-implemented errors they sent back).
    std::uint64_t declined() const { return declined_; }

    static bool validGameId(std::string_view id);

private:
    enum class Kind : std::uint8_t { Ready, Error, Started, Finished };
    struct Notification {
        Kind kind = Kind::Ready;
        std::string text;  // placement identifier, or the error message
        ShowResult result = ShowResult::Failed;
    };
    void queue(Notification n);
    void deliver(const Notification& n);
    void fail(const std::string& placementId, const std::string& why);
    void end(ShowResult result);

    AdHost& host_;
    bool initialized_ = false;
    bool testMode_ = false;
    std::string gameId_;
    std::vector<RawHandle> listeners_;
    std::optional<AdvertOnScreen> onScreen_;
    std::uint64_t declined_ = 0;
};

}  // namespace barrage
