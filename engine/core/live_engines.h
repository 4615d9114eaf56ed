#pragma once
// Every engine alive, by the serial its handles carry, and which one is current. One thread runs
// engines, as one thread runs the game.
#include <array>
#include <cstdint>

namespace barrage {

class Engine;

namespace detail {
struct EngineSlot {
    std::uint32_t serial = 0;
    Engine* engine = nullptr;
};
// A serial is taken only while its slot is free, so a handle of a gone engine never finds a later one.
inline constexpr std::uint32_t kEngineSlots = 256;
extern std::array<EngineSlot, kEngineSlots> engineSlots;
}  // namespace detail

// An engine's place among the live ones for as long as it lives: its serial, unique in the
// process, and its turn as the current engine between frames.
class LiveEngine {
public:
    explicit LiveEngine(Engine& engine);
    ~LiveEngine();
    LiveEngine(const LiveEngine&) = delete;
    LiveEngine& operator=(const LiveEngine&) = delete;

    std::uint32_t serial() const { return serial_; }

private:
    Engine& engine_;
    std::uint32_t serial_;
};

// While it lives, its engine is current: a frame, a start or a spawn of that engine is running.
// Scopes nest, and the outer engine is current again when an inner scope ends.
class CurrentEngineScope {
public:
    explicit CurrentEngineScope(Engine& engine);
    ~CurrentEngineScope();
    CurrentEngineScope(const CurrentEngineScope&) = delete;
    CurrentEngineScope& operator=(const CurrentEngineScope&) = delete;

private:
    Engine* outer_;
};

// The live engine with this serial, or null.
inline Engine* engineOfSerial(std::uint32_t serial) {
    const detail::EngineSlot& s = detail::engineSlots[serial % detail::kEngineSlots];
    return s.serial == serial ? s.engine : nullptr;
}

// The engine whose frame, start or spawn is running; between them the most recently constructed
// engine still alive (tests and tools call services between frames); null when none lives.
Engine* currentEngine();

}  // namespace barrage
