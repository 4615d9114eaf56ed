#pragma once
// What the win panel says of the win: its time, the level's best time and par, and the no-hit
// medal. Sits on an object that is always active, so the lines are right in the frame the panel
// appears; each line is optional.
#include <cstdint>

#include "platform/platform.h"

namespace barrage::game {

class WinRecord : public Behaviour {
public:
    // Milliseconds: the time the level's shipped solution wins in (0: none).
    std::int32_t par = 0;
    Handle<Label> TimeText;
    Handle<Label> BestText;
    Handle<Label> ParText;
    Handle<Label> MedalText;

    static void describe(ClassBuilder<WinRecord>& c);

    void update() override;
};

}  // namespace barrage::game
