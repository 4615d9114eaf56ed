/*
 * The routine is registered and started through the same string, so the two must match; it ends
 * after its wait of 5 seconds and changes nothing.
 */
#include "game/hazards/help_p.h"

namespace barrage::game {

void HelpP::describe(ClassBuilder<HelpP>& c) { c.routine("enumerator", &HelpP::enumerator); }

void HelpP::start() { startRoutine("enumerator"); }

void HelpP::onTriggerEnter(Handle<GameObject> other) {
    (void)other;
    Log::info("start");
    Log::info("End");
}

Routine HelpP::enumerator() { co_await waitSeconds(5); }

}  // namespace barrage::game
