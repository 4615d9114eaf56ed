#pragma once
// The cannon family: `fire`, `fire1` and `Fire2` share this one implementation and differ only in
// the push axis, the name of the sound template field and the default period.
#include "platform/platform.h"

namespace barrage::game {

class CannonBase : public Behaviour {
public:
    Handle<RigidBody> Fire;    // the projectile template
    Handle<GameObject> where;  // the muzzle

    void start() override;

protected:
    enum class PushAxis : bool { Up, Forward };
    CannonBase(PushAxis axis, float waitDefault) : wait(waitDefault), axis_(axis) {}

    // The fields of the family in their order; `soundName` names the sound template field.
    template <class T>
    static void describeFamily(ClassBuilder<T>& c, std::string soundName, Handle<GameObject> T::*sound) {
        c.field("Fire", &CannonBase::Fire);
        c.field("where", &CannonBase::where);
        c.field("power", &CannonBase::power);
        c.field("wait", &CannonBase::wait);
        c.field(std::move(soundName), sound);
        c.routine("Cannon", &CannonBase::Cannon);
        c.repeats("Fire", "wait");
    }

    // The field that holds this class's sound template.
    virtual const Handle<GameObject>& soundTemplate() const = 0;

private:
    // Read at every use, never copied: the scene (or another behaviour) may change them.
    float power = 350;
    float wait;
    PushAxis axis_;

    Routine Cannon();
    void Sound(Vec3 Var);
};

}  // namespace barrage::game
