// Saved progress across real runs of the game: a win survives the process, a kill right after wins
// never costs progress or the store, and every shipped scene passes `barrage check`.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/prefs_store.h"
#include "tests/support/dump_lines.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;
using test::readFile;

std::string barrageBin() {
    const char* bin = std::getenv("BARRAGE_BIN");
    return bin && *bin ? bin : std::string(BARRAGE_BINARY_DIR) + "/barrage";
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "barrage-flow-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Starts the game with stdout and stderr going to `output`.
pid_t spawn(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string out = output.string();
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int exitCode(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// An assets folder of the shipped menu and `levels` copies of a level won in its first second.
fs::path makeAssets(const fs::path& dir, int levels) {
    fs::path scenes = dir / "assets" / "scenes";
    fs::create_directories(scenes);
    fs::copy_file(test::assetsDir() + "/scenes/menu.json", scenes / "menu.json");
    fs::copy_file(test::fixturePath("flow/win_level.json"), scenes / "level.json");
    std::string list = R"({"format": 1, "scenes": ["menu.json")";
    for (int i = 0; i < levels; ++i) list += R"(, "level.json")";
    writeFile(scenes / "scenes.json", list + "]}\n");
    return dir / "assets";
}

bool interactable(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return o.value("interactable", false);
    ADD_FAILURE() << "no object " << path << " in the dump";
    return false;
}

TEST(SavedProgress, AWinInOneRunUnlocksTheNextLevelInTheNextRun) {
    TempDir tmp;
    fs::path assets = makeAssets(tmp.path(), 1);
    fs::path prefs = tmp.path() / "prefs.sqlite";
    writeFile(tmp.path() / "win.script",
              "at 1 click Canvas/Main/Play\nat 50 click Canvas/WinPanel/Main menu\n");
    pid_t first = spawn({barrageBin(), "--headless", "--assets", assets.string(), "--prefs", prefs.string(),
                         "--input", (tmp.path() / "win.script").string()},
                        tmp.path() / "first.out");
    ASSERT_EQ(exitCode(first), 0) << readFile(tmp.path() / "first.out");

    pid_t second = spawn({barrageBin(), "--headless", "--assets", assets.string(), "--prefs", prefs.string(),
                          "--frames", "1", "--dump", (tmp.path() / "second.dump").string()},
                         tmp.path() / "second.out");
    ASSERT_EQ(exitCode(second), 0) << readFile(tmp.path() / "second.out");
    nlohmann::json dump = test::lastDump(readFile(tmp.path() / "second.dump"));
    EXPECT_EQ(dump["scene"], 0);
    EXPECT_EQ(dump["prefs"]["LevelPassed"], 1);
    EXPECT_TRUE(interactable(dump, "Canvas/Levels/Level 02"));
    EXPECT_TRUE(interactable(dump, "Canvas/Main/Continue"));
    EXPECT_FALSE(interactable(dump, "Canvas/Levels/Level 03"));
}

// What the store holds right now, read beside a running game; -1 while it cannot be read yet.
// Reading never writes, so a reader can never be what damages the store.
std::int32_t peekLevelPassed(const fs::path& prefs) {
    sqlite3* db = nullptr;
    std::int32_t value = -1;
    if (sqlite3_open_v2(prefs.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 50);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'LevelPassed'", -1, &s, nullptr) ==
            SQLITE_OK) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) value = sqlite3_column_int(s, 0);
            if (rc == SQLITE_DONE) value = 0;
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return value;
}

TEST(SavedProgress, KillsRightAfterWinsNeverLoseProgressOrTheStore) {
    constexpr int kLevels = 60, kRuns = 24, kFramesPerLevel = 20;
    TempDir tmp;
    fs::path assets = makeAssets(tmp.path(), kLevels);
    // Each level is won within its first second and left through Next, so a run writes
    // "LevelPassed" again and again until it is killed.
    std::string chain;
    for (int k = 1; k <= kLevels; ++k)
        chain += "at " + std::to_string(k * kFramesPerLevel) + " click Canvas/WinPanel/Next\n";
    fs::path script = tmp.path() / "chain.script";
    writeFile(script, chain);

    // The kill follows a win the store already shows by a few milliseconds, so it lands in the middle
    // of the next wins' writes however fast or slow this build runs.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> killAfterMs(0, 25);
    int storeNumber = 0, best = 0;
    std::map<std::string, std::int32_t> earlier;  // what the store held after the last kill
    fs::path prefs = tmp.path() / "prefs0.sqlite";
    for (int run = 0; run < kRuns; ++run) {
        if (best >= kLevels - 10) {  // near the end of the chain: carry on with a new store
            prefs = tmp.path() / ("prefs" + std::to_string(++storeNumber) + ".sqlite");
            best = 0;
            earlier.clear();
        }
        pid_t pid = spawn(
            {barrageBin(), "--headless", "--assets", assets.string(), "--prefs", prefs.string(), "--scene",
             std::to_string(std::max(1, best)), "--input", script.string(), "--frames", "100000"},
            tmp.path() / "run.out");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool won = false;
        while (!won && std::chrono::steady_clock::now() < deadline) {
            won = peekLevelPassed(prefs) > best;
            if (!won) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
        kill(pid, SIGKILL);
        exitCode(pid);
        ASSERT_TRUE(won) << "run " << run << " never won a level: " << readFile(tmp.path() / "run.out");

        std::string notice, error;
        auto store = PrefsStore::open(prefs.string(), notice, error);
        EXPECT_EQ(notice, "") << "run " << run;
        EXPECT_EQ(error, "") << "run " << run;
        std::int32_t now = store->getInt("LevelPassed");
        EXPECT_GT(now, best) << "run " << run;
        best = now;
        // A win writes its level, time and medal as one: each passed level has all three, and no
        // time or medal an earlier run left is gone or worse.
        const std::map<std::string, std::int32_t> rows = store->all();
        for (int level = 1; level <= now; ++level) {
            for (const std::string& key :
                 {"BestTime." + std::to_string(level), "NoHitMedal." + std::to_string(level)})
                EXPECT_TRUE(rows.count(key))
                    << "run " << run << ": level " << level << " is passed without " << key;
        }
        for (const auto& [key, value] : earlier) {
            auto it = rows.find(key);
            ASSERT_NE(it, rows.end()) << "run " << run << ": " << key << " is gone";
            if (key.rfind("BestTime.", 0) == 0)
                EXPECT_LE(it->second, value) << "run " << run << ": " << key;
            else
                EXPECT_GE(it->second, value) << "run " << run << ": " << key;
        }
        earlier = rows;
    }
}

TEST(ShippedScenes, PassCheck) {
    TempDir tmp;
    pid_t pid = spawn({barrageBin(), "check", test::assetsDir()}, tmp.path() / "check.out");
    EXPECT_EQ(exitCode(pid), 0) << readFile(tmp.path() / "check.out");
}

}  // namespace
}  // namespace barrage
