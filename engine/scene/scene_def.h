#pragma once
// Plain definitions filled from scene files before any object is built.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/math.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/value.h"

namespace barrage {

// A reference written in scene data: "@id" (an object of this scene, or of the same template)
// or "$name" (a template).
struct RefDef {
    enum class Kind : std::uint8_t { Object, Template } kind = Kind::Object;
    std::string name;
    std::string jsonPath;  // where it was written, for messages
};

// A field value: plain values are already converted to the field's type; references are
// resolved when the scene is built.
struct FieldDef {
    std::string name;
    Value value;  // used when `ref` is empty
    std::optional<RefDef> ref;
};

struct BehaviourDef {
    std::string type;
    std::vector<FieldDef> fields;
    std::string jsonPath;
};

struct BindingDef {
    std::optional<RefDef> target;  // empty for class-wide operations
    std::string className;
    std::string operation;
    Value arg;
};

struct ShapeDef {
    ShapeKind kind = ShapeKind::None;
    Color color{};
    float trail = 0;  // seconds of a moving body's flight its fading tail shows; 0 draws none
    // A box whose top takes the drop shadows of bodies above it, collider or not: scenery floors
    // that nothing stands on still show where a shot flies over them.
    bool catchesShadows = false;
};

struct BodyDef {
    float mass = 1;
    bool kinematic = false;
    bool useGravity = true;
    bool ccd = false;                    // continuous collision for small fast bodies
    std::array<bool, 3> lockPosition{};  // x, y, z
    std::array<bool, 3> lockRotation{};
    Vec3 velocity{};
    float friction = 0.5f;
    float restitution = 0;
    float linearDamping = 0;
};

struct ColliderDef {
    ShapeKind shape = ShapeKind::Box;
    bool trigger = false;
    Vec3 size{1, 1, 1};   // box: full extents; scaled by the object's scale
    float radius = 0.5f;  // sphere, capsule, cylinder
    float height = 2;     // capsule, cylinder: full height
    Vec3 center{};
    // The surface's own friction; where given it holds over its body's. Scenery that is not
    // walked on (a wall's face) takes 0, so what slides against it is not held up.
    std::optional<float> friction;
};

struct AudioDef {
    std::string clip;  // a packaged clip name, empty for none
    float volume = 1;
    bool playOnAwake = true;
    bool loop = false;
    bool playOnEnter = false;    // one play of the clip on each trigger entry
    bool playOnDestroy = false;  // one play of the clip, outliving it, when its object is removed
    std::string enterTag;        // ... only with an object of this tag, when given
};

struct UiDef {
    enum class Kind : std::uint8_t { Panel, Label, Button, Slider } kind = Kind::Label;
    UiLayout layout;
    std::string text;
    std::optional<std::string> mutedText;  // buttons: the text shown while all sound is paused
    Color color{};
    bool hasColor = false;
    bool interactable = true;
    float value = 1, min = 0, max = 1;
    std::optional<BindingDef> onClick, onPress, onRelease;
    std::vector<Key> keys;                // buttons: keys that work the button like a finger on it
    std::string sound;                    // buttons: a clip played when it is pressed
    std::optional<Key> tapKey;            // buttons: a key a click taps
    std::optional<Key> backgroundKey;     // panels: tapped when the game goes away with the panel hidden
    std::optional<UiGrid> grid;           // panels: lay out the children in cells, scrolling
    std::optional<RefDef> opens, closes;  // buttons: objects a click shows and hides
    std::optional<RefDef> below;          // stretched elements: the element whose bottom is their top
    bool celebrate = false;               // panels and labels: a flourish as they appear
};

struct CameraDef {
    float fov = 60;
};

struct ObjectDef {
    std::string name;
    std::string id;
    std::string tag;
    bool active = true;
    Vec3 position{};
    Vec3 rotation{};  // Euler degrees
    Vec3 scale{1, 1, 1};
    ShapeDef shape;
    std::optional<BodyDef> body;
    std::optional<ColliderDef> collider;
    std::optional<AudioDef> audio;
    std::optional<UiDef> ui;
    std::optional<CameraDef> camera;
    bool animation = false;
    bool burst = false;  // removed, it bursts into a short shower of pieces where it was
    std::vector<BehaviourDef> behaviours;
    std::vector<ObjectDef> children;
    std::string jsonPath;
};

struct PhysicsDef {
    Vec3 gravity{0, -9.81f, 0};
    float fixedStep = 0.02f;
    int maxStepsPerFrame = 5;
};

// Spawned objects a scene may hold at once (copies and their parts): far above any shipped level,
// and few enough that a runaway spawner leaves the game playable.
inline constexpr std::size_t kMaxSpawnedObjects = 2000;

struct SceneDef {
    std::string file;  // as given, for messages
    std::string name;
    PhysicsDef physics;
    Color skyTop{0.35f, 0.6f, 0.95f, 1}, skyBottom{0.85f, 0.92f, 1.0f, 1};
    std::map<std::string, ObjectDef> templates;
    std::vector<ObjectDef> objects;
};

// The scene list: position is the build index (0 = main menu).
struct SceneListDef {
    std::string folder;               // the folder scene paths are relative to
    std::vector<std::string> scenes;  // paths relative to `folder`
};

}  // namespace barrage
