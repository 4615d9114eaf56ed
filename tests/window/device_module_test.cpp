// The desktop game keeps its window and sound in a module it loads only for a window: an installed
// copy finds the module relative to itself, a headless run does without it, and a copy whose module
// is gone says so in one line and ends with exit code 3.
#include <gtest/gtest.h>
#include <unistd.h>

#include <elf.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

TEST(DeviceModule, AnInstalledCopyOpensItsWindowThroughItAndWithoutItSaysSoInOneLine) {
    const fs::path dir = fs::temp_directory_path() / ("barrage-module-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "out.txt";
    ASSERT_EQ(
        test::runCommand(
            "cmake --install '" BARRAGE_BINARY_DIR "' --prefix " + test::shellQuoted(dir / "root"), out),
        0)
        << test::readFile(out.string());
    const std::string game = test::shellQuoted(dir / "root/games/barrage");
    const std::string window = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + game +
                               " --no-interactive --scene 1 --frames 3 --prefs " +
                               test::shellQuoted(dir / "p.db") + " --screenshot " +
                               test::shellQuoted(dir / "s.png");

    ASSERT_EQ(test::runCommand(window, out), 0) << test::readFile(out.string());
    EXPECT_EQ(test::readFile(out.string()).find("headless"), std::string::npos)
        << test::readFile(out.string());
    EXPECT_TRUE(fs::exists(dir / "s.png"));

    std::size_t removed = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "root"))
        if (entry.path().filename() == "barrage-devices.so") removed += fs::remove(entry.path());
    ASSERT_EQ(removed, 1u);
    fs::remove(dir / "s.png");
    EXPECT_EQ(test::runCommand(window, out), 3);
    const std::string said = test::readFile(out.string());
    EXPECT_EQ(said.rfind("barrage: cannot load the window and sound module: ", 0), 0u) << said;
    EXPECT_NE(said.find("barrage-devices.so"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_FALSE(fs::exists(dir / "s.png"));

    EXPECT_EQ(test::runCommand(
                  game + " --headless --scene 1 --frames 3 --prefs " + test::shellQuoted(dir / "p.db"), out),
              0)
        << test::readFile(out.string());
    fs::remove_all(dir);
}

// A module cut short, or with bytes flipped where the loader reads its layout, is refused in one
// line with exit code 3: the loader would end the process with SIGBUS or SIGSEGV and no line.
TEST(DeviceModule, ACutOrDamagedModuleIsRefusedInOneLineNotACrash) {
    const fs::path dir = fs::temp_directory_path() / ("barrage-module-damage-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "out.txt";
    ASSERT_EQ(
        test::runCommand(
            "cmake --install '" BARRAGE_BINARY_DIR "' --prefix " + test::shellQuoted(dir / "root"), out),
        0)
        << test::readFile(out.string());
    fs::path module;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "root"))
        if (entry.path().filename() == "barrage-devices.so") module = entry.path();
    ASSERT_FALSE(module.empty());
    const std::string good = test::readFile(module.string());
    const std::string window =
        "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + test::shellQuoted(dir / "root/games/barrage") +
        " --no-interactive --scene 1 --frames 3 --prefs " + test::shellQuoted(dir / "p.db");

    // Where the loader reads the layout: the ELF header, the program headers, the dynamic table.
    ElfW(Ehdr) e;
    std::memcpy(&e, good.data(), sizeof e);
    std::vector<std::pair<std::size_t, std::size_t>> layout{{0, sizeof e},
                                                            {e.e_phoff, e.e_phnum * sizeof(ElfW(Phdr))}};
    for (int i = 0; i < e.e_phnum; ++i) {
        ElfW(Phdr) p;
        std::memcpy(&p, good.data() + e.e_phoff + i * sizeof p, sizeof p);
        if (p.p_type == PT_DYNAMIC) layout.emplace_back(p.p_offset, p.p_filesz);
    }

    struct Damage {
        std::string name, bytes;
        bool cut;
    };
    std::vector<Damage> damages;
    for (std::size_t keep : {std::size_t{0}, std::size_t{3}, std::size_t{63}, std::size_t{1000},
                             good.size() / 4, good.size() / 2, good.size() - 1})
        damages.push_back({"cut to " + std::to_string(keep) + " bytes", good.substr(0, keep), true});
    std::mt19937 random(26);
    for (int trial = 0; trial < 24; ++trial) {
        std::string bytes = good;
        const auto& [from, size] = layout[trial % layout.size()];
        for (int flip = 0; flip < 4; ++flip)
            bytes[from + random() % size] ^= static_cast<char>(1u << (random() % 8));
        damages.push_back({"flipped bits, trial " + std::to_string(trial), bytes, false});
    }
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::ofstream(module, std::ios::binary | std::ios::trunc) << d.bytes;
        const int code = test::runCommand(window, out);
        const std::string said = test::readFile(out.string());
        // A flip the loader never notices (a bit of padding) may leave a module that still works.
        EXPECT_TRUE(code == 3 || (code == 0 && !d.cut)) << code << ": " << said;
        if (code != 3) continue;
        EXPECT_EQ(said.rfind("barrage: cannot load the window and sound module ", 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace barrage
