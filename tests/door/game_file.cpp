// Built as game code is (see barrage_behind_door): the control form reaches the engine through
// platform/, the other names an engine header, which the game's include root does not hold.
#ifdef BARRAGE_CONTROL
#include "platform/platform.h"
#else
#include "engine/core/engine.h"
#endif

int doorProbe() { return 0; }
