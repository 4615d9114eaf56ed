// The engine as the UI system's host: the scene's objects, the frame's keys and the engine's own
// widgets (the advert), and the UI frames handed to the window.
#include "engine/ads/advert_view.h"
#include "engine/core/engine.h"
#include "engine/log/log_system.h"

namespace barrage {

GameObject* Engine::uiObject(Handle<GameObject> h) const { return world_.object(h); }
UiPart Engine::uiPart(const GameObject& o) const { return world_.uiPart(o); }
void Engine::forEachUiObject(const std::function<void(const GameObject&)>& f) const {
    world_.forEachUiObject(f);
}
std::uint64_t Engine::uiRevision() const { return world_.uiRevision(); }
const std::vector<Handle<GameObject>>& Engine::uiRoots() const { return world_.roots(); }
std::string Engine::uiPath(const GameObject& o) const { return world_.path(o); }
Handle<GameObject> Engine::uiFindPath(std::string_view path) const { return world_.findPath(path); }
bool Engine::uiKeyDown(Key k) const { return input_.keyDown(k); }
bool Engine::uiKeyUp(Key k) const { return input_.keyUp(k); }
bool Engine::uiKeyHeld(Key k) const { return input_.key(k); }
bool Engine::uiSoundPaused() const { return audioPaused(); }
void Engine::uiTapKey(Key k) { input_.tapKey(k); }
void Engine::uiCall(const UiBinding& binding, const char* control) { callBinding(binding, control); }
void Engine::uiSound(Handle<AudioClip> clip) { playUiSound(clip); }
void Engine::uiLog(LogLevel level, std::string_view text) { logLine(level, text); }
// Keeps the first fault: while scriptFault_ holds one, later faults are dropped, so a chain of
// failures is reported by the one that began it.
void Engine::uiScriptFault(const std::string& what) {
    if (!scriptFault_) scriptFault_ = what;
}

// True means the event belongs to the advert and goes no further as game input, even when nothing
// comes of it: a kind other than a click, a click once no advert is on screen, or a button that is
// not allowed yet.
bool Engine::uiOwnEvent(const UiEvent& e) {
    if (!isAdvertWidget(e.widget)) return false;
    const auto& advert = ads_.onScreen();
    if (e.kind != UiEvent::Kind::Click || !advert) return true;
    // Whether skipping is allowed is asked again at the click, so a widget drawn too early cannot
    // end the advert.
    if (e.widget == kAdvertSkipWidget && advertCanSkip(*advert))
        ads_.decide(AdOutcome::Skip, "advert");
    else if (e.widget == kAdvertCloseWidget && advertCanClose(*advert))
        ads_.decide(AdOutcome::Finish, "advert");
    return true;
}

void Engine::enterBackground() {
    input_.releaseAll();
    ui_.enterBackground();
}

void Engine::fillUiFrame(UiFrame& frame) {
    ui_.fillFrame(frame, runSeconds_);
    frame.notice = saves_.notice();
    // The caller may pass the same frame again, so the advert's widgets from the last fill must go
    // before new ones are added; with no advert, modal stays empty.
    frame.modal.clear();
    if (ads_.onScreen()) advertWidgets(*ads_.onScreen(), frame.modal);
}

}  // namespace barrage
