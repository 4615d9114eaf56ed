#pragma once
// Shows or hides one shared object by one shared flag, every frame. Both are class-wide; the
// level's `Hints` behaviour assigns them.
#include "platform/platform.h"

namespace barrage::game {

class Lea : public Behaviour {
public:
    static inline Handle<GameObject> text2;
    static inline bool dis = false;    // true hides text2
    static inline Handle<Label> text;  // never read or written

    static void describe(ClassBuilder<Lea>& c);

    void update() override;
};

}  // namespace barrage::game
