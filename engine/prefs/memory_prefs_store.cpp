/*
 * Applies each write to a map first and then calls refuse(), which throws only when `unwritable_`
 * holds a reason. A caller that catches the error therefore still reads the new value for the rest
 * of the run. A store made by inMemory() has no reason set, so its writes return normally.
 */
#include "engine/prefs/memory_prefs_store.h"

namespace barrage {

std::unique_ptr<MemoryPrefsStore> MemoryPrefsStore::unwritable(std::map<std::string, std::int32_t> values,
                                                               std::string why, PrefsFailure failure) {
    auto store = std::make_unique<MemoryPrefsStore>(std::move(values));
    // refuse() takes an empty reason to mean that writes succeed, so an empty `why` is given a
    // text here.
    store->unwritable_ =
        why.empty() ? std::string("the preference store could not be opened") : std::move(why);
    store->failure_ = failure;
    return store;
}

std::int32_t MemoryPrefsStore::getInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void MemoryPrefsStore::setInt(const std::string& key, std::int32_t value) {
    values_[key] = value;
    refuse("cannot save preference \"" + key + "\"");
}

void MemoryPrefsStore::raiseInt(const std::string& key, std::int32_t value) {
    if (getInt(key) < value) values_[key] = value;
    refuse("cannot save preference \"" + key + "\"");
}

void MemoryPrefsStore::writeAll(const std::vector<PrefsChange>& changes) {
    for (const PrefsChange& c : changes) {
        // A missing key is first entered with the change's own value, and `!added` tells
        // changedValue() whether a value stood there before. A key listed twice meets the result
        // of its earlier change.
        auto [it, added] = values_.try_emplace(c.key, c.value);
        it->second = changedValue(c, !added, it->second);
    }
    // front() needs an element, so an empty list returns without an error even when the store is
    // unwritable.
    if (!changes.empty()) refuse("cannot save preference \"" + changes.front().key + "\"");
}

void MemoryPrefsStore::deleteAll() {
    values_.clear();
    refuse("cannot delete the preferences");
}

void MemoryPrefsStore::refuse(const std::string& what) const {
    if (!unwritable_.empty()) throw PrefsWriteError(what + ": " + unwritable_, failure_);
}

const char* failureWords(PrefsFailure failure) {
    switch (failure) {
        case PrefsFailure::HeldByAnotherCopy: return "another copy of the game holds the save";
        case PrefsFailure::DiskFull: return "the disk is full";
        case PrefsFailure::Unwritable: return "the save file cannot be written";
    }
    return "the save file cannot be written";
}

std::unique_ptr<PrefsStore> PrefsStore::inMemory() { return std::make_unique<MemoryPrefsStore>(); }

}  // namespace barrage
