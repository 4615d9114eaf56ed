/*
 * Checks the reading of scene files, scene lists and whole asset folders, and above all the error
 * lines that faults give. Three small behaviours, put in a registry by testRegistry(), give the
 * loader classes whose fields and operations the JSON can name. Tables of broken files and
 * generated texts run through loadSceneFile() and loadSceneText(), each expected to fail with one
 * line that names the source. A good scene is then compared value by value with the SceneDef it
 * yields. The last groups run loadSceneList() on temporary folders and fixtures, and checkScenes()
 * on paths of several kinds.
 */
#include "engine/scene/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

// Small classes standing in for the game's: one of each kind of field and operation.
class Spawner : public Behaviour {
public:
    Handle<GameObject> Prefab;
    float Interval = 1;

    static void describe(ClassBuilder<Spawner>& c) {
        c.field("Prefab", &Spawner::Prefab).field("Interval", &Spawner::Interval);
    }
};

// The wide one: plain values of several kinds, references to components, objects, a label and
// another behaviour, and two members that scene data can't set. rb is declared hidden, and Clip
// holds an audio clip; a fixture that names either gets an error of its own.
class Mover : public Behaviour {
public:
    float Speed = 1;
    std::int32_t Lives = 3;
    bool Armed = false;
    std::string Greeting;
    Vec3 Offset;
    Color Tint;
    Handle<RigidBody> rb;
    Handle<RigidBody> Body;
    Handle<GameObject> Target;
    Handle<Label> Score;
    Handle<Spawner> Partner;
    Handle<AudioClip> Clip;

    static void describe(ClassBuilder<Mover>& c) {
        c.field("Speed", &Mover::Speed)
            .field("Lives", &Mover::Lives)
            .field("Armed", &Mover::Armed)
            .field("Greeting", &Mover::Greeting)
            .field("Offset", &Mover::Offset)
            .field("Tint", &Mover::Tint)
            .hidden("rb", &Mover::rb)
            .field("Body", &Mover::Body)
            .field("Target", &Mover::Target)
            .field("Score", &Mover::Score)
            .field("Partner", &Mover::Partner)
            .field("Clip", &Mover::Clip);
    }
};

// Supplies the targets of button bindings. Its operations differ in argument, none, an integer or
// a text, and Quit is static, so a binding to it takes no target while Play, Load and Say act on
// one.
class Menu : public Behaviour {
public:
    Handle<Button> PlayButton;
    Handle<Slider> Volume;
    void Play() {}
    void Load(std::int32_t) {}
    void Say(std::string) {}
    static void Quit() {}

    static void describe(ClassBuilder<Menu>& c) {
        c.field("PlayButton", &Menu::PlayButton).field("Volume", &Menu::Volume);
        c.operation("Play", &Menu::Play)
            .operation("Load", &Menu::Load)
            .operation("Say", &Menu::Say)
            .operation("Quit", &Menu::Quit);
    }
};

// Mover has a Handle<Spawner> field yet is added before Spawner, so the order of registration
// isn't a condition for references between classes.
Registry testRegistry() {
    Registry r;
    r.add<Mover>("Mover");
    r.add<Spawner>("Spawner");
    r.add<Menu>("Menu");
    return r;
}

// BARRAGE_SOURCE_DIR is a macro the build has to define as a string. Error lines from
// checkScenes() are compared with paths made here, so both must be spelled the same way.
std::string fixture(const std::string& relative) {
    return std::string(BARRAGE_SOURCE_DIR) + "/tests/fixtures/scenes/" + relative;
}

// For failure messages: each error goes on a line of its own, so an unexpected second error can be
// read in the test's output.
std::string joined(const LoadErrors& errors) {
    std::string text;
    for (const auto& line : errors.lines) text += "\n  " + line;
    return text;
}

// rfind() with position 0 can match at the start alone, so a long text isn't searched through.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Fields are found by name, so the tests don't depend on their order. A missing name throws, which
// fails the test at that point; the reference returned points into b and must not outlive it.
const FieldDef& fieldOf(const BehaviourDef& b, const std::string& name) {
    for (const FieldDef& f : b.fields)
        if (f.name == name) return f;
    throw std::runtime_error("no field " + name);
}

// --- Broken scene files: each has one fault, reported once with the file and where it is.

struct BrokenCase {
    // Doubles as the file under broken/ and as the source name that the error line has to begin
    // with.
    const char* file;
    // A part of the line, not the whole: where an entry stops early, as the one ending in "(did
    // you mean", the rest of the wording is left open.
    const char* expected;
};

// Each file has to hold one fault and nothing else wrong, since the test demands exactly one line.
// The part of a file name before its first dot must be unique, as it names the test.
const BrokenCase kBrokenFiles[] = {
    {"truncated.json", "truncated.json: line 1, column 63: syntax error"},
    {"wrong_type.json", "/objects/0/behaviours/0/Speed: expected a number, got \"fast\""},
    {"unknown_class.json", "/objects/0/behaviours/0/type: unknown class \"Movr\" (did you mean \"Mover\"?)"},
    {"unknown_field.json", "/objects/0/behaviours/0/Sped: Mover has no field \"Sped\""},
    {"hidden_field.json", "/objects/0/behaviours/0/rb: field rb of Mover cannot be set from scene data"},
    {"dangling_id.json", "/objects/1/behaviours/0/Target: no object with id \"plyr\" in this scene"},
    {"duplicate_id.json", "/objects/1/children/0/id: id \"player\" is already used at /objects/0"},
    {"huge_number.json", "/objects/0/position/1: expected a finite number, got 1e400"},
    {"huge_negative_number.json", "/objects/0/behaviours/0/Speed: expected a finite number, got -1e400"},
    // Finite, but Bullet's products of them overflow into NaN transforms.
    {"overflowing_mass.json",
     "/objects/0/body/mass: expected a number from -1000000 to 1000000, got 3.4e+38"},
    {"far_position.json", "/objects/0/position/2: expected a number from -1000000 to 1000000, got 2000000.0"},
    {"int_out_of_range.json",
     "/objects/0/behaviours/0/Lives: expected an integer from -2147483648 to 2147483647, got 3000000000"},
    {"binding_unknown_operation.json", "/objects/1/ui/onClick/call: Menu has no operation \"Lod\""},
    {"binding_wrong_arg.json", "/objects/1/ui/onClick/arg: expected an integer, got \"three\""},
    {"binding_missing_target.json", "/objects/1/ui/onClick: Menu.Play needs a \"target\""},
    {"binding_target_lacks_class.json",
     "/objects/1/ui/onClick/target: expected @menu to have a Menu behaviour"},
    {"binding_on_label.json", "/objects/1/ui/onClick: only a button has onClick"},
    {"class_wide_with_target.json",
     "/objects/1/ui/onClick/target: Menu.Quit is class-wide and takes no target"},
    {"missing_component.json", "/objects/1/behaviours/0/Body: expected @player to have a physics body"},
    {"missing_behaviour_class.json",
     "/objects/1/behaviours/0/Partner: expected @score to have a Spawner behaviour"},
    {"wrong_ui_kind.json", "/objects/1/behaviours/0/Score: expected @score to have a text label"},
    {"unknown_template.json", "/objects/0/behaviours/0/Prefab: no template named \"Bulet\""},
    {"template_id_shadows_scene.json",
     "/templates/Bullet/behaviours/0/Body: expected @player to have a physics body"},
    {"audio_clip_field.json", "/objects/0/behaviours/0/Clip: field Clip of Mover holds an audio clip"},
    {"unknown_top_key.json", "/objetcs: unknown key \"objetcs\" (did you mean \"objects\"?)"},
    {"unknown_object_key.json", "/objects/0/postion: unknown key \"postion\""},
    {"bad_trail.json", "/objects/0/trail: expected a number of seconds from 0 to 10, got -1"},
    {"wrong_format.json", "/format: expected format 1, got 2"},
    {"missing_name.json", "/objects/0/children/0: missing \"name\""},
    {"body_without_collider.json", "/objects/0/body: a body needs a collider"},
    {"body_under_body.json",
     "/objects/1/children/0/body: a moving body under \"Tank\" (/objects/1), which has a moving body of its "
     "own, "
     "is not supported"},
    // Kinematic bodies and plain colliders between them do not make it supported.
    {"body_under_body_in_template.json",
     "/templates/Helicopter/children/0/children/0/children/0/body: a moving body under \"Helicopter\""},
    {"bad_mass.json", "/objects/0/body/mass: expected a number above 0, got 0"},
    {"bad_collider_friction.json", "/objects/0/collider/friction: expected a number of at least 0, got -1"},
    {"bad_color.json", "/objects/0/color/1: expected a number from 0 to 1, got 2"},
    {"bad_shape.json", "/objects/0/shape: expected box, sphere, capsule, cylinder or plane, got \"cube\""},
    {"round_shadow_catcher.json", "/objects/0/catchShadows: only a drawn box catches shadows"},
    {"bad_physics.json", "/physics/fixedStep: expected a number above 0 and at most 0.1, got 0.5"},
    {"slider_range.json", "/objects/0/ui/max: expected max above min, got min 5 and max 5"},
    {"repeated_key.json", "/objects/0/position: key \"position\" appears twice"},
    {"bad_key.json", "/objects/0/ui/keys/1: expected a key name"},
    {"bad_tap_key.json",
     "/objects/0/ui/tapKey: expected a key name (Escape, Left, Right, Up, Down, Space, Enter, "
     "F3, F12, A to Z), got \"Esc\""},
    {"background_key_on_button.json", "/objects/0/ui/backgroundKey: only a panel has backgroundKey"},
    {"sound_on_label.json", "/objects/0/ui/sound: only a button has a sound"},
    {"grid_on_button.json", "/objects/0/ui/grid: only a panel has a grid"},
    {"grid_zero_cell.json", "/objects/0/ui/grid/cell/1: expected a number above 0"},
    {"offset_max_alone.json", "/objects/0/ui/offsetMax: offsetMax needs anchorMax"},
    {"below_not_stretched.json", "/objects/1/ui/below: below needs anchorMax"},
    {"opens_dangling_id.json",
     "/objects/0/ui/opens: no object with id \"confrim\" in this scene (did you mean"},
    {"celebrate_on_button.json", "/objects/0/ui/celebrate: only a panel or a label celebrates"},
    {"celebrate_not_bool.json", "/objects/0/ui/celebrate: expected true or false"},
    {"enter_tag_not_text.json", "/objects/0/audio/enterTag: expected a text, got 3"},
    // The typo must not also fail the binding and the reference that count on that class.
    {"unknown_class_no_cascade.json", "/objects/0/behaviours/0/type: unknown class \"Menuu\""},
    // A mistyped key is read as the key it resembles: no dangling @player, no body without a
    // collider, and nothing about what the mistyped key holds.
    {"mistyped_id_no_cascade.json", "/objects/0/idd: unknown key \"idd\" (did you mean \"id\"?)"},
    {"mistyped_component_no_cascade.json",
     "/objects/0/colider: unknown key \"colider\" (did you mean \"collider\"?)"},
};

class BrokenSceneFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenSceneFile, GivesOneErrorWithFileAndPath) {
    const BrokenCase& c = GetParam();
    Registry registry = testRegistry();
    SceneDef def;
    LoadErrors errors;
    // The second argument is the name used in messages, so the errors don't contain the path of
    // the fixture folder.
    EXPECT_FALSE(loadSceneFile(fixture(std::string("broken/") + c.file), c.file, registry, def, errors));
    ASSERT_EQ(errors.lines.size(), 1u) << joined(errors);
    EXPECT_TRUE(startsWith(errors.lines[0], std::string(c.file) + ": ")) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find(c.expected), std::string::npos) << errors.lines[0];
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenSceneFile, ::testing::ValuesIn(kBrokenFiles),
                         [](const ::testing::TestParamInfo<BrokenCase>& instance) {
                             std::string name = instance.param.file;
                             // Cuts at the first dot, as GoogleTest allows none in a name:
                             // "bad_mass.json" becomes "bad_mass".
                             return name.substr(0, name.find('.'));
                         });

// --- Broken texts too big to commit, built here.

std::string repeat(const std::string& part, std::size_t n) {
    std::string text;
    // Reserved in one go: the longest use, 100000 objects of 14 bytes each, comes to 1.4 million
    // bytes. That is still below the 16 MiB limit, so the limit on objects is the one that trips.
    text.reserve(part.size() * n);
    for (std::size_t i = 0; i < n; ++i) text += part;
    return text;
}

struct GeneratedCase {
    const char* name;
    // A function rather than the text itself, so that each large text exists while its own test
    // runs and not for the whole program. The lambdas in the table capture nothing, which is what
    // lets them convert to a plain function pointer.
    std::string (*text)();
    const char* expected;
};

// In DeepNesting the text before the brackets is 52 characters long and already three levels deep,
// so level 65 is the 62nd bracket, at column 52 + 62 = 114. TooManyObjects has 100000 copies and
// one more, whose index is 100000. TooLarge is 16777216 + 1 spaces; its error is about size, not
// syntax, so size has to be judged before parsing. In BadUtf8, the byte 0xC3 opens a two-byte
// sequence that "(" can't complete.
const GeneratedCase kGeneratedTexts[] = {
    {"DeepNesting",
     [] {
         return R"({"format": 1, "objects": [{"name": "a", "position": )" + repeat("[", 10000) +
                repeat("]", 10000) + "}]}";
     },
     "deep.json: line 1, column 114: nested deeper than 64 levels"},
    {"LongString",
     [] { return R"({"format": 1, "objects": [{"name": ")" + std::string(70000, 'x') + R"("}]})"; },
     "deep.json: /objects/0/name: expected a text of at most 65536 bytes, got 70000 bytes"},
    {"TooManyObjects",
     [] {
         return R"({"format": 1, "objects": [)" + repeat(R"({"name": "a"},)", 100000) + R"({"name": "b"}]})";
     },
     "deep.json: /objects/100000: more than 100000 objects in one file"},
    {"TooLarge", [] { return std::string((16u << 20) + 1, ' '); }, "deep.json: larger than 16 MiB"},
    {"Empty", [] { return std::string(); }, "deep.json: line 1, column 1: syntax error"},
    {"NotAnObject", [] { return std::string("[1, 2]"); },
     "deep.json: expected a scene {\"format\": 1, ...}, got [1,2]"},
    {"BadUtf8", [] { return std::string("{\"format\": 1, \"name\": \"\xC3(\"}"); },
     "deep.json: line 1, column "},
};

class BrokenSceneText : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(BrokenSceneText, GivesOneError) {
    Registry registry = testRegistry();
    SceneDef def;
    LoadErrors errors;
    EXPECT_FALSE(loadSceneText(GetParam().text(), "deep.json", registry, def, errors));
    // The join is capped at 2000 characters, so a loader that reported an error per object
    // couldn't flood the output.
    ASSERT_EQ(errors.lines.size(), 1u) << joined(errors).substr(0, 2000);
    EXPECT_TRUE(startsWith(errors.lines[0], GetParam().expected)) << errors.lines[0];
    // Messages may quote the input, and BadUtf8 feeds in a broken sequence; each byte of the line
    // must still be ASCII, below 0x80. The cast gives the byte's value from 0 to 255 whether char
    // is signed or not.
    for (char c : errors.lines[0]) EXPECT_LT(static_cast<unsigned char>(c), 0x80u) << errors.lines[0];
}

INSTANTIATE_TEST_SUITE_P(Generated, BrokenSceneText, ::testing::ValuesIn(kGeneratedTexts),
                         [](const ::testing::TestParamInfo<GeneratedCase>& instance) {
                             return instance.param.name;
                         });

TEST(SceneLoader, ReportsEveryIndependentFault) {
    Registry registry = testRegistry();
    SceneDef def;
    LoadErrors errors;
    const std::string text = R"({"format": 1, "objects": [
        {"name": "A", "position": [0, "up", 0], "behaviours": [{"type": "Mover", "Speed": true, "Lives": 2.5}]},
        {"name": 7, "shape": "cube"}
    ]})";
    EXPECT_FALSE(loadSceneText(text, "many.json", registry, def, errors));
    // Compared as a whole, so the order counts too: Lives is reported before Speed although both
    // the text and describe() put Speed first. No value is converted to fit: 2.5 isn't cut to 2
    // for Lives, nor is true taken as 1 for Speed.
    EXPECT_EQ(errors.lines,
              (std::vector<std::string>{
                  "many.json: /objects/0/position/1: expected a number, got \"up\"",
                  "many.json: /objects/0/behaviours/0/Lives: expected an integer, got 2.5",
                  "many.json: /objects/0/behaviours/0/Speed: expected a number, got true",
                  "many.json: /objects/1/name: expected a text, got 7",
                  "many.json: /objects/1/shape: expected box, sphere, capsule, cylinder or plane, "
                  "got \"cube\"",
              }));
}

TEST(SceneLoader, BracketsInsideStringsAreNotNesting) {
    Registry registry = testRegistry();
    SceneDef def;
    LoadErrors errors;
    // The name holds 200 opening brackets, an escaped quote and 100 more, far past the limit of
    // 64. The quote is there for its escape: a scan that took it for the end of the string would
    // count the brackets after it.
    std::string name = repeat("[{", 100) + "\\\"" + repeat("[", 100);
    EXPECT_TRUE(loadSceneText(R"({"format": 1, "objects": [{"name": ")" + name + R"("}]})", "s.json",
                              registry, def, errors))
        << joined(errors);
}

// --- A good scene, read field by field.

TEST(SceneLoader, ReadsAGoodScene) {
    Registry registry = testRegistry();
    SceneDef s;
    LoadErrors errors;
    ASSERT_TRUE(loadSceneFile(fixture("good/level.json"), "level.json", registry, s, errors))
        << joined(errors);
    EXPECT_EQ(s.file, "level.json");
    EXPECT_EQ(s.name, "Proving Ground");
    EXPECT_EQ(s.physics.gravity, (Vec3{0, -20, 0}));
    EXPECT_EQ(s.physics.fixedStep, 0.01f);
    EXPECT_EQ(s.physics.maxStepsPerFrame, 8);
    EXPECT_EQ(s.skyTop, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(s.skyBottom, (Color{0.4f, 0.5f, 0.6f, 0.7f}));
    ASSERT_EQ(s.objects.size(), 4u);

    const ObjectDef& player = s.objects[0];
    EXPECT_EQ(player.name, "_ص__ (1)");
    EXPECT_EQ(player.id, "player");
    EXPECT_EQ(player.tag, "Player");
    EXPECT_TRUE(player.active);
    // The object's place in the file is kept in the definition, in the same form that the error
    // lines use; children extend it, as in /objects/1/children/0 further down.
    EXPECT_EQ(player.jsonPath, "/objects/0");
    EXPECT_EQ(player.position, (Vec3{1, 2, 3}));
    EXPECT_EQ(player.rotation, (Vec3{0, 90, 0}));
    EXPECT_EQ(player.scale, (Vec3{2, 2, 2}));
    EXPECT_EQ(player.shape.kind, ShapeKind::Capsule);
    EXPECT_EQ(player.shape.color, (Color{0.2f, 0.4f, 0.6f, 0.8f}));
    ASSERT_TRUE(player.collider);
    EXPECT_EQ(player.collider->shape, ShapeKind::Capsule);  // taken from the drawn shape
    EXPECT_FALSE(player.collider->trigger);
    EXPECT_EQ(player.collider->height, 1.8f);
    EXPECT_EQ(player.collider->radius, 0.5f);
    EXPECT_EQ(player.collider->center, (Vec3{0, 0.9f, 0}));
    ASSERT_TRUE(player.body);
    EXPECT_EQ(player.body->mass, 2);
    EXPECT_FALSE(player.body->kinematic);
    EXPECT_TRUE(player.body->useGravity);
    EXPECT_EQ(player.body->lockPosition, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(player.body->lockRotation, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(player.body->friction, 0.1f);
    EXPECT_EQ(player.body->restitution, 0.2f);
    EXPECT_EQ(player.body->linearDamping, 0.3f);
    ASSERT_TRUE(player.audio);
    EXPECT_EQ(player.audio->clip, "jump");
    EXPECT_EQ(player.audio->volume, 0.5f);
    EXPECT_FALSE(player.audio->playOnAwake);
    EXPECT_TRUE(player.audio->loop);
    EXPECT_FALSE(player.ui || player.camera || player.animation);

    ASSERT_EQ(player.behaviours.size(), 1u);
    const BehaviourDef& mover = player.behaviours[0];
    EXPECT_EQ(mover.type, "Mover");
    EXPECT_EQ(mover.jsonPath, "/objects/0/behaviours/0");
    // Mover declares twelve fields; without the hidden rb and the audio clip Clip, ten can be set
    // from a scene, and this one sets all ten.
    EXPECT_EQ(mover.fields.size(), 10u);
    // std::get throws when the variant holds another type, so these lines check the type chosen
    // for the field as well as its value.
    EXPECT_EQ(std::get<float>(fieldOf(mover, "Speed").value), 4.5f);
    EXPECT_EQ(std::get<std::int32_t>(fieldOf(mover, "Lives").value), -2);
    EXPECT_EQ(std::get<bool>(fieldOf(mover, "Armed").value), true);
    EXPECT_EQ(std::get<std::string>(fieldOf(mover, "Greeting").value), "hi");
    EXPECT_EQ(std::get<Vec3>(fieldOf(mover, "Offset").value), (Vec3{1, 2, 3}));
    EXPECT_EQ(std::get<Color>(fieldOf(mover, "Tint").value), (Color{0, 0.5f, 1, 1}));
    const FieldDef& body = fieldOf(mover, "Body");
    // A reference isn't turned into a handle while loading: ref keeps its kind, the name without
    // the "@" and its own path, and value stays empty.
    ASSERT_TRUE(body.ref);
    EXPECT_EQ(body.ref->kind, RefDef::Kind::Object);
    EXPECT_EQ(body.ref->name, "player");
    EXPECT_EQ(body.ref->jsonPath, "/objects/0/behaviours/0/Body");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(body.value));
    const FieldDef& target = fieldOf(mover, "Target");  // null: a none handle
    EXPECT_FALSE(target.ref);
    EXPECT_TRUE(std::get<RawHandle>(target.value).isNull());

    const ObjectDef& cannon = s.objects[1];
    EXPECT_FALSE(cannon.active);
    EXPECT_EQ(cannon.shape.kind, ShapeKind::None);
    EXPECT_FALSE(cannon.collider || cannon.body);
    const FieldDef& prefab = fieldOf(cannon.behaviours.at(0), "Prefab");
    ASSERT_TRUE(prefab.ref);
    // The same reference type serves templates; kind tells "$Bullet" from "@Bullet", as the name
    // is stored without its sign.
    EXPECT_EQ(prefab.ref->kind, RefDef::Kind::Template);
    EXPECT_EQ(prefab.ref->name, "Bullet");
    EXPECT_EQ(std::get<float>(fieldOf(cannon.behaviours.at(0), "Interval").value), 2.0f);
    ASSERT_EQ(cannon.children.size(), 1u);
    const ObjectDef& barrel = cannon.children[0];
    EXPECT_EQ(barrel.jsonPath, "/objects/1/children/0");
    EXPECT_EQ(barrel.shape.kind, ShapeKind::Cylinder);
    EXPECT_EQ(barrel.shape.color, Color::white());
    // The drawn shape is a cylinder, but the collider has a shape of its own, which wins; the
    // player's collider had none and took the capsule.
    EXPECT_EQ(barrel.collider->shape, ShapeKind::Box);
    EXPECT_EQ(barrel.collider->size, (Vec3{1, 2, 3}));

    const ObjectDef& canvas = s.objects[2];
    ASSERT_TRUE(canvas.ui);
    EXPECT_EQ(canvas.ui->kind, UiDef::Kind::Panel);
    EXPECT_TRUE(canvas.ui->hasColor);
    EXPECT_EQ(canvas.ui->color, (Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(canvas.camera->fov, 75);
    EXPECT_TRUE(canvas.animation);
    ASSERT_EQ(canvas.children.size(), 3u);

    const UiDef& score = *canvas.children[0].ui;
    EXPECT_EQ(score.kind, UiDef::Kind::Label);
    EXPECT_FALSE(score.hasColor);
    EXPECT_EQ(score.text, "Score: 0");
    EXPECT_EQ(score.layout.anchorX, 0);
    EXPECT_EQ(score.layout.anchorY, 1);
    EXPECT_EQ(score.layout.offsetX, 10);
    EXPECT_EQ(score.layout.offsetY, -10);
    EXPECT_EQ(score.layout.width, 200);
    EXPECT_EQ(score.layout.height, 40);
    EXPECT_EQ(score.layout.fontSize, 32);

    const UiDef& play = *canvas.children[1].ui;
    EXPECT_EQ(play.kind, UiDef::Kind::Button);
    EXPECT_FALSE(play.interactable);
    ASSERT_TRUE(play.onClick && play.onPress && play.onRelease);
    ASSERT_TRUE(play.onClick->target);
    EXPECT_EQ(play.onClick->target->name, "menu");
    EXPECT_EQ(play.onClick->target->jsonPath, "/objects/2/children/1/ui/onClick/target");
    EXPECT_EQ(play.onClick->className, "Menu");
    EXPECT_EQ(play.onClick->operation, "Load");
    // The argument is stored as the type Load() takes, not as text; Quit() takes none, so its
    // argument stays std::monostate.
    EXPECT_EQ(std::get<std::int32_t>(play.onClick->arg), 3);
    EXPECT_FALSE(play.onPress->target);  // class-wide
    EXPECT_EQ(play.onPress->operation, "Quit");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(play.onPress->arg));
    EXPECT_EQ(std::get<std::string>(play.onRelease->arg), "bye");

    const UiDef& volume = *canvas.children[2].ui;
    EXPECT_EQ(volume.kind, UiDef::Kind::Slider);
    EXPECT_EQ(volume.min, 0);
    EXPECT_EQ(volume.max, 10);
    EXPECT_EQ(volume.value, 10);  // clamped into range

    ASSERT_EQ(s.templates.size(), 1u);
    const ObjectDef& bullet = s.templates.at("Bullet");
    EXPECT_EQ(bullet.jsonPath, "/templates/Bullet");
    EXPECT_EQ(bullet.shape.kind, ShapeKind::Sphere);
    EXPECT_EQ(bullet.shape.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(bullet.shape.trail, 0.25f);
    EXPECT_EQ(bullet.collider->shape, ShapeKind::Sphere);
    EXPECT_TRUE(bullet.collider->trigger);
    EXPECT_EQ(bullet.collider->radius, 0.25f);
    EXPECT_EQ(bullet.body->mass, 0.5f);
    EXPECT_FALSE(bullet.body->useGravity);
    EXPECT_TRUE(bullet.body->ccd);
    EXPECT_EQ(bullet.body->velocity, (Vec3{0, 0, 12}));
    EXPECT_EQ(fieldOf(bullet.behaviours.at(0), "Body").ref->name, "root");
    EXPECT_EQ(bullet.children.at(0).id, "player");  // a template's ids are its own
    EXPECT_EQ(bullet.children.at(0).jsonPath, "/templates/Bullet/children/0");
}

// --- The scene list.

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // A random number in the name keeps test processes that run side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() / ("barrage-scene-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(root_ / "scenes");
    }
    void TearDown() override {
        // The overload with an error_code reports through it instead of throwing, so a folder that
        // can't be removed doesn't fail a test that has passed.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void write(const std::string& relative, const std::string& text) {
        // std::ofstream makes no folders and by default doesn't throw when opening fails, so the
        // folders come first.
        fs::create_directories((root_ / relative).parent_path());
        // The stream is a temporary: it is closed at the end of the statement, so the loader that
        // runs next sees the whole file.
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    // Error lines about the list begin with this path, so it has to match the one the loader
    // builds from the same root.
    std::string listName() const { return (root_ / "scenes" / "scenes.json").string(); }
    fs::path root_;
};

struct ListCase {
    const char* name;
    const char* scenes;  // the value of "scenes"
    const char* expected;
};

const ListCase kListFaults[] = {
    {"Outside", R"(["menu.json", "../outside.json"])",
     "/scenes/1: expected a path inside the list's folder, got \"../outside.json\""},
    {"Absolute", R"(["/levels/level01.json"])", "/scenes/0: expected a path relative to the list's folder"},
    {"EmptyName", R"(["menu.json", ""])", "/scenes/1: expected a scene file name, got \"\""},
    {"NotAText", R"(["menu.json", 3])", "/scenes/1: expected a text, got 3"},
    {"NoScenes", "[]", "/scenes: expected at least one scene"},
    {"MissingScene", R"(["menu.json", "level09.json"])",
     "/scenes/1: no scene file \"level09.json\" in the list's folder"},
};

// TestWithParam would bring in a second testing::Test beside the one in TempFolder;
// WithParamInterface adds the parameter alone.
class SceneListFault : public TempFolder, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SceneListFault, GivesOneError) {
    // Makes the entry "menu.json" good, so that the fault at index 1 is the one reported. The
    // files that Outside and Absolute name aren't written, yet their errors must be about the path
    // and not about a missing file.
    write("scenes/menu.json", R"({"format": 1})");
    // The parameter is spliced in as raw JSON, which lets a case pass an empty array or an entry
    // of the wrong type.
    write("scenes/scenes.json", std::string(R"({"format": 1, "scenes": )") + GetParam().scenes + "}");
    SceneListDef list;
    LoadErrors errors;
    EXPECT_FALSE(loadSceneList(root_.string(), list, errors));
    ASSERT_EQ(errors.lines.size(), 1u) << joined(errors);
    EXPECT_TRUE(startsWith(errors.lines[0], listName() + ": " + GetParam().expected)) << errors.lines[0];
}

INSTANTIATE_TEST_SUITE_P(Lists, SceneListFault, ::testing::ValuesIn(kListFaults),
                         [](const ::testing::TestParamInfo<ListCase>& instance) {
                             return instance.param.name;
                         });

// SetUp() makes the scenes folder but no scenes.json, so the list itself is what is missing.
TEST_F(TempFolder, MissingSceneListIsOneError) {
    SceneListDef list;
    LoadErrors errors;
    EXPECT_FALSE(loadSceneList(root_.string(), list, errors));
    EXPECT_EQ(errors.lines, std::vector<std::string>{listName() + ": no such file"});
}

TEST(SceneList, ReadsScenesInBuildOrder) {
    SceneListDef list;
    LoadErrors errors;
    ASSERT_TRUE(loadSceneList(fixture("assets"), list, errors)) << joined(errors);
    EXPECT_EQ(list.folder, fixture("assets/scenes"));
    // The order of the list is kept, and a scene in a folder below the list's is allowed, unlike
    // one reached through "..".
    EXPECT_EQ(list.scenes, (std::vector<std::string>{"menu.json", "levels/level01.json"}));
}

// --- check

TEST(CheckScenes, AcceptsEveryWayOfNamingGoodScenes) {
    Registry registry = testRegistry();
    // The asset folder, its scenes folder, the list, a listed scene and a scene without a list are
    // all accepted as starting points.
    for (const std::string& path :
         {fixture("assets"), fixture("assets/scenes"), fixture("assets/scenes/scenes.json"),
          fixture("assets/scenes/levels/level01.json"), fixture("good/level.json")}) {
        LoadErrors errors;
        EXPECT_TRUE(checkScenes({path}, registry, errors)) << path << joined(errors);
    }
}

TEST(CheckScenes, NamesListedScenesRelativeToTheirList) {
    Registry registry = testRegistry();
    LoadErrors errors;
    EXPECT_FALSE(checkScenes({fixture("broken_assets")}, registry, errors));
    // A missing scene doesn't end the check: menu.json is still read and its fault reported. The
    // list's own error carries the full path, the scene's the name that the list gives it.
    EXPECT_EQ(errors.lines,
              (std::vector<std::string>{
                  fixture("broken_assets/scenes/scenes.json") +
                      ": /scenes/1: no scene file \"missing.json\" in the list's folder",
                  "menu.json: /objects/0/behaviours/0/Volume: expected \"@id\", \"$template\" or null, got 3",
              }));
}

TEST(CheckScenes, EveryClipASceneNamesIsInTheAssetsSoundsFolder) {
    Registry registry = testRegistry();
    const std::string sounds = fixture("clips/sounds");
    // In the order they are reported, templates before objects. The last one is refused for its
    // form: a clip name may hold no folder, so "../scenes/level" can't lead out of the sounds
    // folder.
    const std::vector<std::string> expected = {
        "level.json: /templates/Shot/children/0/audio/clip: no sound \"bang\" in " + sounds +
            " (expected bang.wav or bang.ogg)",
        "level.json: /objects/2/audio/clip: no sound \"horn\" in " + sounds +
            " (expected horn.wav or horn.ogg)",
        "level.json: /objects/3/audio/clip: \"../scenes/level\" is not a clip name: expected a file name "
        "in " +
            sounds + " without folder or extension",
    };
    LoadErrors errors;
    EXPECT_FALSE(checkScenes({fixture("clips")}, registry, errors));
    EXPECT_EQ(errors.lines, expected);
    // The file on its own finds the same sounds folder, beside its scenes folder.
    LoadErrors alone;
    // Named by its path, the scene has no list to be relative to, so the same lines come with the
    // full folder in front of them.
    EXPECT_FALSE(checkScenes({fixture("clips/scenes/level.json")}, registry, alone));
    ASSERT_EQ(alone.lines.size(), expected.size()) << joined(alone);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(alone.lines[i], fixture("clips/scenes/") + expected[i]);
}

TEST(CheckScenes, ReportsEachPathItsOwnWay) {
    Registry registry = testRegistry();
    LoadErrors errors;
    const std::string wrongType = fixture("broken/wrong_type.json");
    // Four paths in one call: the first three each give one line, in the order given and prefixed
    // by the path as it was passed, and the good scene at the end adds none. A folder that holds a
    // scene but no scenes.json, like good, is refused rather than searched.
    EXPECT_FALSE(checkScenes({"no/such/place", fixture("good"), wrongType, fixture("good/level.json")},
                             registry, errors));
    EXPECT_EQ(errors.lines,
              (std::vector<std::string>{
                  "no/such/place: no such file or folder",
                  fixture("good") + ": no scenes.json in this folder or in its scenes folder",
                  wrongType + ": /objects/0/behaviours/0/Speed: expected a number, got \"fast\"",
              }));
}

}  // namespace
}  // namespace barrage
