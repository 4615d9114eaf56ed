#include "engine/core/live_engines.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace barrage {

namespace detail {
std::array<EngineSlot, kEngineSlots> engineSlots{};
}  // namespace detail

namespace {
// In construction order: an engine leaves the list wherever it stands, so destroying engines out
// of order never leaves a dangling current one.
std::vector<Engine*>& liveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}

Engine* running = nullptr;

std::uint32_t claimSerial(Engine& engine) {
    static std::uint32_t last = 0;
    for (std::uint32_t tries = 0; tries < detail::kEngineSlots; ++tries) {
        if (++last == 0) last = 1;  // 0 is the serial of none
        detail::EngineSlot& s = detail::engineSlots[last % detail::kEngineSlots];
        if (!s.engine) {
            s = {last, &engine};
            return last;
        }
    }
    throw std::length_error("more engines alive at once than the " + std::to_string(detail::kEngineSlots) +
                            " a process may hold");
}
}  // namespace

LiveEngine::LiveEngine(Engine& engine) : engine_(engine), serial_(claimSerial(engine)) {
    liveEngines().push_back(&engine);
}

LiveEngine::~LiveEngine() {
    detail::engineSlots[serial_ % detail::kEngineSlots] = {};
    std::erase(liveEngines(), &engine_);
    if (running == &engine_) running = nullptr;
}

CurrentEngineScope::CurrentEngineScope(Engine& engine) : outer_(std::exchange(running, &engine)) {}

CurrentEngineScope::~CurrentEngineScope() { running = outer_; }

Engine* currentEngine() {
    if (running) return running;
    return liveEngines().empty() ? nullptr : liveEngines().back();
}

}  // namespace barrage
