// The file side of the scene loader: reading files, finding scene lists, `barrage check`.
#include <dirent.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "engine/audio/clip_files.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_messages.h"
#include "engine/scene/scene_text.h"
#include "platform/behaviour.h"

namespace barrage {
namespace fs = std::filesystem;
using scene_internal::addError;

namespace {

// Turns paths on disk into checked definitions and carries out the wider checks of `barrage
// check`. The load functions read a file through readTextFile into a bounded string and pass the
// text to the JSON side. checkScenes sorts its paths into lists, settings and single scenes; lists
// and scenes end in checkSceneFile, which loads a scene and then walks its templates and objects
// for clips and repeating spawners. One LoadErrors is added to throughout, so success is judged by
// whether `lines` grew during the call, and warnings leave the result alone.
bool readTextFile(const fs::path& path, const std::string& displayName, std::string& out,
                  LoadErrors& errors) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        addError(errors, displayName, {}, "no such file");
        return false;
    }
    if (fs::is_directory(status)) {
        addError(errors, displayName, {}, "is a folder, expected a file");
        return false;
    }
    // An early look that spares reading a huge regular file. Where no size can be had, `ec` is set
    // and the test is passed over, which leaves the limit to the loop below.
    std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > scene_internal::kMaxFileBytes) {
        addError(errors, displayName, {}, "larger than 16 MiB, the most a scene file may be");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        addError(errors, displayName, {}, "cannot be opened for reading");
        return false;
    }
    // Read in bounded pieces: a device or a pipe reports no size and may never end.
    out.clear();
    char buffer[65536];
    // The last read usually comes up short and sets the stream's fail state, which ends the loop,
    // so gcount() is what keeps the final piece: 100000 bytes arrive as 65536 and then 34464.
    while (in) {
        in.read(buffer, sizeof buffer);
        out.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (out.size() > scene_internal::kMaxFileBytes) {
            addError(errors, displayName, {}, "larger than 16 MiB, the most a scene file may be");
            out.clear();
            return false;
        }
    }
    // Reaching the end also leaves the stream failed; bad() alone tells a real read error from a
    // normal end.
    if (in.bad()) {
        addError(errors, displayName, {}, "could not be read");
        return false;
    }
    return true;
}

// Which of `names` are regular files in `folder`, from one listing of it: a look-up of each
// costs more than the list's parsing. What the listing leaves in doubt (links, other file
// systems' unknown kinds, names not in it) is looked up as before.
std::vector<bool> regularFiles(const fs::path& folder, const std::vector<std::string>& names) {
    // Owns the names that `plain` views, so it must stay unchanged once the set is built.
    std::vector<std::string> listed;
    // A list given as a bare file name has an empty parent path, which opendir would refuse, hence
    // ".". If the folder cannot be opened, `listed` stays empty and the look-up below decides for
    // each name.
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_type == DT_REG) listed.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    const std::unordered_set<std::string_view> plain(listed.begin(), listed.end());
    std::vector<bool> found(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::error_code ec;
        // A listed path with a folder in it, such as "act1/boss.json", is not among the folder's
        // own entries and so goes to the disk look-up.
        found[i] = plain.contains(names[i]) || fs::is_regular_file(folder / names[i], ec);
    }
    return found;
}

// Reads a scene list file; listed scenes that do not exist are faults of the list.
bool loadListFile(const fs::path& listPath, const std::string& displayName, SceneListDef& out,
                  LoadErrors& errors) {
    // `errors` may already hold lines from other files, so the result compares counts instead of
    // asking whether it is empty.
    std::size_t before = errors.lines.size();
    out = SceneListDef{};
    out.folder = listPath.parent_path().string();
    std::string text;
    if (!readTextFile(listPath, displayName, text, errors)) return false;
    // Stopping here keeps positions honest: the parser leaves bad names out of `out.scenes`, which
    // would shift later ones, but it then returns false. Past this line, index i is the same place
    // in the JSON array.
    if (!scene_internal::loadSceneListText(text, displayName, out, errors)) return false;
    const std::vector<bool> present = regularFiles(listPath.parent_path(), out.scenes);
    for (std::size_t i = 0; i < out.scenes.size(); ++i) {
        if (!present[i])
            addError(errors, displayName, "/scenes/" + std::to_string(i),
                     "no scene file \"" + out.scenes[i] + "\" in the list's folder");
    }
    return errors.lines.size() == before;
}

// Reports an audio clip without a sound file, for the object and then, by recursion, its children.
// An empty clip name means no clip and passes; isClipName just picks the wording, between a
// missing file and a name that could not be one.
void checkClips(const ObjectDef& o, const std::string& sounds, const std::string& displayName,
                LoadErrors& errors) {
    if (o.audio && !o.audio->clip.empty() && findClipFile(sounds, o.audio->clip).empty()) {
        const std::string& clip = o.audio->clip;
        addError(errors, displayName, o.jsonPath + "/audio/clip",
                 isClipName(clip)
                     ? "no sound \"" + clip + "\" in " + sounds + " (expected " + clipFileNames(clip) + ")"
                     : "\"" + clip + "\" is not a clip name: expected a file name in " + sounds +
                           " without folder or extension");
    }
    for (const ObjectDef& child : o.children) checkClips(child, sounds, displayName, errors);
}

// True when a behaviour on the object or on a descendant has a class marked as removing its
// object. One such child is enough for the whole template, and behaviour types the registry does
// not know are passed over.
bool removesItself(const ObjectDef& o, const Registry& registry) {
    for (const BehaviourDef& b : o.behaviours)
        if (const ClassInfo* c = registry.find(b.type); c && c->removesItsObject) return true;
    for (const ObjectDef& child : o.children)
        if (removesItself(child, registry)) return true;
    return false;
}

// A spawner that repeats faster than frames come fires every frame; one whose copies nothing
// removes fills the scene until its limit refuses them.
void checkRepeats(const ObjectDef& o, const SceneDef& scene, const Registry& registry,
                  const std::string& displayName, LoadErrors& errors) {
    for (const BehaviourDef& b : o.behaviours) {
        const ClassInfo* c = registry.find(b.type);
        // The checks also run on scenes that loaded with faults, so an unknown type can turn up
        // here; it is skipped without a second message.
        if (!c) continue;
        for (const RepeatInfo& r : c->repeats) {
            // Finds the field as the scene wrote it, or null when the scene leaves it out. The
            // pointer leads into `b.fields`.
            auto given = [&](const std::string& name) -> const FieldDef* {
                for (const FieldDef& f : b.fields)
                    if (f.name == name) return &f;
                return nullptr;
            };
            Value period;
            if (const FieldDef* f = given(r.periodField)) {
                period = f->value;
            } else if (const FieldInfo* info = c->field(r.periodField)) {
                // With no value in the scene the class's own default applies, read from an
                // instance created just for this.
                period = info->get(*c->create());
            }
            // A period that is not a float, or could not be found, gives a null pointer and no
            // warning. The limit is about 0.0167 s: 0.01 warns, 0.02 does not.
            if (const float* seconds = std::get_if<float>(&period); seconds && *seconds < 1.0f / 60.0f)
                errors.warnings.push_back(fmt::format(
                    "{}: {}: {} repeats every {} s, less than a frame (1/60 s): it spawns a copy every frame",
                    displayName, b.jsonPath, b.type, *seconds));
            const FieldDef* t = given(r.templateField);
            if (!t || !t->ref || t->ref->kind != RefDef::Kind::Template) continue;
            auto it = scene.templates.find(t->ref->name);
            // A name without a template is passed over here, as there is nothing to judge.
            if (it != scene.templates.end() && !removesItself(it->second, registry))
                errors.warnings.push_back(fmt::format(
                    "{}: {}: {} spawns \"{}\" again and again and nothing removes its copies: they pile up "
                    "until the scene holds {} spawned objects, then further copies are refused",
                    displayName, b.jsonPath, b.type, t->ref->name, kMaxSpawnedObjects));
        }
    }
    for (const ObjectDef& child : o.children) checkRepeats(child, scene, registry, displayName, errors);
}

// Every clip the scene names, on objects and templates, is in the assets' sounds/ folder: the one
// beside the scenes/ folder that holds the scene (or its list).
void checkSceneFile(const fs::path& file, const fs::path& scenesFolder, const std::string& displayName,
                    const Registry& registry, LoadErrors& errors) {
    SceneDef def;
    // The result is ignored on purpose: the checks below go over whatever could be read, so one
    // run can show more of the faults.
    loadSceneFile(file.string(), displayName, registry, def, errors);
    // Worked out on the text of the path, without touching the disk: "assets/scenes" gives
    // "assets/sounds".
    const std::string sounds = (scenesFolder / ".." / "sounds").lexically_normal().string();
    for (const auto& [name, t] : def.templates) checkClips(t, sounds, displayName, errors);
    for (const ObjectDef& o : def.objects) checkClips(o, sounds, displayName, errors);
    for (const auto& [name, t] : def.templates) checkRepeats(t, def, registry, displayName, errors);
    for (const ObjectDef& o : def.objects) checkRepeats(o, def, registry, displayName, errors);
}

void checkList(const fs::path& listPath, const std::string& displayName, const Registry& registry,
               LoadErrors& errors) {
    SceneListDef list;
    // A faulty list may still hold usable names, and those scenes are checked too.
    loadListFile(listPath, displayName, list, errors);
    for (const std::string& scene : list.scenes) {
        fs::path file = fs::path(list.folder) / scene;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;  // the list's fault, reported above
        // Passes the list's folder, not the scene's own, so a scene in a subfolder such as
        // "act1/boss.json" still looks for its clips in the sounds folder beside the list's.
        checkSceneFile(file, list.folder, scene, registry, errors);
    }
}

}  // namespace

bool loadSceneFile(const std::string& path, const std::string& displayName, const Registry& registry,
                   SceneDef& out, LoadErrors& errors) {
    std::string text;
    // The text loader resets `out` itself; when it is not reached, this branch must do so, or the
    // caller would keep an earlier scene.
    if (!readTextFile(path, displayName, text, errors)) {
        out = SceneDef{};
        out.file = displayName;
        return false;
    }
    return loadSceneText(text, displayName, registry, out, errors);
}

bool loadSceneList(const std::string& assetsFolder, SceneListDef& out, LoadErrors& errors) {
    fs::path listPath = fs::path(assetsFolder) / "scenes" / "scenes.json";
    return loadListFile(listPath, listPath.string(), out, errors);
}

bool loadSettings(const std::string& assetsFolder, GameSettings& out, LoadErrors& errors) {
    fs::path path = fs::path(assetsFolder) / "settings.json";
    std::string text;
    out = GameSettings{};
    if (!readTextFile(path, path.string(), text, errors)) return false;
    return loadSettingsText(text, path.string(), out, errors);
}

// Goes through the paths one by one and carries on after a fault, so a single call reports on them
// all. A folder is tried first as an assets folder, then as a scenes folder; a file is told apart
// by its name, and one that is neither settings.json nor scenes.json is read as a scene.
bool checkScenes(const std::vector<std::string>& paths, const Registry& registry, LoadErrors& errors) {
    std::size_t before = errors.lines.size();
    for (const std::string& given : paths) {
        fs::path path(given);
        std::error_code ec;
        fs::file_status status = fs::status(path, ec);
        if (!fs::exists(status)) {
            addError(errors, given, {}, "no such file or folder");
        } else if (fs::is_directory(status)) {
            fs::path inAssets = path / "scenes" / "scenes.json";
            fs::path inScenes = path / "scenes.json";
            // Settings belong to the assets folder, so they are checked in this branch and not
            // when a scenes folder is given.
            if (fs::is_regular_file(inAssets, ec)) {
                checkList(inAssets, inAssets.string(), registry, errors);
                GameSettings settings;
                loadSettings(path.string(), settings, errors);
            } else if (fs::is_regular_file(inScenes, ec)) {
                checkList(inScenes, inScenes.string(), registry, errors);
            } else {
                addError(errors, given, {}, "no scenes.json in this folder or in its scenes folder");
            }
        } else if (path.filename() == "settings.json") {
            GameSettings settings;
            std::string text;
            if (readTextFile(path, given, text, errors)) loadSettingsText(text, given, settings, errors);
        } else if (path.filename() == "scenes.json") {
            checkList(path, given, registry, errors);
        } else {
            // A scene given alone has no list to name its scenes folder, so its own folder stands
            // in for it when looking for sounds.
            checkSceneFile(path, path.parent_path(), given, registry, errors);
        }
    }
    return errors.lines.size() == before;
}

}  // namespace barrage
