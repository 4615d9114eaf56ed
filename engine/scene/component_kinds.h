#pragma once
// Every kind of component, once. A new kind is its class in platform/ (with its PoolKind and
// PoolOf) and one line here: the world's pools, handle resolution, removal, the names messages use
// and what `barrage check` asks of a referenced object all follow from this list.
//
//   X(PoolKind enumerator, class, how messages name it, whether the object definition `def` has one)
#include "engine/scene/scene_def.h"
#include "platform/audio.h"
#include "platform/components.h"
#include "platform/ui.h"

#define BARRAGE_COMPONENT_KINDS(X)                                                  \
    X(RigidBody, RigidBody, "a physics body", def.body.has_value())                 \
    X(Collider, Collider, "a collider", def.collider.has_value())                   \
    X(Renderer, Renderer, "a drawing component", def.shape.kind != ShapeKind::None) \
    X(AudioSource, AudioSource, "an audio source", def.audio.has_value())           \
    X(Label, Label, "a text label", (def.ui && def.ui->kind == UiDef::Kind::Label)) \
    X(Button, Button, "a button", (def.ui && def.ui->kind == UiDef::Kind::Button))  \
    X(Slider, Slider, "a slider", (def.ui && def.ui->kind == UiDef::Kind::Slider))  \
    X(Panel, Panel, "a panel", (def.ui && def.ui->kind == UiDef::Kind::Panel))      \
    X(Animation, AnimationPlayer, "an animation player", def.animation)             \
    X(Camera, Camera, "a camera", def.camera.has_value())

namespace barrage {

namespace detail {
#define BARRAGE_COUNT_KIND(...) +1
inline constexpr int kComponentKinds = 0 BARRAGE_COMPONENT_KINDS(BARRAGE_COUNT_KIND);
#undef BARRAGE_COUNT_KIND
}  // namespace detail
// Objects, behaviours and clips are not components; everything else is listed.
static_assert(detail::kComponentKinds + 3 == static_cast<int>(PoolKind::Count),
              "every component kind has its line in BARRAGE_COMPONENT_KINDS");

// Whether scene data gives the object a component of this kind (false for what is no component).
inline bool definesComponent(const ObjectDef& def, PoolKind kind) {
    switch (kind) {
#define BARRAGE_DEFINES(Kind, Type, Name, Defined) \
    case PoolKind::Kind: return Defined;
        BARRAGE_COMPONENT_KINDS(BARRAGE_DEFINES)
#undef BARRAGE_DEFINES
        default: return false;
    }
}

}  // namespace barrage
