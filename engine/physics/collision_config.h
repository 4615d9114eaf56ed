#pragma once
// The collision configuration every physics world of the process shares. Building one costs more
// than a small scene's whole load (its pools are laid out up front), and the engine builds a world
// for every scene it starts, so it is built once, on first use, and lives as long as the process.
class btDefaultCollisionConfiguration;

namespace barrage {

// Room in the shared pools: contact manifolds and collision algorithms, each. A level has a few
// dozen touching pairs; a crowded moment (a barrage of shots on the ground) goes past it, and then
// Bullet takes what it needs from the heap instead.
inline constexpr int kCollisionPoolSize = 256;

// Physics runs on one thread: the worlds that share the pools never step at the same time.
btDefaultCollisionConfiguration& sharedCollisionConfiguration();

}  // namespace barrage
