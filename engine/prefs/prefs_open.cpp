#include <array>
#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/move_aside.h"
#include "engine/prefs/reopening_prefs_store.h"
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

}  // namespace

// The sidecars go along under matching names: left behind, SQLite would replay an old log into
// the fresh store, and beside the moved file they keep it readable for whoever looks into it.
// Every file is linked under its new name before any old name goes, and the store itself goes
// last: a kill at any moment leaves the whole set (main file with its -wal) under one name or the
// other, never the log under one and its store under another.
std::string moveAside(const std::string& path, const MoveAsideStep& afterStep) {
    const std::string base = path + ".broken-" + timestamp();
    std::string target = base;
    for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);
    std::vector<const char*> sidecars;
    for (const char* s : kSidecars)
        if (present(path + s)) sidecars.push_back(s);
    // A power cut during the very first save can keep the synced log of a store file that never
    // reached the disk: only the log is there to move.
    const bool hasStore = present(path);
    std::error_code ec;
    if (hasStore) fs::create_hard_link(path, target, ec);
    if (!hasStore || ec) {
        // No hard links here (some phone storage): renames, log files first, store last.
        for (const char* s : sidecars) fs::rename(path + s, target + s);
        if (hasStore) fs::rename(path, target);
        return target;
    }
    if (afterStep) afterStep();
    for (const char* s : sidecars) {
        fs::create_hard_link(path + s, target + s);
        if (afterStep) afterStep();
    }
    for (const char* s : sidecars) {
        fs::remove(path + s);
        if (afterStep) afterStep();
    }
    fs::remove(path);
    return target;
}

std::string moveAside(const std::string& path) { return moveAside(path, {}); }

std::unique_ptr<PrefsStore> PrefsStore::open(const std::string& path, std::string& notice,
                                             std::string& error) {
    notice.clear();
    error.clear();
    if (path.empty()) {
        error = "no preference store path was given";
        return MemoryPrefsStore::unwritable({}, error);
    }
    const fs::path file(path);
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            error = "cannot create the folder " + file.parent_path().string() + " for preference store " +
                    path + ": " + ec.message();
            return MemoryPrefsStore::unwritable({}, error);
        }
    }
    if (fs::is_directory(file, ec)) {
        error = "cannot open preference store " + path + ": it is a folder";
        return MemoryPrefsStore::unwritable({}, error);
    }

    std::string fault;
    try {
        return SqlitePrefsStore::attach(path);
    } catch (const PrefsFileUnavailable& e) {
        error = "cannot open preference store " + path + ": " + e.what();
        // Whatever could be read still counts for this run; room on the disk may come back, and
        // another copy lets go of the file.
        if (e.failure == PrefsFailure::DiskFull || e.failure == PrefsFailure::HeldByAnotherCopy)
            return std::make_unique<ReopeningPrefsStore>(path, e.values, error, e.failure);
        return MemoryPrefsStore::unwritable(e.values, error, e.failure);
    } catch (const PrefsFileFault& e) {
        fault = e.what();
    }

    std::string movedTo;
    try {
        movedTo = moveAside(path);
    } catch (const fs::filesystem_error& e) {
        error = "preference store " + path + " was not readable (" + fault +
                ") and could not be moved aside: " + e.code().message();
        return MemoryPrefsStore::unwritable({}, error);
    }
    notice = "preference store " + path + " was not readable (" + fault + "); moved it to " + movedTo +
             " and started with an empty store";
    try {
        return SqlitePrefsStore::attach(path);
    } catch (const std::runtime_error& e) {
        error = "cannot open preference store " + path + ": " + e.what();
        return MemoryPrefsStore::unwritable({}, error);
    }
}

}  // namespace barrage
