#include "engine/prefs/memory_prefs_store.h"

namespace barrage {

std::int32_t MemoryPrefsStore::getInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

std::unique_ptr<PrefsStore> PrefsStore::inMemory() { return std::make_unique<MemoryPrefsStore>(); }

}  // namespace barrage
