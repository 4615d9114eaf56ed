#pragma once
// A store that lives only as long as the run: used when no file can be written, and by tests.
#include "engine/prefs/prefs_store.h"

namespace barrage {

class MemoryPrefsStore final : public PrefsStore {
public:
    MemoryPrefsStore() = default;
    explicit MemoryPrefsStore(std::map<std::string, std::int32_t> values) : values_(std::move(values)) {}

    std::int32_t getInt(const std::string& key) const override;
    void setInt(const std::string& key, std::int32_t value) override { values_[key] = value; }
    void deleteAll() override { values_.clear(); }
    std::map<std::string, std::int32_t> all() const override { return values_; }

private:
    std::map<std::string, std::int32_t> values_;
};

}  // namespace barrage
