#pragma once
// The win panel: sits on the object that reaches the goal (tagged "Win"), reports the win to the
// level controller and shows or hides its panel, freezing the level while it is shown.
#include <string>

#include "platform/platform.h"

namespace barrage::game {

class YouWinText : public Behaviour {
public:
    // The panel is shown. It names a panel of the scene that set it, so a scene replacement
    // clears it: a stale flag would hide the next level's panel at its first goal entry.
    static inline bool YWG = false;
    Handle<GameObject> GWY;

    static void describe(ClassBuilder<YouWinText>& c);

    void onTriggerEnter(Handle<GameObject> other) override;
    void Next();
    void Quit();

private:
    void Pause();
    void Resume();
    void Fadeto(std::string nextLevel);
};

}  // namespace barrage::game
