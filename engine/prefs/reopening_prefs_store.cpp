/*
 * Serves reads and writes from a map until the store file can be opened, then hands everything to
 * that file's store. Each write calls reopen() first; if that fails, the map takes the change and
 * refuse() throws the latest reason. The map is not copied into the file on opening, so a write
 * that failed lands only when the caller asks for it again, as PendingSaves does.
 */
#include "engine/prefs/reopening_prefs_store.h"

#include "engine/prefs/sqlite_prefs_store.h"

namespace barrage {

ReopeningPrefsStore::ReopeningPrefsStore(std::string path, std::map<std::string, std::int32_t> values,
                                         std::string why, PrefsFailure failure)
    : path_(std::move(path)), values_(std::move(values)), why_(std::move(why)), failure_(failure) {}

ReopeningPrefsStore::~ReopeningPrefsStore() = default;

bool ReopeningPrefsStore::reopen() {
    // Once open, the file's store is kept for good and `values_` is no longer read.
    if (file_) return true;
    try {
        // When attach() throws, `file_` stays null and the next write tries again.
        file_ = SqlitePrefsStore::attach(path_);
        return true;
    } catch (const PrefsFileUnavailable& e) {
        why_ = "cannot open preference store " + path_ + ": " + e.what();
        failure_ = e.failure;
    } catch (const PrefsFileFault& e) {
        // Damaged meanwhile: the next run moves it aside; this one only stops writing to it.
        why_ = "cannot open preference store " + path_ + ": " + e.what();
        failure_ = PrefsFailure::Unwritable;
    }
    return false;
}

void ReopeningPrefsStore::refuse(const std::string& what) const {
    throw PrefsWriteError(what + ": " + why_, failure_);
}

std::int32_t ReopeningPrefsStore::getInt(const std::string& key) const {
    if (file_) return file_->getInt(key);
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

std::map<std::string, std::int32_t> ReopeningPrefsStore::all() const {
    return file_ ? file_->all() : values_;
}

void ReopeningPrefsStore::setInt(const std::string& key, std::int32_t value) {
    if (reopen()) return file_->setInt(key, value);
    // Kept before the throw, so getInt() returns the new value although the write failed.
    values_[key] = value;
    refuse("cannot save preference \"" + key + "\"");
}

// The file decides once it opens, against whatever another copy stored meanwhile.
void ReopeningPrefsStore::raiseInt(const std::string& key, std::int32_t value) {
    // A PrefsWriteError from the file's own store passes straight to the caller, and `values_` is
    // left alone.
    if (reopen()) return file_->raiseInt(key, value);
    if (getInt(key) < value) values_[key] = value;
    refuse("cannot save preference \"" + key + "\"");
}

void ReopeningPrefsStore::writeAll(const std::vector<PrefsChange>& changes) {
    if (reopen()) return file_->writeAll(changes);
    for (const PrefsChange& c : changes) {
        auto [it, added] = values_.try_emplace(c.key, c.value);
        it->second = changedValue(c, !added, it->second);
    }
    // An empty list has no front() to name and nothing to lose, so it returns quietly even with
    // the file still closed.
    if (!changes.empty()) refuse("cannot save preference \"" + changes.front().key + "\"");
}

void ReopeningPrefsStore::deleteAll() {
    if (reopen()) return file_->deleteAll();
    values_.clear();
    refuse("cannot delete the preferences");
}

}  // namespace barrage
