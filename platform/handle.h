#pragma once
// Generational handles: the only way the game refers to engine-owned things. Generation 0 means
// none; a handle whose thing was destroyed resolves to nothing and counts as none. Each handle
// carries the serial of the engine that made it, so it finds its own engine's thing whichever
// engine runs, and another engine given it finds nothing.
#include <cstdint>
#include <type_traits>

namespace barrage {

class Behaviour;

enum class PoolKind : std::uint8_t {
    Object,
    Behaviour,
    RigidBody,
    Collider,
    Renderer,
    AudioSource,
    AudioClip,
    Label,
    Button,
    Slider,
    Panel,
    Animation,
    Camera,
    Count
};

// Which pool a type lives in. Component types specialise it; anything else is a behaviour class.
template <class T>
struct PoolOf {
    static constexpr PoolKind kind = PoolKind::Behaviour;
};

struct RawHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    std::uint32_t world = 0;  // the serial of the engine whose world made it; 0 for none
    friend bool operator==(RawHandle, RawHandle) = default;
    bool isNull() const { return generation == 0; }
};

template <class T>
class Handle;

// True for Behaviour and the game's classes: everything that has no pool of its own.
template <class T>
inline constexpr bool kIsBehaviourClass = PoolOf<T>::kind == PoolKind::Behaviour;

namespace detail {
// In the engine the handle belongs to; null when its thing or that engine is gone.
void* resolve(PoolKind kind, RawHandle handle) noexcept;
[[noreturn]] void throwMissingReference(const void* handleAddress, PoolKind kind);
// A typed handle from a raw one, for the engine and platform/'s own code only: the caller vouches
// that `raw` came from T's pool. Game code gets handles from the engine, never from raw indexes.
template <class T>
Handle<T> typedHandle(RawHandle raw);
}  // namespace detail

template <class T>
class Handle {
public:
    Handle() = default;

    // The thing, or nullptr when the handle is none or its thing was destroyed.
    T* get() const {
        static_assert(!kIsBehaviourClass<T> || std::is_base_of_v<Behaviour, T>,
                      "a handle refers to an object, a component or a behaviour class");
        void* p = detail::resolve(PoolOf<T>::kind, raw_);
        if constexpr (PoolOf<T>::kind == PoolKind::Behaviour && !std::is_same_v<T, Behaviour>) {
            return p ? dynamic_cast<T*>(static_cast<Behaviour*>(p)) : nullptr;
        } else {
            return static_cast<T*>(p);
        }
    }
    bool alive() const { return get() != nullptr; }
    bool isNone() const { return !alive(); }
    explicit operator bool() const { return alive(); }

    // Touching a none handle throws the engine's missing-reference error.
    T& operator*() const { return *checked(); }
    T* operator->() const { return checked(); }

    RawHandle raw() const { return raw_; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.raw_ == b.raw_; }

    // The same behaviour seen as another behaviour class (checked on use: none when it is not one).
    // Objects and components have one type each; viewing them as anything else would read another
    // pool at the same index, so it does not compile.
    template <class U>
    requires(kIsBehaviourClass<T>&& kIsBehaviourClass<U>) Handle<U> as()
    const {
        static_assert(std::is_base_of_v<Behaviour, U>,
                      "as<U>() views a behaviour as another behaviour class");
        return Handle<U>(raw_);
    }

private:
    explicit Handle(RawHandle raw) : raw_(raw) {}
    template <class U>
    friend class Handle;
    template <class U>
    friend Handle<U> detail::typedHandle(RawHandle raw);

    T* checked() const {
        T* p = get();
        if (!p) detail::throwMissingReference(this, PoolOf<T>::kind);
        return p;
    }
    RawHandle raw_{};
};

namespace detail {
template <class T>
Handle<T> typedHandle(RawHandle raw) {
    return Handle<T>(raw);
}
}  // namespace detail

}  // namespace barrage
