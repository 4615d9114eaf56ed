#pragma once
// Generational handles: the only way the game refers to engine-owned things. Generation 0 means
// none; a handle whose thing was destroyed resolves to nothing and counts as none.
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
    friend bool operator==(RawHandle, RawHandle) = default;
    bool isNull() const { return generation == 0; }
};

namespace detail {
void* resolve(PoolKind kind, RawHandle handle) noexcept;
[[noreturn]] void throwMissingReference(const void* handleAddress, PoolKind kind);
}  // namespace detail

template <class T>
class Handle {
public:
    Handle() = default;
    explicit Handle(RawHandle raw) : raw_(raw) {}

    // The thing, or nullptr when the handle is none or its thing was destroyed.
    T* get() const {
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

    // Same thing seen as another behaviour class (checked on use, like any handle).
    template <class U>
    Handle<U> as() const {
        return Handle<U>(raw_);
    }

private:
    T* checked() const {
        T* p = get();
        if (!p) detail::throwMissingReference(this, PoolOf<T>::kind);
        return p;
    }
    RawHandle raw_{};
};

}  // namespace barrage
