#include "apps/barrage/output_paths.h"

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
    const std::string& path;
    Kind kind;
    const char* what;  // "a dump file"
};

bool samePlace(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        bool same = fs::equivalent(a, b, ec);
        if (!ec) return same;
    }
    return fs::weakly_canonical(fs::absolute(a, ec), ec) == fs::weakly_canonical(fs::absolute(b, ec), ec);
}

std::string firstBytes(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), static_cast<std::streamsize>(n));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

// What an earlier output of each kind starts with.
bool looksLike(Kind kind, const std::string& path) {
    switch (kind) {
        case Kind::Dump: return firstBytes(path, 13) == "{\"classWide\":";
        case Kind::Log: {
            static const std::regex kLine(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] )");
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
        default: return nullptr;
    }
}

std::vector<std::pair<std::string, std::string>> scenesOf(const std::string& assetsDir) {
    std::vector<std::pair<std::string, std::string>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(assetsDir) / "scenes", ec)) {
        if (entry.path().extension() != ".json") continue;
        found.emplace_back(entry.path().string(),
                           entry.path().filename() == "scenes.json" ? "the scene list" : "a scene");
    }
    return found;
}

std::optional<std::string> refused(const std::vector<Output>& outputs,
                                   const std::vector<std::pair<std::string, std::string>>& inputs) {
    std::error_code ec;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& out = outputs[i];
        if (out.path.empty()) continue;
        const std::string head = std::string(out.option) + " " + out.path + ": ";
        for (const auto& [path, what] : inputs)
            if (samePlace(out.path, path)) return head + "that is " + what + "; refusing to write over it";
        for (std::size_t j = 0; j < i; ++j)
            if (!outputs[j].path.empty() && samePlace(out.path, outputs[j].path))
                return head + "it is also given to " + outputs[j].option;
        const fs::file_status status = fs::status(out.path, ec);
        if (fs::is_directory(status)) return head + "it is a folder";
        if (fs::is_regular_file(status) && fs::file_size(out.path, ec) > 0 && !looksLike(out.kind, out.path))
            return head + "the file exists and is not " + out.what + " of an earlier run; refusing to write over it";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> refusedOutput(const Options& o, const std::string& prefsPath,
                                         const std::string& assetsDir) {
    const std::vector<Output> outputs = {{"--dump", o.dump, Kind::Dump, "a dump file"},
                                         {"--log-file", o.logFile, Kind::Log, "a log file"},
                                         {"--record", o.record, Kind::Recording, "a recording"},
                                         {"--frame-times", o.frameTimes, Kind::FrameTimes, "a file of frame times"},
                                         {"--screenshot", o.screenshot, Kind::Screenshot, "a PNG screenshot"}};
    std::vector<std::pair<std::string, std::string>> inputs;  // path, what it is
    for (const char* s : {"", "-wal", "-shm", "-journal"}) inputs.emplace_back(prefsPath + s, "the preference store");
    if (!o.input.empty()) inputs.emplace_back(o.input, "the input script");
    for (auto& scene : scenesOf(assetsDir)) inputs.push_back(std::move(scene));
    return refused(outputs, inputs);
}

std::optional<std::string> refusedPrefs(const Options& o, const std::string& prefsPath,
                                        const std::string& assetsDir) {
    const std::string head = (o.prefs.empty() ? "preference store " : "--prefs ") + prefsPath + ": ";
    for (const char* s : {"", "-wal", "-shm", "-journal"}) {
        const char* kind = specialKind(prefsPath + s);
        if (kind == nullptr) continue;
        if (*s == '\0') return head + "it is " + kind + ", expected a store file";
        return head + "its " + s + " file is " + kind + ", expected a plain file";
    }
    std::vector<std::pair<std::string, std::string>> inputs = scenesOf(assetsDir);
    if (!o.input.empty()) inputs.emplace_back(o.input, "the input script");
    inputs.emplace_back((fs::path(assetsDir) / "settings.json").string(), "the settings");
    for (const auto& [path, what] : inputs)
        if (samePlace(prefsPath, path)) return head + "that is " + what + ", not a store; refusing to use it";
    return std::nullopt;
}

std::optional<std::string> refusedScriptOutput(const std::string& path, const std::string& assetsDir) {
    return refused({{"--out", path, Kind::Script, "an input script"}}, scenesOf(assetsDir));
}

std::string writeFailureWords(int error) {
    if (error == ENOSPC) return "the disk is full";
    return error != 0 ? std::strerror(error) : "the write failed";
}

}  // namespace barrage
