/*
 * Queues writes in front of a PrefsStore and replays them in order until the store takes them. The
 * setters go through push(), which tries a write at once only when nothing else waits; retry()
 * runs the same flush() later. Reads lay the queue over the store's values with apply(), so they
 * show what was asked for, landed or not. The queue is empty exactly when nothing is left to save.
 */
#include "engine/prefs/pending_saves.h"

#include <algorithm>

namespace barrage {

std::optional<std::string> PendingSaves::setInt(const std::string& key, std::int32_t value) {
    return push({Write::Kind::Set, key, value, {}});
}

std::optional<std::string> PendingSaves::raiseInt(const std::string& key, std::int32_t value) {
    return push({Write::Kind::Raise, key, value, {}});
}

std::optional<std::string> PendingSaves::writeAll(std::vector<PrefsChange> changes) {
    // An empty list never enters the queue, so pending() does not turn true over nothing.
    if (changes.empty()) return std::nullopt;
    return push({Write::Kind::All, {}, 0, std::move(changes)});
}

std::optional<std::string> PendingSaves::deleteAll() { return push({Write::Kind::DeleteAll, {}, 0, {}}); }

std::optional<std::string> PendingSaves::push(Write w) {
    if (w.kind == Write::Kind::DeleteAll) {
        queue_.clear();  // whatever waited is deleted anyway
    } else if (w.kind == Write::Kind::Set) {
        // A Set overrides whatever its key held, so earlier Set and Raise entries for that key are
        // dropped. With Set a=1 and Raise b=5 waiting, Set a=3 leaves Raise b=5, Set a=3. An All
        // stays, since its other changes must still land with it. If this empties the queue, the
        // new write is tried at once.
        std::erase_if(queue_, [&](const Write& q) {
            return (q.kind == Write::Kind::Set || q.kind == Write::Kind::Raise) && q.key == w.key;
        });
    }
    // Behind a write that waits, a new one waits too: the store takes them in the order given.
    const bool waiting = !queue_.empty();
    queue_.push_back(w);
    if (waiting) {
        // Keep the run's value in step with what was asked, though nothing reaches the file yet.
        return std::nullopt;
    }
    // The queue holds just this write here, so a returned error is about it.
    return flush();
}

std::int32_t PendingSaves::getInt(const std::string& key) const {
    if (queue_.empty()) return store_.getInt(key);
    std::map<std::string, std::int32_t> values{{key, store_.getInt(key)}};
    // All and DeleteAll leave `w.key` empty, so they are let through by kind. With 4 stored, a
    // waiting Raise to 7 reads as 7 and one to 2 leaves 4.
    for (const Write& w : queue_)
        if (w.kind == Write::Kind::DeleteAll || w.kind == Write::Kind::All || w.key == key) apply(w, values);
    auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
}

std::map<std::string, std::int32_t> PendingSaves::all() const {
    std::map<std::string, std::int32_t> values = store_.all();
    for (const Write& w : queue_) apply(w, values);
    return values;
}

// Stores keep a failed write's value themselves; applying it once more changes nothing.
void PendingSaves::apply(const Write& w, std::map<std::string, std::int32_t>& values) const {
    switch (w.kind) {
        case Write::Kind::Set: values[w.key] = w.value; break;
        case Write::Kind::Raise: {
            auto [it, added] = values.try_emplace(w.key, w.value);
            if (!added && it->second < w.value) it->second = w.value;
            break;
        }
        case Write::Kind::All:
            for (const PrefsChange& c : w.changes) {
                auto [it, added] = values.try_emplace(c.key, c.value);
                it->second = changedValue(c, !added, it->second);
            }
            break;
        case Write::Kind::DeleteAll: values.clear(); break;
    }
}

std::optional<std::string> PendingSaves::retry() {
    if (queue_.empty()) return std::nullopt;
    flush();  // already told; the player's notice stays until it lands
    // Some writes may have landed even so; the good news waits for the last one.
    if (!queue_.empty()) return std::nullopt;
    return std::string("progress saved after all");
}

std::optional<std::string> PendingSaves::flush() {
    while (!queue_.empty()) {
        const Write& w = queue_.front();
        try {
            switch (w.kind) {
                case Write::Kind::Set: store_.setInt(w.key, w.value); break;
                case Write::Kind::Raise: store_.raiseInt(w.key, w.value); break;
                case Write::Kind::All: store_.writeAll(w.changes); break;
                case Write::Kind::DeleteAll: store_.deleteAll(); break;
            }
        } catch (const PrefsWriteError& e) {
            // The failed write stays at the front and those behind it are not tried, which keeps
            // the order for the next flush().
            failure_ = e.failure;
            lastError_ = e.what();
            return lastError_ + "; the value holds and saving is tried again";
        }
        // Erased only after the store returned: `w` refers into the queue, and a throw must leave
        // the write there.
        queue_.erase(queue_.begin());
    }
    // Only the reason is cleared; lastError() goes on returning the last failure's text.
    failure_.reset();
    return std::nullopt;
}

std::vector<std::string> PendingSaves::unsavedKeys() const {
    std::vector<std::string> keys;
    for (const Write& w : queue_) {
        if (w.kind == Write::Kind::All)
            for (const PrefsChange& c : w.changes) keys.push_back(c.key);
        else
            keys.push_back(w.kind == Write::Kind::DeleteAll ? "*" : w.key);
    }
    // unique() drops only neighbouring duplicates, hence the sort: Raise a with an All of b and a
    // gives a, b.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::string PendingSaves::notice() const {
    if (queue_.empty()) return {};
    return std::string("Progress could not be saved: ") +
           failureWords(failure_.value_or(PrefsFailure::Unwritable));
}

}  // namespace barrage
