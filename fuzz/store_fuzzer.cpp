// Arbitrary bytes as the store file: opened (or moved aside), read, written and reset without a
// crash, whatever the file holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs/prefs_store.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Being static, the path is built once per process, and the process id in it keeps fuzzers
    // running side by side out of each other's files.
    static const fs::path dir = fs::temp_directory_path() / ("barrage-store-fuzz-" + std::to_string(::getpid()));
    std::error_code ec;
    // Clears whatever the previous input left behind, so each input starts from an empty
    // directory.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path path = dir / "prefs.sqlite";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the store opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::string notice, error;
    auto store = barrage::PrefsStore::open(path.string(), notice, error);
    try {
        const std::int32_t level = store->getInt("LevelPassed");
        // Adding 1 to INT32_MAX would be signed overflow, so that value is passed unchanged; a
        // level of 7 becomes 8.
        store->raiseInt("LevelPassed", level == INT32_MAX ? level : level + 1);
        store->setInt("SavedScane", 3);
        (void)store->all();
        store->deleteAll();
    } catch (const barrage::PrefsWriteError&) {
    }
    store.reset();
    fs::remove_all(dir, ec);
    return 0;
}
