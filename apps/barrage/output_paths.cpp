/*
 * Decides whether the paths a run would write to, or keep its store in, are acceptable, and words
 * the refusal when one is not. refusedOutput and refusedScriptOutput collect the inputs and hand
 * them to refused, which tests each output against those inputs, the outputs before it and what is
 * on disk. refusedPrefs makes its own checks for the store. Paths are compared through Place,
 * which keeps its first answers, so a verdict describes the disk as it was when first looked at.
 */
#include "apps/barrage/output_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <utility>
#include <vector>

#include "engine/log/log_system.h"

namespace barrage {

namespace fs = std::filesystem;

namespace {

enum class Kind { Dump, Log, Recording, FrameTimes, Screenshot, Script };

struct Output {
    const char* option;
    // A reference: the caller's string has to outlive the Output.
    const std::string& path;
    Kind kind;
    const char* what;  // "a dump file"
};

// A path as samePlace compares it, each fact about it looked up at most once however many paths
// it is compared with: the shipped assets alone are some seventy scenes.
class Place {
public:
    // With knownRegular, exists() answers without touching the disk; stat() still looks when it is
    // asked.
    explicit Place(std::string path, bool knownRegular = false)
        : path_(std::move(path)), regular_(knownRegular) {}

    const std::string& path() const { return path_; }
    bool exists() {
        if (regular_) return true;
        return stat() != nullptr;
    }
    const struct stat* stat() {
        // The flag is set before the lookup, so a failure is remembered as well and not tried
        // again.
        if (!statDone_) {
            statDone_ = true;
            statOk_ = ::stat(path_.c_str(), &st_) == 0;
        }
        return statOk_ ? &st_ : nullptr;
    }
    const fs::path& canonical() {
        if (!canonicalDone_) {
            canonicalDone_ = true;
            std::error_code ec;
            // weakly_canonical resolves the part of the path that exists and tidies the rest by
            // its text, so a file not yet created can be compared too. With an error code, a
            // failure gives an empty path.
            canonical_ = fs::weakly_canonical(fs::absolute(path_, ec), ec);
        }
        return canonical_;
    }
    // True when canonical() names nothing: then no path that exists has it as its own.
    bool canonicalMissing() {
        if (!missingDone_) {
            missingDone_ = true;
            struct stat st;
            const fs::path& c = canonical();
            // Only these two errors prove that nothing is there; after another one, such as a
            // folder that may not be searched, the answer stays false and the paths are compared
            // in full.
            missing_ = !c.empty() && ::stat(c.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
        }
        return missing_;
    }

private:
    std::string path_;
    bool regular_;  // a regular file by its folder's listing, so it exists
    bool statDone_ = false, statOk_ = false, canonicalDone_ = false, missingDone_ = false, missing_ = false;
    struct stat st_ {};
    fs::path canonical_;
};

bool isOther(const struct stat& st) { return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode); }

// Two paths that exist are the same when they are one file (as the library's equivalent() tells,
// which gives no answer for two special files); otherwise, or then, when their absolute forms
// resolve to the same place.
bool samePlace(Place& a, Place& b) {
    // For a new output against a listed scene, exists() on the scene is free and
    // canonicalMissing() on the output is cached, so the remaining scenes cost no further lookups.
    if (a.exists() && b.exists()) {
        const struct stat* sa = a.stat();
        const struct stat* sb = b.stat();
        // A special file and an ordinary one are different at once; two special files go on to the
        // comparison of resolved paths. A listed file may have gone since, which leaves sa or sb
        // null.
        if (sa && sb && !(isOther(*sa) && isOther(*sb)))
            return !isOther(*sa) && !isOther(*sb) && sa->st_dev == sb->st_dev && sa->st_ino == sb->st_ino;
    }
    // What exists resolves to a place that exists.
    if ((a.exists() && b.canonicalMissing()) || (b.exists() && a.canonicalMissing())) return false;
    return a.canonical() == b.canonical();
}

std::string firstBytes(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), static_cast<std::streamsize>(n));
    // Cut to what was read: a short file gives fewer bytes and one that cannot be opened gives
    // none, so neither matches a longer header.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

// What an earlier output of each kind starts with.
bool looksLike(Kind kind, const std::string& path) {
    switch (kind) {
        case Kind::Dump: return firstBytes(path, 13) == "{\"classWide\":";
        case Kind::Log: {
            static const std::regex kLine(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] )");
            // The pattern takes exactly 26 characters: a bracket, ten for the date, a space,
            // twelve for the time with milliseconds, a bracket and a space.
            return std::regex_search(firstBytes(path, 26), kLine);
        }
        case Kind::Recording: {
            const std::string header = kRecordingHeader;
            return firstBytes(path, header.size()) == header;
        }
        case Kind::FrameTimes: {
            const std::string header = kFrameTimesHeader;
            return firstBytes(path, header.size()) == header;
        }
        case Kind::Screenshot: return firstBytes(path, 8) == std::string("\x89PNG\r\n\x1a\n", 8);
        case Kind::Script: {
            const std::string head = firstBytes(path, 3);
            // A recording passes here too, as its header starts with '#'.
            return head.starts_with("#") || head == "at ";
        }
    }
    return false;
}

// What a path that exists is when it is not a plain file, or nothing.
const char* specialKind(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    switch (status.type()) {
        case fs::file_type::directory: return "a folder";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::character:
        case fs::file_type::block: return "a device";
        case fs::file_type::socket: return "a socket";
        // A plain file, a missing one and a failed lookup all end here. status() follows links, so
        // a link to a device has already been called a device.
        default: return nullptr;
    }
}

struct ReadFile {
    Place place;
    std::string what;  // "a scene"
};

// The scene list and the scenes of an assets folder, in the folder's order.
std::vector<ReadFile> scenesOf(const std::string& assetsDir) {
    std::vector<ReadFile> found;
    const std::string folder = (fs::path(assetsDir) / "scenes").string();
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened counts as one without scenes.
    if (!dir) return found;
    const std::string lead = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const auto dot = name.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || name.substr(dot) != ".json") continue;
        // Some file systems do not fill in d_type, and a link has a type of its own; such entries
        // are looked up with stat when they are compared.
        found.push_back({Place(lead + std::string(name), entry->d_type == DT_REG),
                         name == "scenes.json" ? "the scene list" : "a scene"});
    }
    ::closedir(dir);
    return found;
}

// Returns the first refusal found, in the order of the outputs. The inputs are not const because
// comparing them fills the caches in their Place.
std::optional<std::string> refused(const std::vector<Output>& outputs, std::vector<ReadFile>& inputs) {
    std::error_code ec;
    std::vector<Place> given;
    given.reserve(outputs.size());
    // Empty paths are kept as well, so that given[i] belongs to outputs[i].
    for (const Output& out : outputs) given.emplace_back(out.path);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& out = outputs[i];
        if (out.path.empty()) continue;
        const std::string head = std::string(out.option) + " " + out.path + ": ";
        for (ReadFile& in : inputs)
            if (samePlace(given[i], in.place))
                return head + "that is " + in.what + "; refusing to write over it";
        // Only earlier outputs are compared, so each pair is met once: with --dump x --log-file x
        // the line is about --log-file and names --dump.
        for (std::size_t j = 0; j < i; ++j)
            if (!outputs[j].path.empty() && samePlace(given[i], given[j]))
                return head + "it is also given to " + outputs[j].option;
        const fs::file_status status = fs::status(out.path, ec);
        if (fs::is_directory(status)) return head + "it is a folder";
        // A path with nothing there is no regular file and passes. file_size gives its largest
        // value on an error, so a file whose size is unknown still has to look like an earlier
        // output.
        if (fs::is_regular_file(status) && fs::file_size(out.path, ec) > 0 && !looksLike(out.kind, out.path))
            return head + "the file exists and is not " + out.what +
                   " of an earlier run; refusing to write over it";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> refusedOutput(const Options& o, const std::string& prefsPath,
                                         const std::string& assetsDir) {
    const std::vector<Output> outputs = {
        {"--dump", o.dump, Kind::Dump, "a dump file"},
        {"--log-file", o.logFile, Kind::Log, "a log file"},
        {"--record", o.record, Kind::Recording, "a recording"},
        {"--frame-times", o.frameTimes, Kind::FrameTimes, "a file of frame times"},
        {"--screenshot", o.screenshot, Kind::Screenshot, "a PNG screenshot"}};
    bool any = false;
    for (const Output& out : outputs) any = any || !out.path.empty();
    // Without outputs there is nothing to protect, and the scene folder is not read.
    if (!any) return std::nullopt;
    std::vector<ReadFile> inputs;
    for (const char* s : {"", "-wal", "-shm", "-journal"})
        inputs.push_back({Place(prefsPath + s), "the preference store"});
    if (!o.input.empty()) inputs.push_back({Place(o.input), "the input script"});
    for (ReadFile& scene : scenesOf(assetsDir)) inputs.push_back(std::move(scene));
    return refused(outputs, inputs);
}

std::optional<std::string> refusedPrefs(const Options& o, const std::string& prefsPath,
                                        const std::string& assetsDir) {
    const std::string head = (o.prefs.empty() ? "preference store " : "--prefs ") + prefsPath + ": ";
    for (const char* s : {"", "-wal", "-shm", "-journal"}) {
        // The kind is found by status alone, before anything opens the path: opening a FIFO could
        // already block.
        const char* kind = specialKind(prefsPath + s);
        if (kind == nullptr) continue;
        if (*s == '\0') return head + "it is " + kind + ", expected a store file";
        return head + "its " + s + " file is " + kind + ", expected a plain file";
    }
    std::vector<ReadFile> inputs = scenesOf(assetsDir);
    if (!o.input.empty()) inputs.push_back({Place(o.input), "the input script"});
    inputs.push_back({Place((fs::path(assetsDir) / "settings.json").string()), "the settings"});
    // One Place serves the whole loop, so the store's path is resolved at most once.
    Place store(prefsPath);
    for (ReadFile& in : inputs)
        if (samePlace(store, in.place))
            return head + "that is " + in.what + ", not a store; refusing to use it";
    return std::nullopt;
}

std::optional<std::string> refusedScriptOutput(const std::string& path, const std::string& assetsDir) {
    std::vector<ReadFile> scenes = scenesOf(assetsDir);
    // The scenes are the only inputs compared here; other existing files are turned away by their
    // first bytes.
    return refused({{"--out", path, Kind::Script, "an input script"}}, scenes);
}

std::string writeFailureWords(int error) {
    if (error == ENOSPC) return "the disk is full";
    // strerror(0) would describe a success, so an unknown cause gets words of its own.
    return error != 0 ? std::strerror(error) : "the write failed";
}

}  // namespace barrage
