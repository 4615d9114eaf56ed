#pragma once
// Logs a pair of lines on every trigger entry; at start it runs, once, a routine that only waits.
#include "platform/platform.h"

namespace barrage::game {

class HelpP : public Behaviour {
public:
    static void describe(ClassBuilder<HelpP>& c);

    void start() override;
    void onTriggerEnter(Handle<GameObject> other) override;

private:
    Routine enumerator();
};

}  // namespace barrage::game
