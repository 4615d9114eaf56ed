// One JSON line of state for tests, replays and outside tools.
#include <algorithm>
#include <map>
#include <tuple>

#include "engine/ads/advert_view.h"
#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/dump/json_writer.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/layout.h"
#include "platform/platform.h"

namespace barrage {

namespace {
void writeVec(JsonWriter& j, Vec3 v) { j.beginArray().value(v.x).value(v.y).value(v.z).endArray(); }
void writeColor(JsonWriter& j, Color c) {
    j.beginArray().value(c.r).value(c.g).value(c.b).value(c.a).endArray();
}

// Reads the current value through info.get() and lets std::visit pick the JSON form by the type
// held. Types not named in the chain fall to the last branch, which treats them as raw handles and
// uses info.type.pool to tell what kind of thing they point to.
void writeValue(JsonWriter& j, const World& w, const ClassWideInfo& info) {
    Value v = info.get();
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                j.null();
            } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, float>) {
                j.value(x);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                j.value(std::int64_t(x));
            } else if constexpr (std::is_same_v<T, std::string>) {
                j.value(std::string_view(x));
            } else if constexpr (std::is_same_v<T, Vec3>) {
                writeVec(j, x);
            } else if constexpr (std::is_same_v<T, Color>) {
                writeColor(j, x);
            } else {
                // A class-wide handle shows where it leads: the object's path, or null when none.
                if (const GameObject* o = w.ownerOf(info.type.pool, x))
                    j.value(w.path(*o));
                else if (const void* p = w.resolve(info.type.pool, x);
                         p && info.type.pool == PoolKind::AudioClip)
                    j.value(static_cast<const AudioClip*>(p)->name());
                else
                    j.null();
            }
        },
        v);
}

// Writes null for a clip that no longer resolves, so the "clip" key is present either way. Voice 0
// stands for no voice, and the test for it comes first so that the device is not asked about it.
void writeAudio(JsonWriter& j, const World& w, const AudioDevice& device, const AudioSource& a) {
    j.beginObject();
    if (const void* c = w.resolve(PoolKind::AudioClip, a.clip().raw()))
        j.key("clip").value(static_cast<const AudioClip*>(c)->name());
    else
        j.key("clip").null();
    j.key("playing").value(World::voiceOf(a) != 0 && device.isPlaying(World::voiceOf(a)));
    j.key("plays").value(std::int64_t(a.plays()));
    j.key("volume").value(a.volume());
    j.endObject();
}

void writeRect(JsonWriter& j, const PixelRect& r) {
    j.beginArray().value(r.x).value(r.y).value(r.w).value(r.h).endArray();
}

// Writes a parent and then, by recursion, its children into the same flat array, so the tree shows
// only in each entry's "path". Inactive objects are written too, with "active" false. The keys of
// an entry are put out in alphabetical order by hand, so a new key belongs at its sorted place.
void writeObjects(JsonWriter& j, const World& w, const std::vector<Handle<GameObject>>& list,
                  const UiSystem::DumpView& ui, const AudioDevice& device) {
    for (const auto& h : list) {
        const GameObject* o = w.object(h);
        // A handle that no longer resolves is left out together with its whole subtree, since the
        // children are reached through the object.
        if (!o) continue;
        j.beginObject();
        j.key("active").value(o->activeInHierarchy());
        if (const AudioSource* a = w.part<AudioSource>(*o)) writeAudio(j.key("audio"), w, device, *a);
        const UiPlacement* place = ui.placement(*o);
        // The key appears only for objects that have a placement with a clip rectangle; the other
        // optional keys of an entry are likewise left out rather than written as null.
        if (place && place->clip) writeRect(j.key("clip"), *place->clip);
        if (const Renderer* r = w.part<Renderer>(*o)) writeColor(j.key("color"), r->color());
        if (ui.focused(*o)) j.key("focused").value(true);
        const Button* button = w.part<Button>(*o);
        if (button) j.key("interactable").value(button->interactable());
        if (button && button->marked()) j.key("marked").value(true);
        j.key("path").value(w.path(*o));
        writeVec(j.key("position"), o->position());
        if (const auto r = ui.rect(*o)) writeRect(j.key("rect"), *r);
        if (const Label* l = w.part<Label>(*o)) j.key("text").value(l->text());
        if (const Slider* s = w.part<Slider>(*o)) j.key("value").value(s->value());
        if (const RigidBody* b = w.part<RigidBody>(*o)) writeVec(j.key("velocity"), b->velocity());
        j.endObject();
        writeObjects(j, w, o->children(), ui, device);
    }
}
}  // namespace

// Builds the whole state as one object without changing the engine. The top-level keys follow
// alphabetical order, like those of the objects, and "advert", "notice" and "unsaved" appear only
// while there is something to tell.
std::string Engine::dump(const DumpOptions& options) const {
    JsonWriter j;
    j.beginObject();
    if (const auto& advert = ads_.onScreen()) {
        // The advert on screen and, in a window, where its buttons are.
        j.key("advert").beginObject();
        if (options.withRects) {
            j.key("buttons").beginArray();
            // The two buttons differ in how they show that they cannot be used: Close is listed
            // throughout and its "interactable" turns true once advertCanClose allows it, while
            // Skip is left out until advertCanSkip holds and is then listed as interactable.
            for (const auto& [name, layout, on, shown] :
                 {std::tuple{"Close", advertCloseLayout(*advert), advertCanClose(*advert), true},
                  std::tuple{"Skip", advertSkipLayout(), true, advertCanSkip(*advert)}}) {
                if (!shown) continue;
                PixelRect r =
                    layoutRect(layout, options.windowWidth, options.windowHeight, options.minButtonPx);
                j.beginObject().key("interactable").value(on).key("name").value(std::string_view(name));
                j.key("rect").beginArray().value(r.x).value(r.y).value(r.w).value(r.h).endArray();
                j.endObject();
            }
            j.endArray();
        }
        j.key("placementId").value(std::string_view(advert->placementId));
        j.key("secondsLeft").value(advert->secondsLeft);
        j.endObject();
    }
    // Gathered in a sorted map first, so the order in the dump is by "Class.name" and does not
    // depend on the order in which classes were registered. The map holds pointers into the
    // registry, which stays unchanged while the dump is written.
    std::map<std::string, const ClassWideInfo*> classWide;
    for (const auto& c : registry_.classes())
        for (const auto& w : c->classWide) classWide[c->name + "." + w.name] = &w;
    j.key("classWide").beginObject();
    for (const auto& [name, info] : classWide) {
        j.key(name);
        writeValue(j, world_, *info);
    }
    j.endObject();
    j.key("frame").value(frame_);
    // Only while a write waits, so a run whose saves all land dumps what it always did.
    if (saves_.pending()) j.key("notice").value(std::string_view(saves_.notice()));
    j.key("objects").beginArray();
    // The view is a temporary that lives until this call returns, which covers the whole
    // recursion; writeObjects must not keep a reference to it.
    writeObjects(
        j, world_, world_.roots(),
        ui_.dumpView(options.withRects, options.windowWidth, options.windowHeight, options.minButtonPx),
        *audio_);
    j.endArray();
    // A copy, so the zeros added below go into the dump and not into the saves. try_emplace fills
    // in only keys without a value: a registered key saved as 3 stays 3, and one never saved shows
    // as 0.
    auto prefs = saves_.all();
    for (const std::string& key : registry_.prefKeys()) prefs.try_emplace(key, 0);
    j.key("prefs").beginObject();
    for (const auto& [k, v] : prefs) j.key(k).value(std::int64_t(v));
    j.endObject();
    j.key("scene").value(activeIndex_);
    j.key("soundPaused").value(audio_->paused());
    j.key("timeScale").value(timeScale_);
    // The keys of "prefs" that hold the run's value but not (yet) the file's.
    if (saves_.pending()) {
        j.key("unsaved").beginArray();
        for (const std::string& key : saves_.unsavedKeys()) j.value(std::string_view(key));
        j.endArray();
    }
    j.endObject();
    return j.str();
}

}  // namespace barrage
