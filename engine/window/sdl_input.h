#pragma once
// SDL events into a frame's input: keys, gamepads, the UI pointer and fingers on the UI.
#include <optional>
#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/window/touch_buttons.h"
#include "engine/window/ui_layer.h"
#include "engine/window/window.h"
#include "platform/services.h"

namespace barrage {

struct FrameInput;

std::optional<Key> keyFromSdl(SDL_Keycode code);
// A stick position (-1..1) with the dead zone cut out and the rest stretched back to -1..1.
float stickWithDeadZone(float raw);
// Fingers, and any mouse events SDL makes from them: the UI layer must not see these.
bool isTouch(const SDL_Event& event);

class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // `width` x `height`: the window in pixels, for finger positions (SDL gives them as 0..1).
    void handle(const SDL_Event& event, int width, int height, FrameInput& input, WindowEvents& events);
    // From then on the injected pointer is the only one: the desktop mouse of a shared display
    // must not move it.
    void injectPointer(float x, float y, bool down);
    // The pointer for the next UI frame. A press that was released before the frame still shows
    // as down for that one frame, so quick taps are not lost.
    PointerState takePointer();
    // Fingers and the mouse let go of whatever they hold.
    void letGo();
    // Fingers on buttons: targets in from each drawn frame, events out for the next one.
    TouchButtons& touch() { return touch_; }

private:
    void padButton(const SDL_ControllerButtonEvent& event, bool down, FrameInput& input);
    void pushStick(FrameInput& input);
    void pointerDown(float x, float y);
    void finger(const SDL_TouchFingerEvent& event, Uint32 type, int width, int height);

    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> pads_;
    float stickX_ = 0;
    bool dpadLeft_ = false, dpadRight_ = false;
    // The stick pushed well over also holds the arrow key, as the d-pad does, for the on-screen
    // move buttons that answer the arrows; let back towards the middle, it lets go.
    bool stickLeft_ = false, stickRight_ = false;
    void stickKeys(FrameInput& input);
    PointerState pointer_;
    bool pressLatched_ = false;
    bool injected_ = false;
    TouchButtons touch_;
    std::optional<SDL_FingerID> finger_;  // the finger on a slider, which acts as the pointer
};

}  // namespace barrage
