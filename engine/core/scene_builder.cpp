/*
 * Builds live objects from definitions in two passes. The first makes the object tree with its
 * components and behaviours, and notes down the references and UI bindings it cannot fill yet; the
 * second, once the whole tree stands, fills them, adds physics bodies and starts sounds. A Build
 * record carries one run from pass to pass, so each run ends with finish. Templates are built
 * before the scene's own objects, and a spawned copy is built again from the definition its
 * original points to. Objects and pending entries keep pointers into the definitions, which must
 * therefore outlive them.
 */
#include "engine/core/scene_builder.h"

#include <cmath>
#include <stdexcept>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/log/log_system.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_ids.h"

namespace barrage {

namespace {

// The index goes above bit 32 and the generation below it, so index 3 with generation 2 gives
// 0x0000000300000002. A slot taken again under a new generation therefore gets a different key.
std::uint64_t physicsKey(Handle<GameObject> h) {
    return (std::uint64_t(h.raw().index) << 32) | h.raw().generation;
}

const ObjectDef* defOf(const GameObject& o) { return static_cast<const ObjectDef*>(World::definition(o)); }

// An object the builder has just made: its handle always resolves, which the optimiser cannot see.
GameObject& made(const World& w, Handle<GameObject> h) {
    GameObject* o = w.object(h);
    if (!o) throw std::logic_error("the object just made has no slot");
    return *o;
}

bool carriesColliders(const ObjectDef& def) {
    for (const ObjectDef& c : def.children)
        if (c.collider || carriesColliders(c)) return true;
    return false;
}

// The body whose assembly this object belongs to: the nearest moving body at or above it, or the
// topmost of the kinematic bodies above it when none moves; null when no body is above it.
const GameObject* rigOf(const World& w, const GameObject& o) {
    // The last body seen wins. For a kinematic turret under a moving hull on a kinematic platform,
    // the walk takes the turret, then the hull, and stops there, so the platform is not reached.
    const GameObject* rig = nullptr;
    for (const GameObject* p = &o; p; p = w.object(p->parent())) {
        const RigidBody* body = w.part<RigidBody>(*p);
        if (!body) continue;
        rig = p;
        if (!body->isKinematic()) break;
    }
    return rig;
}

}  // namespace

void SceneBuilder::buildScene(const SceneDef& def) {
    World& w = engine_.world();
    w.ids_ = std::make_unique<SceneIds>(def);
    for (const auto& [name, tdef] : def.templates) {
        Build b;
        b.isTemplate = true;
        b.templateRoot = &tdef;
        Handle<GameObject> root = buildObject(tdef, {}, b);
        w.templateRoots_[&tdef] = root;
        finish(b);
    }
    Build scene;
    for (const ObjectDef& odef : def.objects) buildObject(odef, {}, scene);
    // Kept for later spawns, whose references to objects outside the copy are looked up here. It
    // is copied, not moved, because finish below still searches withIds.
    w.sceneObjects_ = scene.withIds;
    finish(scene);
}

Handle<GameObject> SceneBuilder::spawn(const GameObject& templateRoot, Vec3 position, Quat rotation) {
    const ObjectDef* def = defOf(templateRoot);
    if (!def) return {};
    Build b;
    // References resolve as written: inside the template the original belongs to, if any.
    if (templateRoot.isTemplate()) {
        const GameObject* root = &templateRoot;
        while (const GameObject* up = engine_.world().object(root->parent())) root = up;
        b.templateRoot = defOf(*root);
    }
    Handle<GameObject> root = buildObject(*def, {}, b);
    // Replaces the definition's position and rotation but keeps its scale. It has to come before
    // finish, where addPhysics reads world positions throughout the copy and starting sources take
    // theirs.
    World::setTransform(made(engine_.world(), root), position, rotation.usable(), def->scale);
    finish(b);
    return root;
}

// Makes one object and then, depth first, everything below it, so parents stand before their
// children in build.created and get their physics bodies first. A template gets its components but
// no behaviours, burst watch or key registration.
Handle<GameObject> SceneBuilder::buildObject(const ObjectDef& def, Handle<GameObject> parent, Build& build) {
    World& w = engine_.world();
    Handle<GameObject> h = w.createObject(def.name, parent, build.isTemplate);
    GameObject& o = made(w, h);
    o.tag_ = def.tag;
    o.active_ = def.active;
    o.definition_ = &def;
    World::setTransform(o, def.position, Quat::fromEulerDegrees(def.rotation), def.scale);
    // Keyed by the definition's address, which is what SceneIds resolves a reference to. An object
    // without an id is left out, so this map cannot lead to it.
    if (!def.id.empty()) build.withIds.emplace(&def, h);
    build.created.push_back(h);

    if (def.shape.kind != ShapeKind::None) {
        Renderer& r = w.addComponent<Renderer>(o);
        r.mesh_ = def.shape.kind;
        r.color_ = def.shape.color;
        r.trail_ = def.shape.trail;
        r.catchesShadows_ = def.shape.catchesShadows;
    }
    // Just these two settings go on the component here; addPhysics takes the others straight from
    // the definition. kinematic_ is needed by then, because rigOf tells moving bodies by it.
    if (def.body) {
        RigidBody& b = w.addComponent<RigidBody>(o);
        b.mass_ = def.body->mass;
        b.kinematic_ = def.body->kinematic;
    }
    if (def.collider) {
        Collider& c = w.addComponent<Collider>(o);
        c.trigger_ = def.collider->trigger;
        c.shape_ = def.collider->shape;
    }
    if (def.camera) w.addComponent<Camera>(o).fov_ = def.camera->fov;
    if (def.animation) w.addComponent<AnimationPlayer>(o);
    if (def.burst && !build.isTemplate) engine_.watchBurst(h, def.position);
    if (def.audio) {
        AudioSource& s = w.addComponent<AudioSource>(o);
        if (!def.audio->clip.empty()) s.clip_ = engine_.loadClip(def.audio->clip);
        s.volume_ = def.audio->volume;
        s.playOnAwake_ = def.audio->playOnAwake;
        s.loop_ = def.audio->loop;
        s.playOnEnter_ = def.audio->playOnEnter;
        s.playOnDestroy_ = def.audio->playOnDestroy;
        s.enterTag_ = def.audio->enterTag;
    }
    if (def.ui) {
        const UiDef& ui = *def.ui;
        // Noted for each UI kind, not for buttons alone, because finish resolves `below` for the
        // others too.
        build.bindings.push_back({h, &ui});
        switch (ui.kind) {
            case UiDef::Kind::Panel: {
                Panel& p = w.addComponent<Panel>(o);
                p.layout_ = ui.layout;
                if (ui.hasColor) p.color_ = ui.color;
                p.backgroundKey_ = ui.backgroundKey;
                p.grid_ = ui.grid;
                p.celebrate_ = ui.celebrate;
                break;
            }
            case UiDef::Kind::Label: {
                Label& l = w.addComponent<Label>(o);
                l.layout_ = ui.layout;
                l.text_ = ui.text;
                if (ui.hasColor) l.color_ = ui.color;
                l.celebrate_ = ui.celebrate;
                break;
            }
            case UiDef::Kind::Button: {
                Button& b = w.addComponent<Button>(o);
                b.layout_ = ui.layout;
                b.text_ = ui.text;
                b.mutedText_ = ui.mutedText;
                b.interactable_ = ui.interactable;
                b.keys_ = ui.keys;
                if (!ui.sound.empty()) b.sound_ = engine_.loadClip(ui.sound);
                b.tapKey_ = ui.tapKey;
                if (!b.keys_.empty() && !build.isTemplate) engine_.ui().addKeyButton(h);
                break;
            }
            case UiDef::Kind::Slider: {
                Slider& s = w.addComponent<Slider>(o);
                s.layout_ = ui.layout;
                s.min_ = ui.min;
                s.max_ = ui.max;
                s.interactable_ = ui.interactable;
                s.setValue(ui.value);
                break;
            }
        }
    }
    // A template's behaviours stay in its definition; spawn makes them from there for each copy.
    if (!build.isTemplate) {
        for (const BehaviourDef& bdef : def.behaviours) {
            const ClassInfo* info = engine_.registry().find(bdef.type);
            if (!info) {
                engine_.logLine(LogLevel::Error, "no behaviour class named \"" + bdef.type + "\"");
                continue;
            }
            Behaviour& b = w.addBehaviour(o, info->create(), *info);
            for (const FieldDef& f : bdef.fields) {
                const FieldInfo* field = info->field(f.name);
                // A field name the class does not declare is passed over without a log line.
                if (!field) continue;
                if (f.ref) {
                    // A reference waits for finish, as its target may be further down the tree and
                    // not built yet.
                    build.fields.push_back({b.handle(), field, &*f.ref});
                } else if (!std::holds_alternative<std::monostate>(f.value)) {
                    field->set(b, f.value);
                }
            }
        }
    }
    for (const ObjectDef& child : def.children) buildObject(child, h, build);
    return h;
}

Handle<GameObject> SceneBuilder::lookup(const RefDef& ref, const Build& build) const {
    const World& w = engine_.world();
    const ObjectDef* target = w.ids_ ? w.ids_->resolve(ref, build.templateRoot) : nullptr;
    if (!target) return {};
    // Which definition is decided; the object built from it is this copy's own when the copy has
    // one, else the scene's. A template is its dormant root, never a copy of it.
    auto in = [target](const Built& built) {
        auto it = built.find(target);
        return it == built.end() ? Handle<GameObject>() : it->second;
    };
    if (ref.kind == RefDef::Kind::Template) return in(w.templateRoots_);
    // A copy's reference to its own barrel finds the barrel built in this run; its reference to
    // the scene's player is not in withIds and falls through to sceneObjects_. The object may have
    // been destroyed since, so finish checks field targets again.
    Handle<GameObject> own = in(build.withIds);
    return own.raw().isNull() ? in(w.sceneObjects_) : own;
}

std::optional<UiBinding> SceneBuilder::binding(const std::optional<BindingDef>& def,
                                               const Build& build) const {
    if (!def) return std::nullopt;
    const ClassInfo* info = engine_.registry().find(def->className);
    const OperationInfo* op = info ? info->operation(def->operation) : nullptr;
    // An unknown class or operation gives no binding at all, whereas a missing target below still
    // gives one, with the operation set and the target left empty.
    if (!op) return std::nullopt;
    UiBinding b;
    b.operation = op;
    b.arg = def->arg;
    if (def->target) {
        if (const GameObject* t = engine_.world().object(lookup(*def->target, build))) {
            for (const auto& bh : t->behaviours()) {
                auto* beh = engine_.world().behaviour(bh.raw());
                if (beh && &beh->classInfo() == info) {
                    b.target = bh;
                    break;
                }
            }
        }
    }
    return b;
}

void SceneBuilder::finish(Build& build) {
    World& w = engine_.world();
    for (const PendingField& p : build.fields) {
        Behaviour* b = w.behaviour(p.behaviour.raw());
        GameObject* target = w.object(lookup(*p.ref, build));
        if (!b || !target) continue;
        RawHandle value;
        PoolKind pool = p.field->type.pool;
        if (pool == PoolKind::Object) {
            value = target->handle().raw();
        } else if (pool == PoolKind::Behaviour) {
            // Takes the first behaviour that fits; a field type without an isA test accepts the
            // first live one. If none fits, the value stays as constructed and is still set below.
            for (const auto& bh : target->behaviours()) {
                auto* cand = w.behaviour(bh.raw());
                if (cand && (!p.field->type.isA || p.field->type.isA(cand))) {
                    value = bh.raw();
                    break;
                }
            }
        } else {
            value = World::componentOf(*target, pool);
        }
        p.field->set(*b, value);
    }
    for (const PendingBinding& pb : build.bindings) {
        GameObject* o = w.object(pb.button);
        if (!o) continue;
        // The UI kind is not consulted: all four element types are tried, and those the object
        // lacks stay null through the cast and are skipped.
        if (pb.ui->below)
            for (UiElement* e :
                 {static_cast<UiElement*>(w.part<Panel>(*o)), static_cast<UiElement*>(w.part<Label>(*o)),
                  static_cast<UiElement*>(w.part<Button>(*o)), static_cast<UiElement*>(w.part<Slider>(*o))})
                if (e) e->below_ = lookup(*pb.ui->below, build);
        Button* button = w.part<Button>(*o);
        if (!button) continue;
        button->onClick_ = binding(pb.ui->onClick, build);
        button->onPress_ = binding(pb.ui->onPress, build);
        button->onRelease_ = binding(pb.ui->onRelease, build);
        if (pb.ui->opens) button->opens_ = lookup(*pb.ui->opens, build);
        if (pb.ui->closes) button->closes_ = lookup(*pb.ui->closes, build);
    }
    // A template stops here with its references filled in: it gets no physics bodies and its
    // sources stay silent.
    if (build.isTemplate) return;
    // The bodies of the whole run are added between hold and release, so nothing may return from
    // in between.
    if (PhysicsWorld* physics = w.physics()) physics->holdStatics();
    for (const auto& h : build.created)
        if (GameObject* o = w.object(h)) addPhysics(*o, *defOf(*o));
    if (PhysicsWorld* physics = w.physics()) physics->releaseStatics();
    // Sources start on their own once their object is live.
    for (const auto& h : build.created) {
        GameObject* o = w.object(h);
        if (!o || !o->activeInHierarchy()) continue;
        auto* s = w.part<AudioSource>(*o);
        if (s && s->playOnAwake()) s->play();
    }
}

void SceneBuilder::addPhysics(GameObject& o, const ObjectDef& def) {
    World& w = engine_.world();
    PhysicsWorld* physics = w.physics();
    if (!physics || !def.collider) return;
    const ColliderDef& c = *def.collider;
    Vec3 ws = w.worldScale(o);
    // Sizes must stay positive under a mirrored scale: size 3 at scale -2 gives a half extent of 3
    // * 2 * 0.5 = 3.
    Vec3 s{std::fabs(ws.x), std::fabs(ws.y), std::fabs(ws.z)};
    PhysicsBodyDesc d;
    d.key = physicsKey(o.handle());
    d.shape.kind = c.shape;
    d.shape.halfExtents = {c.size.x * s.x * 0.5f, c.size.y * s.y * 0.5f, c.size.z * s.z * 0.5f};
    float widest = std::max(s.x, std::max(s.y, s.z));
    bool upright = c.shape == ShapeKind::Capsule || c.shape == ShapeKind::Cylinder;
    // Upright shapes stretch in y through their height, so their radius follows x and z alone.
    // With radius 0.5 and scale (1, 3, 2) a capsule gets 0.5 * 2 = 1, a sphere 0.5 * 3 = 1.5.
    d.shape.radius = c.radius * (upright ? std::max(s.x, s.z) : widest);
    d.shape.height = c.height * s.y;
    d.shape.center = {c.center.x * s.x, c.center.y * s.y, c.center.z * s.z};
    d.position = o.position();
    d.rotation = o.rotation().usable();
    d.trigger = c.trigger;
    d.enabled = o.activeInHierarchy();
    const std::uint8_t hears = w.physicsHooks(o);
    d.reportsContacts = hears & kHearsContacts;
    d.reportsTriggers = hears & kHearsTriggers;
    // Take a hull with a turret that has only a collider. Both find the hull as rig and share its
    // id: the hull because carriesColliders is true, the turret because its rig is another object.
    // A lone ball is its own rig with nothing below it and gets no assembly.
    const GameObject* rig = rigOf(w, o);
    // A body alone is no assembly, so a world without parts never pays for telling them apart.
    if (rig && (rig != &o || carriesColliders(def))) d.assembly = static_cast<std::uint32_t>(rig->id());
    if (def.body) {
        const BodyDef& b = *def.body;
        d.mass = b.mass;
        d.kinematic = b.kinematic;
        d.useGravity = b.useGravity;
        d.ccd = b.ccd;
        d.lockPosition = b.lockPosition;
        d.lockRotation = b.lockRotation;
        d.velocity = b.velocity;
        d.friction = c.friction.value_or(b.friction);
        d.restitution = b.restitution;
        d.linearDamping = b.linearDamping;
        auto* body = w.part<RigidBody>(o);
        if (body) w.setBodyId(o, physics->add(d));
    } else {
        // Under a body it is a part of that body, following its every step; else scenery.
        d.isStatic = rig == nullptr;
        d.kinematic = rig != nullptr;
        // Without its own friction the descriptor's default stays; the friction of a body above is
        // not used.
        if (c.friction) d.friction = *c.friction;
        auto* col = w.part<Collider>(o);
        if (col) w.setStaticId(o, physics->add(d));
    }
}

}  // namespace barrage
