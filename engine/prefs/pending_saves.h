#pragma once
// Writes to the preference store that the game never waits for or hears fail: a write that does
// not land (another copy holds the store, a full disk) is kept, the player is told why, and it is
// tried again until it lands or the run ends.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/prefs_store.h"

namespace barrage {

class PendingSaves {
public:
    explicit PendingSaves(PrefsStore& store) : store_(store) {}

    // What the run holds: the store's value with every waiting write applied.
    std::int32_t getInt(const std::string& key) const;
    std::map<std::string, std::int32_t> all() const;

    // Each tries at once (or waits behind a write that waits); the value holds for the run
    // whether it landed or not. A failed try is returned as its log line, nothing otherwise.
    std::optional<std::string> setInt(const std::string& key, std::int32_t value);
    std::optional<std::string> raiseInt(const std::string& key, std::int32_t value);
    // All of `changes` land together or, while the store cannot take them, wait together.
    std::optional<std::string> writeAll(std::vector<PrefsChange> changes);
    std::optional<std::string> deleteAll();
    // Tries what waits, in the order it was asked for; returns the log line when it all landed.
    std::optional<std::string> retry();

    bool pending() const { return !queue_.empty(); }
    // Keys whose stored value is not what the run holds ("*" for a delete of all keys).
    std::vector<std::string> unsavedKeys() const;
    // What the player is shown while something waits, e.g. "Progress could not be saved: the disk is full".
    std::string notice() const;
    const std::string& lastError() const { return lastError_; }

private:
    struct Write {
        enum class Kind { Set, Raise, All, DeleteAll } kind;
        std::string key;
        std::int32_t value = 0;
        std::vector<PrefsChange> changes;  // of All
    };
    std::optional<std::string> push(Write w);
    std::optional<std::string> flush();
    void apply(const Write& w, std::map<std::string, std::int32_t>& values) const;

    PrefsStore& store_;
    std::vector<Write> queue_;
    std::optional<PrefsFailure> failure_;
    std::string lastError_;
};

}  // namespace barrage
