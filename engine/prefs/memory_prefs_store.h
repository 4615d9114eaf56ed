#pragma once
// A store that lives only as long as the run: used when no file can be written, and by tests.
#include <memory>

#include "engine/prefs/prefs_store.h"

namespace barrage {

class MemoryPrefsStore final : public PrefsStore {
public:
    MemoryPrefsStore() = default;
    explicit MemoryPrefsStore(std::map<std::string, std::int32_t> values) : values_(std::move(values)) {}

    // Stands in for a file that cannot be written: every write is kept here and then fails with
    // `why` (as `failure`), so the run knows its progress is not saved.
    static std::unique_ptr<MemoryPrefsStore> unwritable(std::map<std::string, std::int32_t> values,
                                                        std::string why,
                                                        PrefsFailure failure = PrefsFailure::Unwritable);

    std::int32_t getInt(const std::string& key) const override;
    void setInt(const std::string& key, std::int32_t value) override;
    // Fails like every other write, also when the value kept from a failed try is already as high:
    // a try again must not pass for a save.
    void raiseInt(const std::string& key, std::int32_t value) override;
    void writeAll(const std::vector<PrefsChange>& changes) override;
    void deleteAll() override;
    std::map<std::string, std::int32_t> all() const override { return values_; }

private:
    void refuse(const std::string& what) const;

    std::map<std::string, std::int32_t> values_;
    std::string unwritable_;
    PrefsFailure failure_ = PrefsFailure::Unwritable;
};

}  // namespace barrage
