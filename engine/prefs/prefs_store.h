#pragma once
// The preference store: integer values by key in a SQLite file. Each write is its own committed
// transaction, so a crash or kill never loses or tears a value that was written.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/prefs_change.h"

namespace barrage {

// Why a write did not land, in the words the player is shown.
enum class PrefsFailure { HeldByAnotherCopy, DiskFull, Unwritable };
const char* failureWords(PrefsFailure failure);

// A write that did not reach the file (store locked by another copy, disk full, file gone).
// The value still holds for the rest of the run.
class PrefsWriteError : public std::runtime_error {
public:
    explicit PrefsWriteError(const std::string& what, PrefsFailure why = PrefsFailure::Unwritable)
        : std::runtime_error(what), failure(why) {}
    PrefsFailure failure;
};

class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    virtual std::int32_t getInt(const std::string& key) const = 0;  // 0 when missing
    // Both throw PrefsWriteError when the write cannot be committed.
    virtual void setInt(const std::string& key, std::int32_t value) = 0;
    // Writes `value` unless the stored value is already at least as high, also when another copy
    // of the game raised it meanwhile: a value that only grows is never lowered by a stale writer.
    virtual void raiseInt(const std::string& key, std::int32_t value) {
        if (getInt(key) < value) setInt(key, value);
    }
    // Several writes as one transaction: after a crash, a kill or a power cut the store holds all
    // of them or none. A store that has no transactions applies them one by one.
    virtual void writeAll(const std::vector<PrefsChange>& changes) {
        for (const PrefsChange& c : changes) {
            const std::map<std::string, std::int32_t> now = all();
            const auto it = now.find(c.key);
            const std::int32_t value = changedValue(c, it != now.end(), it == now.end() ? 0 : it->second);
            if (it == now.end() || value != it->second) setInt(c.key, value);
        }
    }
    virtual void deleteAll() = 0;
    virtual std::map<std::string, std::int32_t> all() const = 0;
    // True while the file could not be opened and each write tries it again (a full disk).
    virtual bool waitsForTheFile() const { return false; }

    // Opens (or creates) the store at `path`. A file that is not a valid store is moved aside
    // (its new name in `notice`) and a fresh store is used; it is never overwritten in place.
    // When no store can be opened there at all, returns an in-memory store and says why in
    // `error`: the run goes on, nothing is saved. When the disk was full, each write tries the
    // file again, and once it opens the store is the file's.
    static std::unique_ptr<PrefsStore> open(const std::string& path, std::string& notice, std::string& error);
    static std::unique_ptr<PrefsStore> inMemory();
};

// The per-user data folder ("$XDG_DATA_HOME/Barrage/Barrage/", else under ~/.local/share), made
// when missing; empty when there is none (neither variable set) or it cannot be made.
std::string userDataFolder();
// The per-user data folder's store path ("prefs.sqlite" in userDataFolder()), or "./prefs.sqlite"
// when the platform has none.
std::string defaultPrefsPath();

}  // namespace barrage
