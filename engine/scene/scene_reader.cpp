// The JSON side of the scene loader: text to definitions, every local fault reported with its path.
// The only translation unit that includes nlohmann.
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_script.h"
#include "engine/scene/json_document.h"
#include "engine/scene/json_nesting.h"
#include "engine/scene/json_plain_parse.h"
#include "engine/scene/json_values.h"
#include "engine/scene/scene_body_nesting.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_references.h"
#include "engine/scene/scene_text.h"

namespace barrage {
namespace scene_internal {
namespace {

// Turns JSON text into scene, scene list and settings definitions, gathering faults instead of
// stopping at the first. parseDocument makes a Json tree; SceneReader then walks it from the root
// down, copying members into the definitions and noting in ReadDoubts where a fault may have
// hidden something. loadSceneText runs the cross-reference and body nesting checks last, as they
// need the whole scene, and skips them if the object limit cut reading short. Definitions start
// with their defaults, so a missing or refused member generally leaves the default standing. The
// loaders compare the number of error lines before and after to decide their result.
bool parseDocument(const std::string& text, const std::string& file, LoadErrors& errors, Json& out) {
    // Checked again here because text can reach the loaders without having come through a file.
    if (text.size() > kMaxFileBytes) {
        addError(errors, file, {}, "larger than 16 MiB, the most a scene file may be");
        return false;
    }
    // Most files take the quick way; the full parser reads the rest and words their faults.
    if (Json quick; PlainJsonParser(text).parse(quick)) {
        out = std::move(quick);
        return true;
    }
    // Has to come before the full parse, so that text nested too deeply is turned away with a line
    // and column before a tree is built from it.
    if (auto at = findExcessNesting(text, kMaxNesting)) {
        addError(errors, file, {},
                 "line " + std::to_string(at->line) + ", column " + std::to_string(at->column) +
                     ": nested deeper than " + std::to_string(kMaxNesting) + " levels");
        return false;
    }
    DocumentBuilder builder;
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text, &builder);
    } catch (const std::exception& e) {
        addError(errors, file, {}, makeValidUtf8(e.what()));
        return false;
    }
    if (!parsed) {  // the syntax fault alone: what came before it may be its echo
        const DocumentFault& f = builder.faults.back();
        addError(errors, file, f.path, f.message);
        return false;
    }
    // Faults noted in text that still parsed are reported, yet the tree is handed on and the
    // result is true, so the members get checked as well. A caller must therefore not take true to
    // mean free of faults; the loaders count error lines for that.
    for (const DocumentFault& f : builder.faults) addError(errors, file, f.path, f.message);
    out = std::move(builder.root);
    return true;
}

// Words a kind for the "expected ..." and "cannot give ..." messages. The switch has no default,
// so a compiler can warn when a new kind is left out; the last return covers a value outside the
// enumeration.
const char* kindText(ValueKind kind) {
    switch (kind) {
        case ValueKind::None: return "nothing";
        case ValueKind::Bool: return "true or false";
        case ValueKind::Int: return "an integer";
        case ValueKind::Float: return "a number";
        case ValueKind::String: return "a text";
        case ValueKind::Vec3: return "[x, y, z]";
        case ValueKind::Color: return "a colour";
        case ValueKind::Handle: return "a reference";
    }
    return "a value";
}

// Length and characters are both tested, since the search alone would accept an empty text.
// Leading zeros count as digits, which is one reason the id is kept as a text and not a number.
bool isGameId(const std::string& s) {
    return s.size() == 7 && s.find_first_not_of("0123456789") == std::string::npos;
}

// Range tests handed to the number readers together with the words for the same range. The two are
// separate arguments, so a changed limit needs its message changed too.
bool atLeastZero(double x) { return x >= 0; }
bool aboveZero(double x) { return x > 0; }
bool zeroToOne(double x) { return x >= 0 && x <= 1; }
bool zeroToTen(double x) { return x >= 0 && x <= 10; }

// Reads one scene. The object count, the limit flag and the doubts build up over the whole file
// and are not reset, so a new file needs a new reader. The registry is kept by reference and its
// class names are viewed, so it must outlive the reader.
class SceneReader : public JsonReader {
public:
    SceneReader(const std::string& file, const Registry& registry, LoadErrors& errors)
        : JsonReader(file, errors), registry_(registry) {
        for (const auto& c : registry.classes()) classNames_.push_back(c->name);
    }

    // False when the file is no scene at all (wrong root or format).
    bool read(const Json& root, SceneDef& scene);
    // False when reading stopped at the object limit, so references cannot be judged.
    bool complete() const { return !tooMany_; }
    // Of use once read() has returned, as doubts are added during the walk. The reference leads
    // into the reader.
    const ReadDoubts& doubts() const { return doubts_; }

private:
    void readPhysics(const Json& j, const std::string& path, PhysicsDef& out);
    void readSky(const Json& j, const std::string& path, SceneDef& scene);
    void readObjects(const Json& j, const std::string& path, std::vector<ObjectDef>& out);
    // False means there is nothing to keep; an object with broken members still gives true and is
    // kept.
    bool readObject(const Json& j, const std::string& path, ObjectDef& o);
    void readBody(const Json& j, const std::string& path, BodyDef& b);
    void readCollider(const Json& j, const std::string& path, ColliderDef& c, ShapeKind drawn);
    void readAudio(const Json& j, const std::string& path, AudioDef& a);
    void readCamera(const Json& j, const std::string& path, CameraDef& c);
    bool readUi(const Json& j, const std::string& path, UiDef& ui);
    bool readUiKind(const Json& j, const std::string& path, UiDef::Kind& out);
    void readBinding(const Json& j, const std::string& path, std::optional<BindingDef>& out);
    // False just when the JSON value is not an object; a behaviour with a bad type or bad fields
    // still gives true.
    bool readBehaviour(const Json& j, const std::string& path, BehaviourDef& b);
    bool readField(const ClassInfo& cls, const FieldInfo& field, const Json& j, const std::string& path,
                   FieldDef& out);
    // Writes `out` only on success; on failure the fault has been reported and `out` is as it was.
    bool readPlain(ValueKind kind, const Json& j, const std::string& path, Value& out);
    std::optional<RefDef> readRef(const Json& j, const std::string& path, bool allowTemplate);

    const Registry& registry_;
    // Candidates for "did you mean" hints when a behaviour or a binding names an unknown class.
    std::vector<std::string_view> classNames_;
    // `objects` holds the paths of objects whose components or behaviours may be incomplete;
    // `objectsMissing` says that some object or id may have been lost. The reference check
    // receives both.
    ReadDoubts doubts_;
    // Counts objects at any depth, templates and children included, towards one limit for the
    // file.
    std::size_t objects_ = 0;
    // Set once, when the limit is passed; from then on readObject returns at once without another
    // message.
    bool tooMany_ = false;
};

bool SceneReader::read(const Json& root, SceneDef& scene) {
    if (!root.is_object()) {
        expected({}, "a scene {\"format\": 1, ...}", root);
        return false;
    }
    // The format is looked at before and after the key check, with a different last argument, and
    // a failure in either place ends reading before any member is taken.
    if (!readFormat(root, "a scene file", false)) return false;
    checkKeys(root, {}, {"format", "name", "physics", "sky", "templates", "objects"});
    if (!readFormat(root, "a scene file", true)) return false;
    member(root, "name", {}, [&](const Json& v, const std::string& p) { readString(v, p, scene.name); });
    member(root, "physics", {},
           [&](const Json& v, const std::string& p) { readPhysics(v, p, scene.physics); });
    member(root, "sky", {}, [&](const Json& v, const std::string& p) { readSky(v, p, scene); });
    member(root, "templates", {}, [&](const Json& v, const std::string& p) {
        if (!isObject(v, p)) return;
        for (auto it = v.begin(); it != v.end(); ++it) {
            // The key becomes part of a JSON pointer, so its own separators are escaped: a
            // template named "a/b" is reported under "/templates/a~1b".
            std::string at = p + "/" + pointerToken(it.key());
            if (it.key().empty()) {
                error(at, "a template needs a name");
                continue;
            }
            ObjectDef o;
            // Templates are kept under their JSON key, which is what "$name" refers to; the
            // object's own "name" member plays no part in it.
            if (readObject(it.value(), at, o)) scene.templates.emplace(it.key(), std::move(o));
        }
    });
    member(root, "objects", {},
           [&](const Json& v, const std::string& p) { readObjects(v, p, scene.objects); });
    // True even when members had faults: the root was a scene, and that is all this result says.
    return true;
}

void SceneReader::readPhysics(const Json& j, const std::string& path, PhysicsDef& out) {
    if (!isObject(j, path)) return;
    checkKeys(j, path, {"gravity", "fixedStep", "maxStepsPerFrame"});
    member(j, "gravity", path, [&](const Json& v, const std::string& p) { readVec3(v, p, out.gravity); });
    member(j, "fixedStep", path, [&](const Json& v, const std::string& p) {
        // 0 is refused along with negative steps, while 0.1 itself is accepted.
        readFloat(v, p, out.fixedStep, "a number above 0 and at most 0.1",
                  [](double x) { return x > 0 && x <= 0.1; });
    });
    member(j, "maxStepsPerFrame", path,
           [&](const Json& v, const std::string& p) { readInt(v, p, out.maxStepsPerFrame, 1, 20); });
}

void SceneReader::readSky(const Json& j, const std::string& path, SceneDef& scene) {
    if (!isObject(j, path)) return;
    checkKeys(j, path, {"top", "bottom"});
    member(j, "top", path, [&](const Json& v, const std::string& p) { readColor(v, p, scene.skyTop); });
    member(j, "bottom", path, [&](const Json& v, const std::string& p) { readColor(v, p, scene.skyBottom); });
}

// Fills a list of objects, either the scene's or one object's children; readObject calls back here
// for the latter, so the two together walk the tree. Entries that cannot be kept are left out, and
// since an id may go with them, the loss is noted as a doubt.
void SceneReader::readObjects(const Json& j, const std::string& path, std::vector<ObjectDef>& out) {
    if (!j.is_array()) {
        expected(path, "an array of objects", j);
        doubts_.objectsMissing = true;
        return;
    }
    out.reserve(j.size());
    // The flag may be set deep inside a child, and testing it here makes each enclosing list stop
    // as well.
    for (std::size_t i = 0; i < j.size() && !tooMany_; ++i) {
        ObjectDef o;
        if (readObject(j[i], path + "/" + std::to_string(i), o))
            out.push_back(std::move(o));
        else
            doubts_.objectsMissing = true;
    }
}

// Reads one object and, through readObjects, its descendants. Members are taken in the order
// written here, not the order of the file, and some steps lean on earlier ones: the shape comes
// before catchShadows and the collider, and the collider before the body.
bool SceneReader::readObject(const Json& j, const std::string& path, ObjectDef& o) {
    if (tooMany_ || !isObject(j, path)) return false;
    // Counted before its children are read. Exactly kMaxObjects objects pass; the next one sets
    // the flag and gives the single message about it.
    if (++objects_ > kMaxObjects) {
        tooMany_ = true;
        error(path, "more than " + std::to_string(kMaxObjects) + " objects in one file");
        return false;
    }
    o.jsonPath = path;
    auto unplaced =
        checkKeys(j, path, {"name",   "id",        "tag",   "active",     "position", "rotation",    "scale",
                            "shape",  "color",     "trail", "body",       "collider", "audio",       "ui",
                            "camera", "animation", "burst", "behaviours", "children", "catchShadows"});
    // A garbled key may have been a component, the behaviours, the children or the id that
    // references are looking for.
    for (const Json* v : unplaced) {
        // A list or an object under a key that could not be placed may have been a component or
        // the behaviours, so what this object has is in doubt.
        if (v->is_array() || v->is_object()) doubts_.objects.insert(path);
        // A list may have been the children, and a text may have been the id if the object has
        // none: if "idd": "door" comes back here without an "id" beside it, a later "@door" may
        // not be to blame.
        if (v->is_array() || (v->is_string() && !lookup(j, "id"))) doubts_.objectsMissing = true;
    }
    // Reported, but reading goes on, so the object stays in the scene and its other members are
    // still checked.
    if (!lookup(j, "name")) error(path, "missing \"name\"");
    member(j, "name", path, [&](const Json& v, const std::string& p) { readString(v, p, o.name); });
    member(j, "id", path, [&](const Json& v, const std::string& p) {
        // An empty id could not be referred to, as readRef wants at least one character after "@".
        // The doubt is noted because references may have meant this object.
        if (v.is_string() && !v.get_ref<const std::string&>().empty()) {
            o.id = v.get<std::string>();
        } else {
            expected(p, "a non-empty text", v);
            doubts_.objectsMissing = true;
        }
    });
    member(j, "tag", path, [&](const Json& v, const std::string& p) { readString(v, p, o.tag); });
    member(j, "active", path, [&](const Json& v, const std::string& p) { readBool(v, p, o.active); });
    member(j, "position", path, [&](const Json& v, const std::string& p) { readVec3(v, p, o.position); });
    member(j, "rotation", path, [&](const Json& v, const std::string& p) { readVec3(v, p, o.rotation); });
    member(j, "scale", path, [&](const Json& v, const std::string& p) { readVec3(v, p, o.scale); });
    member(j, "shape", path, [&](const Json& v, const std::string& p) { readShape(v, p, o.shape.kind); });
    member(j, "color", path, [&](const Json& v, const std::string& p) { readColor(v, p, o.shape.color); });
    member(j, "trail", path, [&](const Json& v, const std::string& p) {
        readFloat(v, p, o.shape.trail, "a number of seconds from 0 to 10", zeroToTen);
    });
    member(j, "catchShadows", path, [&](const Json& v, const std::string& p) {
        readBool(v, p, o.shape.catchesShadows);
        // Works on the shape read above, so it holds wherever "shape" stands in the file. Writing
        // false is accepted for any shape.
        if (o.shape.catchesShadows && o.shape.kind != ShapeKind::Box)
            error(p, "only a drawn box catches shadows");
    });
    // A component whose settings are broken still counts as present, so references to it do not
    // add faults of their own.
    member(j, "collider", path, [&](const Json& v, const std::string& p) {
        // The drawn shape is passed along as the collider's starting shape, which is why "shape"
        // must have been read by now.
        readCollider(v, p, o.collider.emplace(), o.shape.kind);
    });
    member(j, "body", path, [&](const Json& v, const std::string& p) {
        readBody(v, p, o.body.emplace());
        // Asks whether a collider was given, not whether it was correct, since the collider is
        // created before its settings are read.
        if (!o.collider) error(p, "a body needs a collider");
    });
    member(j, "audio", path,
           [&](const Json& v, const std::string& p) { readAudio(v, p, o.audio.emplace()); });
    member(j, "ui", path, [&](const Json& v, const std::string& p) {
        // Without a known kind the element may not be what a reference expects, so the object is
        // marked as doubtful.
        if (!readUi(v, p, o.ui.emplace())) doubts_.objects.insert(path);
    });
    member(j, "camera", path,
           [&](const Json& v, const std::string& p) { readCamera(v, p, o.camera.emplace()); });
    member(j, "animation", path, [&](const Json& v, const std::string& p) { readBool(v, p, o.animation); });
    member(j, "burst", path, [&](const Json& v, const std::string& p) { readBool(v, p, o.burst); });
    member(j, "behaviours", path, [&](const Json& v, const std::string& p) {
        if (!v.is_array()) {
            expected(p, "an array of behaviours", v);
            doubts_.objects.insert(path);
            return;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            BehaviourDef b;
            // A failed entry is left out and the object marked, so that a reference to the lost
            // behaviour can be judged with that in mind.
            if (readBehaviour(v[i], p + "/" + std::to_string(i), b))
                o.behaviours.push_back(std::move(b));
            else
                doubts_.objects.insert(path);
        }
    });
    // Children are read last and depth first, and their paths continue this one, as in
    // "/objects/4/children/0".
    member(j, "children", path, [&](const Json& v, const std::string& p) { readObjects(v, p, o.children); });
    return true;
}

// Reads the body's settings over the defaults in BodyDef. Two JSON keys differ from their fields:
// "gravity" sets useGravity and "damping" sets linearDamping.
void SceneReader::readBody(const Json& j, const std::string& path, BodyDef& b) {
    if (!isObject(j, path)) return;
    checkKeys(j, path,
              {"mass", "kinematic", "gravity", "ccd", "lockPosition", "lockRotation", "velocity", "friction",
               "restitution", "damping"});
    member(j, "mass", path, [&](const Json& v, const std::string& p) {
        // 0 is refused here, unlike for friction and restitution below, where it is a usable
        // setting.
        readFloat(v, p, b.mass, "a number above 0", aboveZero);
    });
    member(j, "kinematic", path, [&](const Json& v, const std::string& p) { readBool(v, p, b.kinematic); });
    member(j, "gravity", path, [&](const Json& v, const std::string& p) { readBool(v, p, b.useGravity); });
    member(j, "ccd", path, [&](const Json& v, const std::string& p) { readBool(v, p, b.ccd); });
    member(j, "lockPosition", path,
           [&](const Json& v, const std::string& p) { readBool3(v, p, b.lockPosition); });
    member(j, "lockRotation", path,
           [&](const Json& v, const std::string& p) { readBool3(v, p, b.lockRotation); });
    member(j, "velocity", path, [&](const Json& v, const std::string& p) { readVec3(v, p, b.velocity); });
    member(j, "friction", path, [&](const Json& v, const std::string& p) {
        readFloat(v, p, b.friction, "a number of at least 0", atLeastZero);
    });
    member(j, "restitution", path, [&](const Json& v, const std::string& p) {
        readFloat(v, p, b.restitution, "a number of at least 0", atLeastZero);
    });
    member(j, "damping", path, [&](const Json& v, const std::string& p) {
        readFloat(v, p, b.linearDamping, "a number from 0 to 1", zeroToOne);
    });
}

void SceneReader::readCollider(const Json& j, const std::string& path, ColliderDef& c, ShapeKind drawn) {
    // Done before the test for an object, so even a collider with broken settings has the drawn
    // shape. A drawn sphere with an empty collider gets a sphere; an object that draws nothing
    // keeps the Box default; a "shape" inside the collider overrides both.
    if (drawn != ShapeKind::None) c.shape = drawn;
    if (!isObject(j, path)) return;
    checkKeys(j, path, {"shape", "trigger", "size", "radius", "height", "center", "friction"});
    member(j, "shape", path, [&](const Json& v, const std::string& p) { readShape(v, p, c.shape); });
    member(j, "trigger", path, [&](const Json& v, const std::string& p) { readBool(v, p, c.trigger); });
    member(j, "size", path, [&](const Json& v, const std::string& p) {
        // The test goes with the three extents, and 0 is allowed, so a box may be flat. The radius
        // below must be above 0.
        readVec3(v, p, c.size, "a number of at least 0", atLeastZero);
    });
    member(j, "radius", path, [&](const Json& v, const std::string& p) {
        readFloat(v, p, c.radius, "a number above 0", aboveZero);
    });
    member(j, "height", path, [&](const Json& v, const std::string& p) {
        readFloat(v, p, c.height, "a number of at least 0", atLeastZero);
    });
    member(j, "center", path, [&](const Json& v, const std::string& p) { readVec3(v, p, c.center); });
    member(j, "friction", path, [&](const Json& v, const std::string& p) {
        // The optional is filled only when the key is there. Left out, it stays empty and the
        // body's friction holds; written as 0, it is a real value that overrides the body's.
        readFloat(v, p, c.friction.emplace(), "a number of at least 0", atLeastZero);
    });
}

// Reads the settings as they stand. Whether the clip exists is not asked here, since that needs
// the sounds folder; checkClips does it for `barrage check`.
void SceneReader::readAudio(const Json& j, const std::string& path, AudioDef& a) {
    if (!isObject(j, path)) return;
    checkKeys(j, path, {"clip", "volume", "playOnAwake", "loop", "playOnEnter", "enterTag", "playOnDestroy"});
    member(j, "clip", path, [&](const Json& v, const std::string& p) { readString(v, p, a.clip); });
    member(j, "volume", path, [&](const Json& v, const std::string& p) {
        readFloat(v, p, a.volume, "a number from 0 to 1", zeroToOne);
    });
    member(j, "playOnAwake", path,
           [&](const Json& v, const std::string& p) { readBool(v, p, a.playOnAwake); });
    member(j, "loop", path, [&](const Json& v, const std::string& p) { readBool(v, p, a.loop); });
    member(j, "playOnEnter", path,
           [&](const Json& v, const std::string& p) { readBool(v, p, a.playOnEnter); });
    member(j, "playOnDestroy", path,
           [&](const Json& v, const std::string& p) { readBool(v, p, a.playOnDestroy); });
    member(j, "enterTag", path, [&](const Json& v, const std::string& p) { readString(v, p, a.enterTag); });
}

void SceneReader::readCamera(const Json& j, const std::string& path, CameraDef& c) {
    if (!isObject(j, path)) return;
    checkKeys(j, path, {"fov"});
    member(j, "fov", path, [&](const Json& v, const std::string& p) {
        // Both ends are accepted. 180 has to stay out, because a perspective view works with the
        // tangent of half the angle, which has no finite value there.
        readFloat(v, p, c.fov, "a number from 1 to 179", [](double x) { return x >= 1 && x <= 179; });
    });
}

// Matches the kind exactly, capitals included, so "Button" is refused. On failure `out` keeps its
// value, and the caller must go by the result.
bool SceneReader::readUiKind(const Json& j, const std::string& path, UiDef::Kind& out) {
    static constexpr std::pair<std::string_view, UiDef::Kind> kKinds[] = {{"panel", UiDef::Kind::Panel},
                                                                          {"label", UiDef::Kind::Label},
                                                                          {"button", UiDef::Kind::Button},
                                                                          {"slider", UiDef::Kind::Slider}};
    if (j.is_string())
        for (const auto& [name, kind] : kKinds)
            if (j.get_ref<const std::string&>() == name) {
                out = kind;
                return true;
            }
    expected(path, "panel, label, button or slider", j);
    return false;
}

// False when the kind of element could not be made out.
bool SceneReader::readUi(const Json& j, const std::string& path, UiDef& ui) {
    if (!isObject(j, path)) return false;
    checkKeys(j, path,
              {"type",         "anchor", "offset", "size",          "fontSize",  "text",      "color",
               "interactable", "value",  "min",    "max",           "onClick",   "onPress",   "onRelease",
               "keys",         "sound",  "tapKey", "backgroundKey", "anchorMax", "offsetMax", "grid",
               "opens",        "closes", "below",  "celebrate",     "mutedText", "portrait"});
    // While this is false, `ui.kind` is just the default, Label. The tests for a fitting kind ask
    // it first, so a misspelt type gives one fault and not another for each button or panel key.
    bool kindKnown = false;
    if (!lookup(j, "type")) error(path, "missing \"type\": panel, label, button or slider");
    member(j, "type", path,
           [&](const Json& v, const std::string& p) { kindKnown = readUiKind(v, p, ui.kind); });
    UiLayout& l = ui.layout;
    member(j, "anchor", path, [&](const Json& v, const std::string& p) {
        readPair(v, p, l.anchorX, l.anchorY, "[x, y]", "a number from 0 to 1", zeroToOne);
    });
    member(j, "offset", path,
           [&](const Json& v, const std::string& p) { readPair(v, p, l.offsetX, l.offsetY, "[x, y]"); });
    member(j, "size", path, [&](const Json& v, const std::string& p) {
        readPair(v, p, l.width, l.height, "[width, height]", "a number of at least 0", atLeastZero);
    });
    member(j, "fontSize", path, [&](const Json& v, const std::string& p) {
        readFloat(v, p, l.fontSize, "a number above 0", aboveZero);
    });
    member(j, "portrait", path, [&](const Json& v, const std::string& p) {
        if (!isObject(v, p)) return;
        checkKeys(v, p, {"anchor", "offset", "size"});
        // Starts from the normal placement, so portrait need name only what differs: with "size"
        // [200, 80] and a portrait that gives just an offset, the size stays 200 by 80. This is
        // why anchor, offset and size are read above.
        UiSpot spot{l.anchorX, l.anchorY, l.offsetX, l.offsetY, l.width, l.height};
        member(v, "anchor", p, [&](const Json& c, const std::string& cp) {
            readPair(c, cp, spot.anchorX, spot.anchorY, "[x, y]", "a number from 0 to 1", zeroToOne);
        });
        member(v, "offset", p, [&](const Json& c, const std::string& cp) {
            readPair(c, cp, spot.offsetX, spot.offsetY, "[x, y]");
        });
        member(v, "size", p, [&](const Json& c, const std::string& cp) {
            readPair(c, cp, spot.width, spot.height, "[width, height]", "a number of at least 0",
                     atLeastZero);
        });
        l.portrait = spot;
    });
    member(j, "anchorMax", path, [&](const Json& v, const std::string& p) {
        // A well-formed anchorMax is what turns stretching on; there is no key of its own for it.
        l.stretch = readPair(v, p, l.anchorMaxX, l.anchorMaxY, "[x, y]", "a number from 0 to 1", zeroToOne);
    });
    member(j, "offsetMax", path, [&](const Json& v, const std::string& p) {
        // Asks whether the key is present, not whether it was read well, so a broken anchorMax
        // does not bring a second fault here.
        if (!lookup(j, "anchorMax"))
            error(p, "offsetMax needs anchorMax: together they give the bottom right corner");
        else
            readPair(v, p, l.offsetMaxX, l.offsetMaxY, "[x, y]");
    });
    member(j, "grid", path, [&](const Json& v, const std::string& p) {
        if (kindKnown && ui.kind != UiDef::Kind::Panel) {
            error(p, "only a panel has a grid");
            return;
        }
        if (!isObject(v, p)) return;
        checkKeys(v, p, {"cell", "gap", "maxColumns", "fit"});
        // Filled apart and stored at the end, so a wrong kind or a value that is not an object
        // leaves the panel without a grid. A fault inside keeps the grid, with defaults for the
        // refused parts.
        UiGrid g;
        member(v, "cell", p, [&](const Json& c, const std::string& cp) {
            readPair(c, cp, g.cellWidth, g.cellHeight, "[width, height]", "a number above 0", aboveZero);
        });
        member(v, "gap", p, [&](const Json& c, const std::string& cp) {
            readPair(c, cp, g.gapX, g.gapY, "[x, y]", "a number of at least 0", atLeastZero);
        });
        member(v, "maxColumns", p,
               [&](const Json& c, const std::string& cp) { readInt(c, cp, g.maxColumns, 0, 1000); });
        member(v, "fit", p, [&](const Json& c, const std::string& cp) { readBool(c, cp, g.fit); });
        ui.grid = g;
    });
    // Shared by "opens" and "closes". The false passed to readRef refuses "$template": a click
    // shows and hides objects of the scene.
    auto shows = [&](const char* name, std::optional<RefDef>& slot) {
        member(j, name, path, [&](const Json& v, const std::string& p) {
            if (kindKnown && ui.kind != UiDef::Kind::Button)
                error(p, std::string("only a button has ") + name);
            else
                slot = readRef(v, p, false);
        });
    };
    shows("opens", ui.opens);
    shows("closes", ui.closes);
    member(j, "below", path, [&](const Json& v, const std::string& p) {
        // The same dependence as for offsetMax: without anchorMax there is no stretched top edge
        // to move.
        if (!lookup(j, "anchorMax"))
            error(p, "below needs anchorMax: it moves the top edge of a stretched element");
        else
            ui.below = readRef(v, p, false);
    });
    member(j, "text", path, [&](const Json& v, const std::string& p) { readString(v, p, ui.text); });
    member(j, "mutedText", path, [&](const Json& v, const std::string& p) {
        std::string text;
        // Read into a local first, so `mutedText` stays empty unless a proper text was given; an
        // empty text that was written out still counts as given.
        if (kindKnown && ui.kind != UiDef::Kind::Button)
            error(p, "only a button has mutedText");
        else if (readString(v, p, text))
            ui.mutedText = std::move(text);
    });
    member(j, "color", path, [&](const Json& v, const std::string& p) {
        // Set when a colour was read, so that a colour written in the file can be told from the
        // default one.
        ui.hasColor = readColor(v, p, ui.color) || ui.hasColor;
    });
    member(j, "interactable", path,
           [&](const Json& v, const std::string& p) { readBool(v, p, ui.interactable); });
    // Stays true while value, min and max are either absent or well read. One that could not be
    // read leaves its default behind, and comparing that would blame numbers the file does not
    // contain.
    bool rangeRead = true;
    member(j, "value", path,
           [&](const Json& v, const std::string& p) { rangeRead = readFloat(v, p, ui.value); });
    // The read stands before the flag in the &&, so it is done, and its faults reported, even
    // after "value" has failed.
    member(j, "min", path,
           [&](const Json& v, const std::string& p) { rangeRead = readFloat(v, p, ui.min) && rangeRead; });
    member(j, "max", path,
           [&](const Json& v, const std::string& p) { rangeRead = readFloat(v, p, ui.max) && rangeRead; });
    // Only sliders have their range judged. A value outside it is moved to the nearer end without
    // a fault: min 0, max 10 and value 12 give 10. An equal min and max is refused. The fault
    // points at "max" if written, else at "min": a lone min of 2 clashes with the default max of
    // 1.
    if (kindKnown && ui.kind == UiDef::Kind::Slider && rangeRead) {
        if (ui.min < ui.max)
            ui.value = ui.value < ui.min ? ui.min : (ui.value > ui.max ? ui.max : ui.value);
        else
            error(path + (lookup(j, "max") ? "/max" : "/min"), "expected max above min, got min " +
                                                                   formatNumber(ui.min) + " and max " +
                                                                   formatNumber(ui.max));
    }
    // Reads a single key name for one kind of element. `slot` is filled only when the name is
    // recognised, so it stays empty after a fault.
    auto oneKey = [&](const char* name, UiDef::Kind kind, const char* kindName, std::optional<Key>& slot) {
        member(j, name, path, [&](const Json& v, const std::string& p) {
            if (kindKnown && ui.kind != kind) {
                error(p, std::string("only a ") + kindName + " has " + name);
                return;
            }
            std::string text;
            Key key;
            if (!readString(v, p, text)) return;
            if (parseKey(text, key))
                slot = key;
            else
                error(p,
                      "expected a key name (Escape, Left, Right, Up, Down, Space, Enter, F3, F12, A to Z), "
                      "got \"" +
                          clipText(text, 60) + "\"");
        });
    };
    oneKey("tapKey", UiDef::Kind::Button, "button", ui.tapKey);
    oneKey("backgroundKey", UiDef::Kind::Panel, "panel", ui.backgroundKey);
    member(j, "celebrate", path, [&](const Json& v, const std::string& p) {
        if (kindKnown && ui.kind != UiDef::Kind::Panel && ui.kind != UiDef::Kind::Label)
            error(p, "only a panel or a label celebrates");
        else
            readBool(v, p, ui.celebrate);
    });
    member(j, "sound", path, [&](const Json& v, const std::string& p) {
        if (kindKnown && ui.kind != UiDef::Kind::Button)
            error(p, "only a button has a sound");
        else
            readString(v, p, ui.sound);
    });
    // Shared by the three button events. The slot stays empty unless readBinding accepts the whole
    // binding.
    auto binding = [&](const char* key, std::optional<BindingDef>& slot) {
        member(j, key, path, [&](const Json& v, const std::string& p) {
            if (kindKnown && ui.kind != UiDef::Kind::Button) {
                error(p, std::string("only a button has ") + key);
                return;
            }
            readBinding(v, p, slot);
        });
    };
    binding("onClick", ui.onClick);
    binding("onPress", ui.onPress);
    binding("onRelease", ui.onRelease);
    member(j, "keys", path, [&](const Json& v, const std::string& p) {
        if (kindKnown && ui.kind != UiDef::Kind::Button) {
            error(p, "only a button has keys");
            return;
        }
        if (!v.is_array()) {
            expected(p, "an array of key names", v);
            return;
        }
        // Items are judged one at a time: a bad name is reported under its own index and the good
        // ones around it are kept, in order.
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::string name;
            Key key;
            std::string item = p + "/" + std::to_string(i);
            if (!readString(v[i], item, name)) continue;
            if (parseKey(name, key))
                ui.keys.push_back(key);
            else
                error(item,
                      "expected a key name (Escape, Left, Right, Up, Down, Space, Enter, F3, F12, A to Z), "
                      "got \"" +
                          name + "\"");
        }
    });
    // Speaks of the kind alone; faults in other members do not make it false.
    return kindKnown;
}

// Reads what a button event calls. The call is resolved first, as the operation decides whether a
// target and an argument belong with it. The binding is built apart and stored only if it is
// sound, so `out` never holds half of one.
void SceneReader::readBinding(const Json& j, const std::string& path, std::optional<BindingDef>& out) {
    if (!isObject(j, path)) return;
    checkKeys(j, path, {"target", "call", "arg"});
    const Json* call = lookup(j, "call");
    if (!call) {
        error(path, "missing \"call\": expected \"Class.operation\"");
        return;
    }
    // Splits at the first dot: in "Door.open" it is at 4, giving class "Door" and operation
    // "open". A call that is not a text is given npos, so it is refused with the badly formed
    // ones.
    std::size_t dot = call->is_string() ? call->get_ref<const std::string&>().find('.') : std::string::npos;
    // The order matters: the size is asked for last, when the value is known to be a text. ".open"
    // fails on dot 0, and "Door." because 4 + 1 is its whole length.
    if (dot == std::string::npos || dot == 0 || dot + 1 == call->get_ref<const std::string&>().size()) {
        expected(path + "/call", "\"Class.operation\"", *call);
        return;
    }
    const std::string& text = call->get_ref<const std::string&>();
    BindingDef b;
    b.className = text.substr(0, dot);
    b.operation = text.substr(dot + 1);
    const ClassInfo* cls = registry_.find(b.className);
    if (!cls) {
        error(path + "/call", "unknown class \"" + b.className + "\"" + suggestion(b.className, classNames_));
        return;
    }
    const OperationInfo* op = cls->operation(b.operation);
    if (!op) {
        // Collected just for the hint, so a correct call does not pay for it.
        std::vector<std::string_view> names;
        for (const auto& o : cls->operations) names.push_back(o.name);
        error(path + "/call",
              cls->name + " has no operation \"" + b.operation + "\"" + suggestion(b.operation, names));
        return;
    }
    // Gathers the outcome of target and argument instead of returning at the first fault, so both
    // can be reported in one go.
    bool ok = true;
    const Json* target = lookup(j, "target");
    if (op->classWide) {
        if (target) {
            error(path + "/target", text + " is class-wide and takes no target");
            ok = false;
        }
    } else if (!target) {
        error(path,
              text + " needs a \"target\": the \"@id\" of an object with a " + cls->name + " behaviour");
        ok = false;
    } else {
        // Checks the form of the reference and no more; the object it names may stand further on
        // in the file.
        b.target = readRef(*target, path + "/target", false);
        ok = b.target.has_value();
    }
    const Json* arg = lookup(j, "arg");
    if (op->arg == ValueKind::None) {
        if (arg) {
            error(path + "/arg", text + " takes no argument, got " + describe(*arg));
            ok = false;
        }
    } else if (!arg) {
        error(path, text + " needs an \"arg\": " + kindText(op->arg));
        ok = false;
    } else {
        // readPlain comes first in the &&, so a bad argument is reported even if the target was
        // already at fault.
        ok = readPlain(op->arg, *arg, path + "/arg", b.arg) && ok;
    }
    if (ok) out = std::move(b);
}

// Reads the class name and then the fields that the scene sets. Apart from a value that is not an
// object, faults still give true, so the behaviour stays in its object's list.
bool SceneReader::readBehaviour(const Json& j, const std::string& path, BehaviourDef& b) {
    if (!isObject(j, path)) return false;
    b.jsonPath = path;
    // A behaviour with a broken type stays in the definition with that type: references to it
    // then count as satisfied instead of adding faults of their own.
    auto type = j.find("type");
    if (type == j.end()) {
        error(path, "missing \"type\": the behaviour's class");
        return true;
    }
    if (!readString(*type, path + "/type", b.type)) return true;
    const ClassInfo* cls = registry_.find(b.type);
    if (!cls) {
        error(path + "/type",
              "unknown class \"" + clipText(b.type, 60) + "\"" + suggestion(b.type, classNames_));
        return true;
    }
    // Just the fields a scene may set, so a hint does not suggest one that would then be refused.
    std::vector<std::string_view> names;
    for (const auto& f : cls->fields)
        if (f.sceneSettable) names.push_back(f.name);
    // Goes over what was written, not over the class's fields, so unknown keys come to light.
    // Fields the scene leaves out do not appear in `b.fields`.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type") continue;
        std::string p = path + "/" + pointerToken(key);
        const FieldInfo* field = cls->field(key);
        if (!field) {
            error(p, cls->name + " has no field \"" + clipText(key, 60) + "\"" + suggestion(key, names));
        } else if (!field->sceneSettable) {
            error(p, "field " + key + " of " + cls->name + " cannot be set from scene data");
        } else {
            FieldDef f;
            f.name = key;
            // A field that could not be read is dropped by itself; the behaviour and its other
            // fields remain.
            if (readField(*cls, *field, it.value(), p, f)) b.fields.push_back(std::move(f));
        }
    }
    return true;
}

// Reads one field by its declared kind. Plain kinds go into `value`; a handle becomes either an
// empty handle, for null, or a reference to be resolved when the scene is built.
bool SceneReader::readField(const ClassInfo& cls, const FieldInfo& field, const Json& j,
                            const std::string& path, FieldDef& out) {
    if (field.type.kind != ValueKind::Handle) return readPlain(field.type.kind, j, path, out.value);
    // Comes before the audio clip test, since null is the one thing such a field accepts.
    if (j.is_null()) {
        out.value = RawHandle{};
        return true;
    }
    if (field.type.pool == PoolKind::AudioClip) {
        error(path, "field " + field.name + " of " + cls.name +
                        " holds an audio clip, which scene data cannot set; expected null");
        return false;
    }
    // Unlike the references in UI elements and bindings, a behaviour's field may name a template,
    // as spawners do.
    out.ref = readRef(j, path, true);
    return out.ref.has_value();
}

// Reads each kind into a local of exactly the type `Value` is to hold and assigns it after
// success. That type matters to later readers: checkRepeats, for one, looks for a float and would
// pass over a period stored as an integer.
bool SceneReader::readPlain(ValueKind kind, const Json& j, const std::string& path, Value& out) {
    switch (kind) {
        case ValueKind::Bool: {
            bool v = false;
            if (!readBool(j, path, v)) return false;
            out = v;
            return true;
        }
        case ValueKind::Int: {
            std::int32_t v = 0;
            if (!readInt(j, path, v)) return false;
            out = v;
            return true;
        }
        case ValueKind::Float: {
            float v = 0;
            if (!readFloat(j, path, v)) return false;
            out = v;
            return true;
        }
        case ValueKind::String: {
            std::string v;
            if (!readString(j, path, v)) return false;
            out = std::move(v);
            return true;
        }
        case ValueKind::Vec3: {
            Vec3 v;
            if (!readVec3(j, path, v)) return false;
            out = v;
            return true;
        }
        case ValueKind::Color: {
            Color v;
            if (!readColor(j, path, v)) return false;
            out = v;
            return true;
        }
        // Neither kind can be written as a plain value, so both end at the message below. Handle
        // fields do not get here, as readField takes them first, but an operation whose argument
        // is a handle does.
        case ValueKind::None:
        case ValueKind::Handle: break;
    }
    error(path, std::string("scene data cannot give ") + kindText(kind) + " here");
    return false;
}

// Takes "@door" apart into the Object kind and the name "door", or "$shot" into Template and
// "shot" where templates are allowed. Whether the name leads anywhere is not asked here; the JSON
// path goes along so that a later message can point to the place.
std::optional<RefDef> SceneReader::readRef(const Json& j, const std::string& path, bool allowTemplate) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // The length test comes first, so an empty text is not indexed, and it also refuses a bare
        // "@" or "$". Null is a fault here; readField deals with it beforehand.
        if (s.size() >= 2 && (s[0] == '@' || (allowTemplate && s[0] == '$'))) {
            RefDef ref;
            ref.kind = s[0] == '@' ? RefDef::Kind::Object : RefDef::Kind::Template;
            ref.name = s.substr(1);
            ref.jsonPath = path;
            return ref;
        }
    }
    expected(path, allowTemplate ? "\"@id\", \"$template\" or null" : "\"@id\"", j);
    return std::nullopt;
}

// Why a listed scene path is unusable, or null when it is fine.
const char* badScenePath(const std::string& name) {
    if (name.empty()) return "a scene file name";
    // Catches "/a.json", "\a.json" and "C:a.json", which would not start from the list's folder.
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
        return "a path relative to the list's folder";
    std::size_t start = 0;
    // Walks the parts between slashes: "act1/boss.json" gives "act1", then "boss.json", and ends
    // with null. "../a.json" is refused for leaving the folder; "a//b.json" and "a/" are refused
    // for an empty part. A name that merely begins with two dots, such as "..a.json", passes.
    while (true) {
        std::size_t end = name.find_first_of("/\\", start);
        std::string_view part(name.data() + start, (end == std::string::npos ? name.size() : end) - start);
        if (part == "..") return "a path inside the list's folder";
        if (part.empty()) return "a path to a scene file";
        if (end == std::string::npos) return nullptr;
        start = end + 1;
    }
}

}  // namespace

// Reads the list's names without touching the disk; whether the files exist is for loadListFile to
// ask.
bool loadSceneListText(const std::string& text, const std::string& displayName, SceneListDef& out,
                       LoadErrors& errors) {
    std::size_t before = errors.lines.size();
    // Clears the scenes alone, because loadListFile has already set `folder` in the same
    // definition.
    out.scenes.clear();
    Json root;
    if (!parseDocument(text, displayName, errors, root)) return false;
    JsonReader r(displayName, errors);
    if (!root.is_object()) {
        r.expected({}, "a scene list {\"format\": 1, \"scenes\": [...]}", root);
        return false;
    }
    if (!r.readFormat(root, "a scene list", false)) return false;
    r.checkKeys(root, {}, {"format", "scenes"});
    if (!r.readFormat(root, "a scene list", true)) return false;
    const Json* scenes = r.lookup(root, "scenes");
    if (!scenes) {
        r.error({}, "missing \"scenes\": the scene files, main menu first");
    } else if (!scenes->is_array()) {
        r.expected("/scenes", "an array of scene file names", *scenes);
    } else if (scenes->empty()) {
        r.error("/scenes", "expected at least one scene");
    } else {
        // The order is kept, as a scene's position is its build index. A bad name is left out,
        // which shifts those after it, but the fault makes the result false.
        for (std::size_t i = 0; i < scenes->size(); ++i) {
            const Json& v = (*scenes)[i];
            std::string path = "/scenes/" + std::to_string(i);
            std::string name;
            if (!r.readString(v, path, name)) continue;
            if (const char* why = badScenePath(name))
                r.expected(path, why, v);
            else
                out.scenes.push_back(std::move(name));
        }
    }
    return errors.lines.size() == before;
}

}  // namespace scene_internal

bool loadSceneText(const std::string& text, const std::string& displayName, const Registry& registry,
                   SceneDef& out, LoadErrors& errors) {
    using namespace scene_internal;
    std::size_t before = errors.lines.size();
    // Reset and named before parsing, so a caller left with a failed load holds an empty scene
    // with its file name, not the remains of an earlier one.
    out = SceneDef{};
    out.file = displayName;
    Json root;
    if (!parseDocument(text, displayName, errors, root)) return false;
    SceneReader reader(displayName, registry, errors);
    // read() must run first, since complete() speaks of what it met. Faults in single members do
    // not prevent the checks below; the doubts tell the reference check what may have been lost to
    // them.
    if (reader.read(root, out) && reader.complete()) {
        checkSceneReferences(out, registry, reader.doubts(), errors);
        checkBodyNesting(out, errors);
    }
    // On false, `out` still holds what could be read, which checkSceneFile makes use of.
    return errors.lines.size() == before;
}

bool loadSettingsText(const std::string& text, const std::string& displayName, GameSettings& out,
                      LoadErrors& errors) {
    using namespace scene_internal;
    std::size_t before = errors.lines.size();
    out = GameSettings{};
    Json root;
    if (!parseDocument(text, displayName, errors, root)) return false;
    JsonReader r(displayName, errors);
    if (!root.is_object()) {
        r.expected({}, "settings {\"format\": 1, \"adsGameId\": \"1234567\"}", root);
        return false;
    }
    if (!r.readFormat(root, "the settings", false)) return false;
    r.checkKeys(root, {}, {"format", "adsGameId"});
    if (!r.readFormat(root, "the settings", true)) return false;
    const Json* id = r.lookup(root, "adsGameId");
    std::string value;
    if (!id)
        r.error({}, "missing \"adsGameId\": the ad service's game identifier, seven decimal digits");
    else if (!id->is_string() || !isGameId(id->get_ref<const std::string&>()))
        r.expected("/adsGameId", "a text of seven decimal digits", *id);
    else
        value = id->get<std::string>();
    // Unlike a scene, settings are not handed over in part: with a fault anywhere in the file,
    // even an unknown key reported beside a good id, `adsGameId` stays empty.
    if (errors.lines.size() != before) return false;
    out.adsGameId = std::move(value);
    return true;
}

}  // namespace barrage
