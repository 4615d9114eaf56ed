#pragma once
// What the UI system needs of the engine it runs in: the scene's objects and their UI elements,
// the frame's keys, and the engine's ways to run a control's operation, play its sound and log.
// The UI system sees the engine only through this, so the UI depends on nothing above it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui_frame.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace barrage {

enum class LogLevel;

// An object's UI element and which kind it is (an object holds at most one).
struct UiPart {
    PoolKind kind = PoolKind::Count;
    UiElement* element = nullptr;

    template <class C>
    C* as() const {
        return kind == PoolOf<C>::kind ? static_cast<C*>(element) : nullptr;
    }
    explicit operator bool() const { return element != nullptr; }
};

class UiHost {
public:
    virtual ~UiHost() = default;

    virtual GameObject* uiObject(Handle<GameObject> h) const = 0;
    virtual UiPart uiPart(const GameObject& o) const = 0;
    // Every object that holds a UI element, in no particular order.
    virtual void forEachUiObject(const std::function<void(const GameObject&)>& f) const = 0;
    // Changes whenever an element may have been shown, hidden, added or removed.
    virtual std::uint64_t uiRevision() const = 0;
    virtual const std::vector<Handle<GameObject>>& uiRoots() const = 0;
    virtual std::string uiPath(const GameObject& o) const = 0;
    virtual Handle<GameObject> uiFindPath(std::string_view path) const = 0;

    virtual bool uiKeyDown(Key k) const = 0;
    virtual bool uiKeyUp(Key k) const = 0;
    virtual bool uiKeyHeld(Key k) const = 0;
    virtual bool uiSoundPaused() const = 0;  // the global pause of all sound
    virtual void uiTapKey(Key k) = 0;

    virtual void uiCall(const UiBinding& binding, const char* control) = 0;
    virtual void uiSound(Handle<AudioClip> clip) = 0;
    virtual void uiLog(LogLevel level, std::string_view text) = 0;
    // A script acted on no object: the run does not play what the script says.
    virtual void uiScriptFault(const std::string& what) = 0;
    // An event on a widget the engine draws itself (the advert's); true when it was one.
    virtual bool uiOwnEvent(const UiEvent& e) = 0;
};

}  // namespace barrage
