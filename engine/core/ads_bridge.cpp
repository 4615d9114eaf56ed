// The engine as the ad service's host: listeners are behaviours of the world, notifications go out
// in the frame's service step through the hook boundary.
#include "engine/core/engine.h"

namespace barrage {

Behaviour* Engine::adListener(RawHandle behaviour) const { return world_.behaviour(behaviour); }
void Engine::adQueue(std::function<void()> notification) { queueNotification(std::move(notification)); }
void Engine::adGuarded(Behaviour* listener, std::string_view hook, const std::function<void()>& fn) {
    guarded(listener, hook, fn);
}
void Engine::adLog(LogLevel level, std::string_view text) { logLine(level, text); }

}  // namespace barrage
