#pragma once
// SDL events into the engine's input state: keys, gamepads, and the UI pointer (mouse or finger).
#include <optional>
#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/window/ui_layer.h"
#include "engine/window/window.h"
#include "platform/services.h"

namespace barrage {

class InputState;

std::optional<Key> keyFromSdl(SDL_Keycode code);
// A stick position (-1..1) with the dead zone cut out and the rest stretched back to -1..1.
float stickWithDeadZone(float raw);

class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // `width` x `height`: the window in pixels, for finger positions (SDL gives them as 0..1).
    void handle(const SDL_Event& event, int width, int height, InputState& input, WindowEvents& events);
    void injectPointer(float x, float y, bool down);
    // The pointer for the next UI frame. A press that was released before the frame still shows
    // as down for that one frame, so quick taps are not lost.
    PointerState takePointer();

private:
    void padButton(const SDL_ControllerButtonEvent& event, bool down, InputState& input);
    void pushStick(InputState& input);
    void pointerDown(float x, float y);

    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> pads_;
    float stickX_ = 0;
    bool dpadLeft_ = false, dpadRight_ = false;
    PointerState pointer_;
    bool pressLatched_ = false;
    std::optional<SDL_FingerID> finger_;  // the finger that acts as the pointer
};

}  // namespace barrage
