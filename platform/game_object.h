#pragma once
// A scene object: name, tag, active flag, transform and attached components.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace barrage {

class World;

class GameObject {
public:
    // Made by the engine only; handles, never copies, refer to it.
    GameObject() = default;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    Handle<GameObject> handle() const { return self_; }
    Handle<GameObject> parent() const { return parent_; }
    const std::vector<Handle<GameObject>>& children() const { return children_; }
    // Serial number in creation order; stable across runs of the same scene and script.
    std::uint64_t id() const { return id_; }

    // Transform, in world space unless named local.
    Vec3 position() const;
    void setPosition(Vec3 position);
    Quat rotation() const;
    void setRotation(Quat rotation);
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 up() const { return rotation().rotate({0, 1, 0}); }
    Vec3 forward() const { return rotation().rotate({0, 0, 1}); }
    Vec3 right() const { return rotation().rotate({1, 0, 0}); }
    // Turns the forward axis toward `target` with `worldUp` kept up; the position stays.
    void lookAt(Vec3 target, Vec3 worldUp = {0, 1, 0});

    // A component of this object (none when it has none); a behaviour class finds the first
    // behaviour of that class.
    template <class C>
    Handle<C> getComponent() const {
        constexpr PoolKind kind = PoolOf<C>::kind;
        if constexpr (kind == PoolKind::Behaviour) {
            for (const Handle<Behaviour>& b : behaviours_) {
                Handle<C> h = b.template as<C>();
                if (h.alive()) return h;
            }
            return {};
        } else {
            return detail::typedHandle<C>(components_[static_cast<std::size_t>(kind)]);
        }
    }
    const std::vector<Handle<Behaviour>>& behaviours() const { return behaviours_; }

    bool isTemplate() const { return isTemplate_; }

private:
    friend class World;

    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool isTemplate_ = false;
    std::uint64_t id_ = 0;
    Handle<GameObject> self_;
    Handle<GameObject> parent_;
    std::vector<Handle<GameObject>> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    std::array<RawHandle, static_cast<std::size_t>(PoolKind::Count)> components_{};
    std::vector<Handle<Behaviour>> behaviours_;
    const void* definition_ = nullptr;  // the definition a template spawns from
};

template <>
struct PoolOf<GameObject> {
    static constexpr PoolKind kind = PoolKind::Object;
};

}  // namespace barrage
