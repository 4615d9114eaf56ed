#pragma once
// The store in a SQLite file: one table of (key, value), each write its own committed transaction.
#include <stdexcept>

#include "engine/prefs/prefs_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace barrage {

// The file is there but is not a store of ours; what() says why.
class PrefsFileFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file cannot be opened or written at all; `values` holds what could still be read.
class PrefsFileUnavailable : public std::runtime_error {
public:
    explicit PrefsFileUnavailable(const std::string& why, std::map<std::string, std::int32_t> readable = {},
                                  PrefsFailure kind = PrefsFailure::Unwritable)
        : std::runtime_error(why), values(std::move(readable)), failure(kind) {}
    std::map<std::string, std::int32_t> values;
    PrefsFailure failure;
};

class SqlitePrefsStore final : public PrefsStore {
public:
    // Opens or creates the store at `path` (its folder must exist). Throws PrefsFileFault or
    // PrefsFileUnavailable; a faulty file is left exactly as it was.
    static std::unique_ptr<SqlitePrefsStore> attach(const std::string& path);
    ~SqlitePrefsStore() override;

    std::int32_t getInt(const std::string& key) const override;
    // Both throw PrefsWriteError when the file cannot be written; the value still holds for the
    // rest of the run.
    void setInt(const std::string& key, std::int32_t value) override;
    void raiseInt(const std::string& key, std::int32_t value) override;
    void writeAll(const std::vector<PrefsChange>& changes) override;
    void deleteAll() override;
    std::map<std::string, std::int32_t> all() const override { return values_; }

private:
    SqlitePrefsStore(sqlite3* db, std::string path, std::map<std::string, std::int32_t> values);
    [[noreturn]] void failWrite(const std::string& what) const;
    void prepareWrites();
    void step(sqlite3_stmt* stmt, const std::string& key, std::int32_t value);
    // Takes what the file holds for `key` now, which another copy may have changed.
    void reread(const std::string& key);

    // Short: a write that waits blocks the frame, and a failed one is tried again later.
    static constexpr int kBusyMilliseconds = 200;

    sqlite3* db_;  // none until the first write when there was no file
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* raise_ = nullptr;
    sqlite3_stmt* lower_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
    std::string path_;
    // Reads come from here: the file is only ever written by this store.
    std::map<std::string, std::int32_t> values_;
};

}  // namespace barrage
