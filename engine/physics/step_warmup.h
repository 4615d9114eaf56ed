#pragma once
// A load builds thousands of objects and colliders, which pushes the physics step's code and its
// working memory out of the caches: the level's first step would then cost about twice a later one.
// A world of its own, a ball and a box on a floor, takes one step at the end of such a load, so that
// cost is paid while the level loads. It shares nothing with the level's world but the collision
// configuration's pools, so the level plays as it would without it.
namespace barrage {

void warmPhysicsStep();

}  // namespace barrage
