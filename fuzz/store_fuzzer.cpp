// Arbitrary bytes as the store file and the logs beside it: opened (or moved aside), read, written
// and reset without a crash, whatever the files hold. An input is the store's bytes, then for each
// log a marker line and that log's bytes, so a plain store file is an input as it stands.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/prefs/prefs_store.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarkers[] = {"\n--barrage-wal--\n", "\n--barrage-journal--\n"};
constexpr const char* kSuffixes[] = {"-wal", "-journal"};

void write(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir =
        fs::temp_directory_path() / ("barrage-store-fuzz-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path path = dir / "prefs.sqlite";

    // Each part runs to the next marker found after it.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t at[2], from = 0;
    for (int i = 0; i < 2; ++i) {
        at[i] = input.find(kMarkers[i], from);
        if (at[i] != std::string_view::npos) from = at[i] + kMarkers[i].size();
    }
    auto end = [&](std::size_t start) {
        std::size_t e = input.size();
        for (std::size_t m : at)
            if (m != std::string_view::npos && m >= start && m < e) e = m;
        return e;
    };
    write(path, input.substr(0, end(0)));
    for (int i = 0; i < 2; ++i) {
        if (at[i] == std::string_view::npos) continue;
        const std::size_t start = at[i] + kMarkers[i].size();
        write(dir / ("prefs.sqlite" + std::string(kSuffixes[i])), input.substr(start, end(start) - start));
    }

    std::string notice, error;
    auto store = barrage::PrefsStore::open(path.string(), notice, error);
    try {
        const std::int32_t level = store->getInt("LevelPassed");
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
