#pragma once
// The base of every game class: a behaviour attached to a scene object, with the engine's hooks.
#include <cstdint>
#include <string_view>

#include "platform/game_object.h"
#include "platform/handle.h"
#include "platform/registry.h"
#include "platform/routine.h"

namespace barrage {

class World;

class Behaviour {
public:
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour() = default;

    // Hooks. start runs once before the first every-frame hook of an active object.
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onTriggerEnter(Handle<GameObject> other) { (void)other; }
    virtual void onContactBegin(Handle<GameObject> other) { (void)other; }
    virtual void onContactEnd(Handle<GameObject> other) { (void)other; }
    virtual void onApplicationQuit() {}

    Handle<GameObject> gameObject() const { return object_; }
    GameObject& object() const { return *object_; }
    Handle<Behaviour> handle() const { return self_; }
    const ClassInfo& classInfo() const { return *class_; }

    template <class C>
    Handle<C> getComponent() const {
        return object_->getComponent<C>();
    }

    // Runs the routine's first step now; later steps when its waits run out in game time. A
    // failed step is logged and the routine ends; the calling hook goes on either way.
    void startRoutine(Routine routine);
    // Starts one of this class's declared routines by name; a name that finds none runs nothing.
    // After a failed step (logged) it starts over from its first step.
    void startRoutine(std::string_view name);
    // Calls this class's operation of that name after `delaySeconds` of game time; a name that
    // finds no operation runs nothing. Never runs once the behaviour is gone.
    void invoke(std::string_view operation, float delaySeconds);

private:
    friend class World;
    Handle<GameObject> object_;
    Handle<Behaviour> self_;
    const ClassInfo* class_ = nullptr;
    bool started_ = false;
};

}  // namespace barrage
