/*
 * Implements the preference store on top of the page's `barrageStore` object. Keys and operations
 * cross into JavaScript as C strings, and several changes travel together as one JSON list. A
 * refused write returns 0, which becomes a PrefsWriteError whose kind is read from the store's own
 * failure text. Text comes back in two calls, one for its size and one for its bytes.
 */
#include "apps/web/browser_prefs_store.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

namespace barrage {

namespace {

// clang-format off
EM_JS(int, storeGet, (const char* key), { return barrageStore.get(UTF8ToString(key)); });
EM_JS(int, storeWrite, (const char* op, const char* key, int value), {
    return barrageStore.write(UTF8ToString(op), UTF8ToString(key), value) ? 1 : 0;
});
EM_JS(int, storeWriteAll, (const char* list), { return barrageStore.writeAll(JSON.parse(UTF8ToString(list))) ? 1 : 0; });
// A null buffer only asks for the size. The size counts UTF-8 bytes plus the terminator, not
// JavaScript characters: "é" is one character but gives 3.
EM_JS(int, storeText, (int which, char* buffer, int size), {
    const text = which === 0 ? barrageStore.all() : barrageStore.failure();
    if (buffer) stringToUTF8(text, buffer, size);
    return lengthBytesUTF8(text) + 1;
});
// clang-format on

std::string text(int which) {
    // For "full" the first call returns 5, the second fills 4 letters and the terminator, and
    // `pop_back` removes the terminator.
    std::string s(static_cast<std::size_t>(storeText(which, nullptr, 0)), '\0');
    storeText(which, s.data(), static_cast<int>(s.size()));
    s.pop_back();
    return s;
}

// Whatever the store reports other than "full" counts as unwritable, so this makes sense only
// after a refusal.
PrefsFailure failureKind() { return text(1) == "full" ? PrefsFailure::DiskFull : PrefsFailure::Unwritable; }

class BrowserPrefsStore final : public PrefsStore {
public:
    std::int32_t getInt(const std::string& key) const override { return storeGet(key.c_str()); }
    void setInt(const std::string& key, std::int32_t value) override { write("set", key, value); }
    void raiseInt(const std::string& key, std::int32_t value) override { write("raise", key, value); }
    void deleteAll() override { write("clear", "", 0); }
    void writeAll(const std::vector<PrefsChange>& changes) override {
        if (changes.empty()) return;
        nlohmann::json list = nlohmann::json::array();
        for (const PrefsChange& c : changes) {
            const char* op = c.kind == PrefsChange::Kind::Raise   ? "raise"
                             : c.kind == PrefsChange::Kind::Lower ? "lower"
                                                                  : "set";
            list.push_back({{"op", op}, {"key", c.key}, {"value", c.value}});
        }
        // The list gets a single answer, so the error names the first key even if another change
        // caused the refusal.
        if (storeWriteAll(list.dump().c_str()) == 0)
            throw PrefsWriteError(
                std::string("the browser's storage refused a write to \"") + changes.front().key + "\"",
                failureKind());
    }
    std::map<std::string, std::int32_t> all() const override {
        std::map<std::string, std::int32_t> values;
        const auto stored = nlohmann::json::parse(text(0));  // named: items() only refers to it
        for (const auto& [key, value] : stored.items()) values[key] = value.get<std::int32_t>();
        return values;
    }

private:
    static void write(const char* op, const std::string& key, std::int32_t value) {
        if (storeWrite(op, key.c_str(), value) == 0)
            throw PrefsWriteError(std::string("the browser's storage refused a write to \"") + key + "\"",
                                  failureKind());
    }
};

}  // namespace

std::unique_ptr<PrefsStore> openBrowserPrefsStore() { return std::make_unique<BrowserPrefsStore>(); }

std::string browserStoreFailure() {
    const std::string kind = text(1);
    // Emptiness is tested first because `failureKind` would turn "no failure" into Unwritable.
    return kind.empty() ? std::string() : failureWords(failureKind());
}

}  // namespace barrage
