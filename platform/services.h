#pragma once
// Engine services a behaviour may use. They act on the running engine.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/prefs_change.h"

namespace barrage {

struct Time {
    static float scale();
    // NaN, infinities and negatives are refused with a logged error; the scale stays as it was.
    static void setScale(float scale);
    // Frame time scaled by the time scale: 0 while the level is frozen.
    static float deltaTime();
    static float unscaledDeltaTime();
    // Seconds of game time since the run started.
    static double time();
    static std::uint64_t frameCount();
};

struct Scenes {
    // Takes effect at the end of the frame, after the requesting operation has returned.
    static void load(int buildIndex);
    static int activeBuildIndex();
    static int count();
};

// The persistent key-to-integer preference store.
struct Prefs {
    static std::int32_t getInt(const std::string& key);  // 0 when missing
    // Holds for the run at once; reaches the file at once, or later when the store cannot take it yet.
    static void setInt(const std::string& key, std::int32_t value);
    // Writes `value` only when it is higher than the stored one, also as another copy of the game
    // may have stored it meanwhile: for a value that must never go down.
    static void raiseInt(const std::string& key, std::int32_t value);
    // Several writes as one: a kill or a power cut keeps all of them or none.
    static void write(const std::vector<PrefsChange>& changes);
    static void deleteAll();
};

struct Log {
    static void info(std::string_view line);
    static void warn(std::string_view line);
    static void error(std::string_view line);
};

struct Application {
    static void quit();
};

enum class Key : std::uint8_t {
    Escape,
    Left,
    Right,
    Up,
    Down,
    Space,
    Enter,
    F3,
    F12,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Count
};

struct Input {
    static bool getKey(Key key);      // held this frame
    static bool getKeyDown(Key key);  // went down this frame
    static bool getKeyUp(Key key);
    // "Horizontal": smoothed toward its target, snapping back through 0; -1..1.
    static float getAxis(std::string_view name);
    static float getAxisRaw(std::string_view name);
    static bool getButton(std::string_view name);  // "Jump"
    static bool getButtonDown(std::string_view name);
};

namespace detail {
// `handleAddress` is where the caller keeps the handle, so a none one is named by its field.
RawHandle spawnFrom(PoolKind kind, RawHandle templatePart, const void* handleAddress, Vec3 position,
                    Quat rotation);
void destroyLater(PoolKind kind, RawHandle handle, float delaySeconds);
}  // namespace detail

// Handles are taken by reference: a none one is reported under the name of the field it sits in.
struct Objects {
    // A copy of a template, given by its object or one of its components; the copy's matching
    // part is returned. An all-zero rotation is accepted. A none template throws.
    template <class C>
    static Handle<C> spawn(const Handle<C>& templatePart, Vec3 position, Quat rotation) {
        return detail::typedHandle<C>(
            detail::spawnFrom(PoolOf<C>::kind, templatePart.raw(), &templatePart, position, rotation));
    }
    // Removed at the end of the frame (or after `delaySeconds` of game time). Destroying none or
    // something already destroyed does nothing. A component handle removes just that component.
    template <class C>
    static void destroy(const Handle<C>& thing, float delaySeconds = 0) {
        detail::destroyLater(PoolOf<C>::kind, thing.raw(), delaySeconds);
    }
    // The first active-or-not scene object with exactly this name; none when there is none.
    static Handle<GameObject> find(std::string_view name);
};

// Texts the game builds: a literal followed directly by a number ("Health :3", "Hleath:300").
std::string textWithNumber(std::string_view literal, std::int32_t number);
std::string textWithNumber(std::string_view literal, float number);

}  // namespace barrage
