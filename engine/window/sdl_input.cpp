/*
 * Turns SDL events into key, stick and jump state on a FrameInput, requests on a WindowEvents, and
 * one UI pointer kept here between frames. handle() is the way in: it drops mouse events that must
 * not count, then passes keys straight on, pad buttons to padButton(), stick motion to pushStick()
 * and stickKeys(), and fingers to finger(), where one finger on a slider may act as the pointer.
 * The d-pad and the stick share the Left and Right keys, so each checks the other before letting
 * go. takePointer() uses up the latched press, so it belongs once in each UI frame.
 */
#include "engine/window/sdl_input.h"

#include <cmath>

#include "engine/input/frame_input.h"

namespace barrage {

namespace {
constexpr float kDeadZone = 0.2f;
constexpr float kAway = -1e9f;  // a pointer outside the window
}  // namespace

std::optional<Key> keyFromSdl(SDL_Keycode code) {
    // SDL's letter codes run on without gaps, so the offset from SDLK_a picks the key. Key must
    // list its letters in the same unbroken order: SDLK_d is 3 past SDLK_a and gives the value 3
    // past Key::A.
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + static_cast<int>(code - SDLK_a));
    switch (code) {
        // A phone's back key is the game's Escape.
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_F3: return Key::F3;
        case SDLK_F12: return Key::F12;
        default: return std::nullopt;
    }
}

float stickWithDeadZone(float raw) {
    const float magnitude = std::fabs(raw);
    if (magnitude < kDeadZone) return 0;
    const float stretched = std::fmin((magnitude - kDeadZone) / (1 - kDeadZone), 1.0f);
    return raw < 0 ? -stretched : stretched;
}

// SDL marks the mouse events it makes from touches with SDL_TOUCH_MOUSEID. The id sits in a
// different member of the event union for motion, buttons and wheel, so each type must be read
// through its own.
bool isTouch(const SDL_Event& event) {
    switch (event.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: return true;
        case SDL_MOUSEMOTION: return event.motion.which == SDL_TOUCH_MOUSEID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event.button.which == SDL_TOUCH_MOUSEID;
        case SDL_MOUSEWHEEL: return event.wheel.which == SDL_TOUCH_MOUSEID;
        default: return false;
    }
}

SdlInput::~SdlInput() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

// A single held d-pad direction beats the stick and counts as full tilt. With neither or both held
// the stick's own value goes through, so letting go of the d-pad returns to wherever the stick
// still is.
void SdlInput::pushStick(FrameInput& input) {
    if (dpadLeft_ != dpadRight_)
        input.setStickX(dpadLeft_ ? -1.0f : 1.0f);
    else
        input.setStickX(stickX_);
}

void SdlInput::stickKeys(FrameInput& input) {
    // Two thresholds keep the key from flickering when the stick rests near one of them: a stick
    // read at 0.8, 0.6 and 0.4 presses at 0.8, still holds at 0.6 and lets go at 0.4.
    constexpr float kHold = 0.75f, kLetGo = 0.5f;
    const bool left = stickLeft_ ? stickX_ < -kLetGo : stickX_ <= -kHold;
    const bool right = stickRight_ ? stickX_ > kLetGo : stickX_ >= kHold;
    // Sent only on a change, and not while the d-pad holds the same direction, or centring the
    // stick would lift a key the d-pad still presses. The flags below are updated regardless,
    // since padButton() needs them when the d-pad is released.
    if (left != stickLeft_ && !dpadLeft_) input.setKey(Key::Left, left);
    if (right != stickRight_ && !dpadRight_) input.setKey(Key::Right, right);
    stickLeft_ = left;
    stickRight_ = right;
}

void SdlInput::padButton(const SDL_ControllerButtonEvent& event, bool down, FrameInput& input) {
    // Menus: the d-pad is the arrows, south is Enter and east is Escape (back).
    switch (event.button) {
        // South also holds Space, the key of the on-screen Jump button.
        case SDL_CONTROLLER_BUTTON_A:
            input.setGamepadJump(down);
            input.setKey(Key::Enter, down);
            input.setKey(Key::Space, down);
            break;
        // Start and Back pause as they do on consoles; each is Escape, as East is.
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_BACK: input.setKey(Key::Escape, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: input.setKey(Key::Up, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: input.setKey(Key::Down, down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            dpadLeft_ = down;
            pushStick(input);
            // Releasing the d-pad leaves the arrow held while the stick is still pushed that way.
            input.setKey(Key::Left, down || stickLeft_);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            dpadRight_ = down;
            pushStick(input);
            input.setKey(Key::Right, down || stickRight_);
            break;
        default: break;
    }
}

void SdlInput::pointerDown(float x, float y) {
    pointer_ = {x, y, true};
    // The latch outlives a release that arrives in the same poll, until takePointer() has reported
    // the press.
    pressLatched_ = true;
}

void SdlInput::finger(const SDL_TouchFingerEvent& event, Uint32 type, int width, int height) {
    // A mouse that SDL also reports as a finger is already the pointer.
    if (event.touchId == SDL_MOUSE_TOUCHID) return;
    // SDL gives fingers as fractions of the window, so they are scaled to the units mouse events
    // use: 0.5 across a window 1280 wide is 640.
    const float x = event.x * static_cast<float>(width), y = event.y * static_cast<float>(height);
    // Read before the switch, whose cases change finger_. With no finger on a slider the optional
    // is empty and compares unequal to any id.
    const bool onSlider = finger_ == event.fingerId;
    switch (type) {
        case SDL_FINGERDOWN: {
            const UiTarget* target = touch_.down(event.fingerId, x, y);
            // Sliders are dragged by one finger at a time, through the pointer.
            if (target != nullptr && target->kind == UiTarget::Kind::Slider && (!finger_ || onSlider)) {
                finger_ = event.fingerId;
                pointerDown(x, y);
            } else if (onSlider) {
                // The finger that held the slider has gone down again somewhere else, so its old
                // drag ends here.
                finger_.reset();
                pointer_.down = false;
            }
            break;
        }
        case SDL_FINGERMOTION:
            touch_.motion(event.fingerId, x, y);
            if (onSlider) {
                pointer_.x = x;
                pointer_.y = y;
            }
            break;
        case SDL_FINGERUP:
            touch_.up(event.fingerId, x, y);
            if (onSlider) {
                finger_.reset();
                // The pointer stays where the finger lifted, so the UI sees the release at that
                // place. Clearing finger_ also lets the desktop mouse through again.
                pointer_ = {x, y, false};
            }
            break;
        default: break;
    }
}

void SdlInput::handle(const SDL_Event& event, int width, int height, FrameInput& input,
                      WindowEvents& events) {
    const bool desktopMouse = event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                              event.type == SDL_MOUSEBUTTONUP ||
                              (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE);
    // Nothing in this class clears injected_, so this holds for the object's whole life. Fingers
    // and keys are not covered by the test.
    if (injected_ && desktopMouse) return;
    // A finger dragging a slider owns the pointer until it lifts. The desktop mouse must not take
    // it meanwhile: on X a window that appears or goes away under the mouse sends an enter event,
    // which SDL turns into a motion to wherever the mouse happens to be.
    if (finger_ && desktopMouse) return;
    switch (event.type) {
        case SDL_QUIT: events.quit = true; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            // Repeats from a held key are dropped, so one press raises the screenshot and overlay
            // flags once.
            if (event.key.repeat != 0) break;
            const auto key = keyFromSdl(event.key.keysym.sym);
            if (!key) break;
            input.setKey(*key, down);
            if (down && *key == Key::F12) events.screenshotKey = true;
            if (down && *key == Key::F3) events.overlayKey = true;
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, while the removal event names the pad by its
            // instance id. That id is therefore stored beside the handle.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which))
                pads_.emplace_back(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)), pad);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = pads_.begin(); it != pads_.end(); ++it)
                if (it->first == event.cdevice.which) {
                    SDL_GameControllerClose(it->second);
                    pads_.erase(it);
                    // An unplugged pad sends no button releases, so all that padButton() and
                    // stickKeys() can hold down is let go here.
                    stickX_ = 0;
                    dpadLeft_ = dpadRight_ = false;
                    stickLeft_ = stickRight_ = false;
                    pushStick(input);
                    input.setGamepadJump(false);
                    for (Key k :
                         {Key::Up, Key::Down, Key::Left, Key::Right, Key::Enter, Key::Escape, Key::Space})
                        input.setKey(k, false);
                    break;
                }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                // stickX_ must be set before the two calls below, as both read it.
                stickX_ = stickWithDeadZone(static_cast<float>(event.caxis.value) / 32767.0f);
                pushStick(input);
                stickKeys(input);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN: padButton(event.cbutton, true, input); break;
        case SDL_CONTROLLERBUTTONUP: padButton(event.cbutton, false, input); break;

        // The window asks SDL not to make mouse events of touches; any that come anyway are
        // skipped, as fingers reach the UI as fingers.
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer_.x = static_cast<float>(event.motion.x);
            pointer_.y = static_cast<float>(event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            pointerDown(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            pointer_ = {static_cast<float>(event.button.x), static_cast<float>(event.button.y), false};
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: finger(event.tfinger, event.type, width, height); break;
        case SDL_WINDOWEVENT:
            // During a drag the pointer keeps its last place, so crossing the window's edge does
            // not break the drag. Otherwise it moves far off and nothing stays hovered.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && !pointer_.down)
                pointer_.x = pointer_.y = kAway;
            break;
        default: break;
    }
}

void SdlInput::injectPointer(float x, float y, bool down) {
    injected_ = true;
    // Latches only on the change from up to down, so injecting a held pointer again and again
    // counts as one press.
    if (down && !pointer_.down) pressLatched_ = true;
    pointer_ = {x, y, down};
}

// Resets only the state held here: a FrameInput filled earlier is not touched, pads stay open and
// injected_ keeps its value.
void SdlInput::letGo() {
    stickX_ = 0;
    dpadLeft_ = dpadRight_ = false;
    stickLeft_ = stickRight_ = false;
    touch_.liftAll();
    finger_.reset();
    // Off the controls too, so the release clicks nothing.
    pointer_ = {kAway, kAway, false};
    pressLatched_ = false;
}

// After a press and release within one poll, the first call returns down and the next returns up,
// so the UI sees both on separate frames.
PointerState SdlInput::takePointer() {
    PointerState state = pointer_;
    if (pressLatched_) state.down = true;
    pressLatched_ = false;
    return state;
}

}  // namespace barrage
