#include <array>
#include <ctime>
#include <filesystem>

#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/sqlite_prefs_store.h"

namespace barrage {

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 3> kSidecars{"-wal", "-shm", "-journal"};

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool present(const std::string& name) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(name, ec));
}

bool taken(const std::string& name) {
    if (present(name)) return true;
    for (const char* s : kSidecars)
        if (present(name + s)) return true;
    return false;
}

// The sidecars go along under matching names: left behind, SQLite would replay an old log into
// the fresh store, and beside the moved file they keep it readable for whoever looks into it.
std::string moveAside(const std::string& path) {
    const std::string base = path + ".broken-" + timestamp();
    std::string target = base;
    for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);
    fs::rename(path, target);
    for (const char* s : kSidecars)
        if (present(path + s)) fs::rename(path + s, target + s);
    return target;
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::open(const std::string& path, std::string& notice,
                                             std::string& error) {
    notice.clear();
    error.clear();
    if (path.empty()) {
        error = "no preference store path was given";
        return inMemory();
    }
    const fs::path file(path);
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            error = "cannot create the folder " + file.parent_path().string() + " for preference store " +
                    path + ": " + ec.message();
            return inMemory();
        }
    }
    if (fs::is_directory(file, ec)) {
        error = "cannot open preference store " + path + ": it is a folder";
        return inMemory();
    }

    std::string fault;
    try {
        return SqlitePrefsStore::attach(path);
    } catch (const PrefsFileUnavailable& e) {
        error = "cannot open preference store " + path + ": " + e.what();
        // Whatever could be read still counts for this run.
        return std::make_unique<MemoryPrefsStore>(e.values);
    } catch (const PrefsFileFault& e) {
        fault = e.what();
    }

    std::string movedTo;
    try {
        movedTo = moveAside(path);
    } catch (const fs::filesystem_error& e) {
        error = "preference store " + path + " was not readable (" + fault +
                ") and could not be moved aside: " + e.code().message();
        return inMemory();
    }
    notice = "preference store " + path + " was not readable (" + fault + "); moved it to " + movedTo +
             " and started with an empty store";
    try {
        return SqlitePrefsStore::attach(path);
    } catch (const std::runtime_error& e) {
        error = "cannot open preference store " + path + ": " + e.what();
        return inMemory();
    }
}

}  // namespace barrage
