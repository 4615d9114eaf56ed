#pragma once
// The three cannons of the family. `fire` and `fire1` push along the muzzle's up axis, `Fire2`
// along its forward axis; `fire1` fires three times as often.
#include "game/hazards/cannon.h"

namespace barrage::game {

class fire : public CannonBase {
public:
    Handle<GameObject> Cannons;  // the sound template

    fire() : CannonBase(PushAxis::Up, 1.5f) {}
    static void describe(ClassBuilder<fire>& c) { describeFamily(c, "Cannons", &fire::Cannons); }

protected:
    const Handle<GameObject>& soundTemplate() const override { return Cannons; }
};

class fire1 : public CannonBase {
public:
    Handle<GameObject> Cannons;

    fire1() : CannonBase(PushAxis::Up, 0.5f) {}
    static void describe(ClassBuilder<fire1>& c) { describeFamily(c, "Cannons", &fire1::Cannons); }

protected:
    const Handle<GameObject>& soundTemplate() const override { return Cannons; }
};

class Fire2 : public CannonBase {
public:
    Handle<GameObject> Cannon2;

    Fire2() : CannonBase(PushAxis::Forward, 1.5f) {}
    static void describe(ClassBuilder<Fire2>& c) { describeFamily(c, "Cannon2", &Fire2::Cannon2); }

protected:
    const Handle<GameObject>& soundTemplate() const override { return Cannon2; }
};

}  // namespace barrage::game
