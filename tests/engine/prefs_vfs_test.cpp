// The store under a failing disk and a power cut, through a VFS of our own wrapped around the
// default one: each write, sync and lock fails in turn, and a "crash" at every write point drops
// everything the store had not yet synced; under the strict model also every removal whose folder
// was not synced for it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/sqlite_prefs_store.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::int32_t>;

enum class Op { Open, Write, Truncate, Sync, Lock, ShmLock, ShmMap, Delete };

// Asked before each operation: SQLITE_OK lets it through, anything else is what it returns.
std::function<int(Op)> gBefore;
// Told after an open, sync or delete that went through, with the file's name; `folderSynced` when
// a delete was asked to sync its folder too.
std::function<void(Op, const std::string&, bool folderSynced)> gAfter;

struct HookFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::string* path;
};

sqlite3_vfs* gReal = nullptr;

int ask(Op op) { return gBefore ? gBefore(op) : SQLITE_OK; }
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<HookFile*>(f)->real; }

int hClose(sqlite3_file* f) {
    auto* h = reinterpret_cast<HookFile*>(f);
    const int rc = h->real->pMethods->xClose(h->real);
    delete h->path;
    return rc;
}
int hRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xRead(real(f), p, n, o);
}
int hWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    if (int rc = ask(Op::Write)) return rc;
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
int hTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (int rc = ask(Op::Truncate)) return rc;
    return real(f)->pMethods->xTruncate(real(f), size);
}
int hSync(sqlite3_file* f, int flags) {
    if (int rc = ask(Op::Sync)) return rc;
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    auto* h = reinterpret_cast<HookFile*>(f);
    if (rc == SQLITE_OK && gAfter && h->path) gAfter(Op::Sync, *h->path, false);
    return rc;
}
int hFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int hLock(sqlite3_file* f, int level) {
    if (int rc = ask(Op::Lock)) return rc;
    return real(f)->pMethods->xLock(real(f), level);
}
int hUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int hCheckReserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int hFileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int hSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int hDeviceChars(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int hShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p) {
    if (int rc = ask(Op::ShmMap)) return rc;
    return real(f)->pMethods->xShmMap(real(f), i, size, extend, p);
}
int hShmLock(sqlite3_file* f, int offset, int n, int flags) {
    if (flags & SQLITE_SHM_LOCK)
        if (int rc = ask(Op::ShmLock)) return rc;
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void hShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int hShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int hFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
int hUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

const sqlite3_io_methods kMethods = {
    3,        hClose,      hRead,          hWrite,       hTruncate,   hSync,        hFileSize,
    hLock,    hUnlock,     hCheckReserved, hFileControl, hSectorSize, hDeviceChars, hShmMap,
    hShmLock, hShmBarrier, hShmUnmap,      hFetch,       hUnfetch};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* h = reinterpret_cast<HookFile*>(f);
    h->real = reinterpret_cast<sqlite3_file*>(h + 1);
    h->path = nullptr;
    const int rc = gReal->xOpen(gReal, name, h->real, flags, outFlags);
    if (h->real->pMethods == nullptr) {
        f->pMethods = nullptr;
        return rc;
    }
    h->path = name != nullptr ? new std::string(name) : nullptr;
    f->pMethods = &kMethods;
    if (rc == SQLITE_OK && gAfter && h->path) gAfter(Op::Open, *h->path, false);
    return rc;
}
int vDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (int rc = ask(Op::Delete)) return rc;
    const int rc = gReal->xDelete(gReal, name, syncDir);
    if (rc == SQLITE_OK && gAfter) gAfter(Op::Delete, name, syncDir != 0);
    return rc;
}
int vAccess(sqlite3_vfs*, const char* n, int flags, int* out) { return gReal->xAccess(gReal, n, flags, out); }
int vFullPathname(sqlite3_vfs*, const char* n, int size, char* out) {
    return gReal->xFullPathname(gReal, n, size, out);
}
void* vDlOpen(sqlite3_vfs*, const char* n) { return gReal->xDlOpen(gReal, n); }
void vDlError(sqlite3_vfs*, int n, char* out) { gReal->xDlError(gReal, n, out); }
void (*vDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return gReal->xDlSym(gReal, h, s); }
void vDlClose(sqlite3_vfs*, void* h) { gReal->xDlClose(gReal, h); }
int vRandomness(sqlite3_vfs*, int n, char* out) { return gReal->xRandomness(gReal, n, out); }
int vSleep(sqlite3_vfs*, int us) { return gReal->xSleep(gReal, us); }
int vCurrentTime(sqlite3_vfs*, double* t) { return gReal->xCurrentTime(gReal, t); }
int vGetLastError(sqlite3_vfs*, int n, char* out) { return gReal->xGetLastError(gReal, n, out); }
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return gReal->xCurrentTimeInt64(gReal, t); }

sqlite3_vfs gHookVfs{};

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The store's folder, with the hook VFS as SQLite's default for the length of each test.
class PrefsVfsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gReal = sqlite3_vfs_find(nullptr);
        ASSERT_NE(gReal, nullptr);
        gHookVfs = sqlite3_vfs{};
        gHookVfs.iVersion = 2;
        gHookVfs.szOsFile = static_cast<int>(sizeof(HookFile)) + gReal->szOsFile;
        gHookVfs.mxPathname = gReal->mxPathname;
        gHookVfs.zName = "barrage-hook";
        gHookVfs.xOpen = vOpen;
        gHookVfs.xDelete = vDelete;
        gHookVfs.xAccess = vAccess;
        gHookVfs.xFullPathname = vFullPathname;
        gHookVfs.xDlOpen = vDlOpen;
        gHookVfs.xDlError = vDlError;
        gHookVfs.xDlSym = vDlSym;
        gHookVfs.xDlClose = vDlClose;
        gHookVfs.xRandomness = vRandomness;
        gHookVfs.xSleep = vSleep;
        gHookVfs.xCurrentTime = vCurrentTime;
        gHookVfs.xGetLastError = vGetLastError;
        gHookVfs.xCurrentTimeInt64 = vCurrentTimeInt64;
        ASSERT_EQ(sqlite3_vfs_register(&gHookVfs, 1), SQLITE_OK);
        static int serial = 0;
        dir_ = fs::temp_directory_path() /
               ("barrage-vfs-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.sqlite").string();
    }
    void TearDown() override {
        gBefore = nullptr;
        gAfter = nullptr;
        sqlite3_vfs_unregister(&gHookVfs);
        fs::remove_all(dir_);
    }

    // A fresh folder holding a store with `values`, written and closed with nothing failing.
    void seed(const Values& values) {
        gBefore = nullptr;
        gAfter = nullptr;
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        if (values.empty()) return;
        auto store = SqlitePrefsStore::attach(path_);
        for (const auto& [k, v] : values) store->setInt(k, v);
    }

    // What a later run finds; a store that no longer opens is a torn one.
    Values reopen() {
        gBefore = nullptr;
        gAfter = nullptr;
        try {
            return SqlitePrefsStore::attach(path_)->all();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the store no longer opens: " << e.what();
            return {{"<torn>", 0}};
        }
    }

    // What the game's next run finds, as it opens the store (a stray log is moved aside, with a
    // notice); it must not have to give up on the file.
    Values reopenAsTheGame(int& notices) {
        gBefore = nullptr;
        gAfter = nullptr;
        std::string notice, error;
        auto store = PrefsStore::open(path_, notice, error);
        EXPECT_EQ(error, "");
        if (!notice.empty()) ++notices;
        return store->all();
    }

    fs::path dir_;
    std::string path_;
};

// One saving step of the game: its store operation, the values before and after it.
struct Saving {
    const char* name;
    Values before;
    std::function<void(PrefsStore&)> run;
    Values after;
};

const Values kOld{{"LevelPassed", 3}, {"SavedScane", 4}, {"BestTime.3", 9000}, {"NoHitMedal.2", 1}};

// A win as the level controller saves it: the level, its best time and its medal in one write.
void win(PrefsStore& s, std::int32_t level, std::int32_t ms, bool medal) {
    std::vector<PrefsChange> changes{{PrefsChange::Kind::Raise, "LevelPassed", level},
                                     {PrefsChange::Kind::Lower, "BestTime." + std::to_string(level), ms}};
    if (medal) changes.push_back({PrefsChange::Kind::Raise, "NoHitMedal." + std::to_string(level), 1});
    s.writeAll(changes);
}

std::vector<Saving> savings() {
    return {
        {"first win on a new store",
         {},
         [](PrefsStore& s) { s.raiseInt("LevelPassed", 1); },
         {{"LevelPassed", 1}}},
        {"first win with its time and medal on a new store",
         {},
         [](PrefsStore& s) { win(s, 1, 4200, true); },
         {{"LevelPassed", 1}, {"BestTime.1", 4200}, {"NoHitMedal.1", 1}}},
        {"win",
         kOld,
         [](PrefsStore& s) { s.raiseInt("LevelPassed", 5); },
         {{"LevelPassed", 5}, {"SavedScane", 4}, {"BestTime.3", 9000}, {"NoHitMedal.2", 1}}},
        {"win with its time and medal",
         kOld,
         [](PrefsStore& s) { win(s, 5, 7000, true); },
         {{"LevelPassed", 5},
          {"SavedScane", 4},
          {"BestTime.3", 9000},
          {"NoHitMedal.2", 1},
          {"BestTime.5", 7000},
          {"NoHitMedal.5", 1}}},
        {"faster replay with a hit",
         kOld,
         [](PrefsStore& s) { win(s, 3, 8000, false); },
         {{"LevelPassed", 3}, {"SavedScane", 4}, {"BestTime.3", 8000}, {"NoHitMedal.2", 1}}},
        {"first saved scene on a new store",
         {},
         [](PrefsStore& s) { s.setInt("SavedScane", 2); },
         {{"SavedScane", 2}}},
        {"saved scene",
         kOld,
         [](PrefsStore& s) { s.setInt("SavedScane", 6); },
         {{"LevelPassed", 3}, {"SavedScane", 6}, {"BestTime.3", 9000}, {"NoHitMedal.2", 1}}},
        {"reset", kOld, [](PrefsStore& s) { s.deleteAll(); }, {}},
    };
}

// Opens the store, runs the step and closes it; true when every part said it succeeded.
bool runSaving(const std::string& path, const Saving& saving) {
    try {
        auto store = SqlitePrefsStore::attach(path);
        saving.run(*store);
        return true;
    } catch (const PrefsWriteError&) {
        return false;
    } catch (const PrefsFileUnavailable&) {
        return false;
    }
}

TEST_F(PrefsVfsTest, EachFailedWriteSyncOrLockKeepsTheOldValueAndIsReported) {
    struct Kind {
        Op op;
        int code;
        const char* name;
    };
    const Kind kinds[] = {
        {Op::Write, SQLITE_IOERR_WRITE, "write"}, {Op::Truncate, SQLITE_IOERR_TRUNCATE, "truncate"},
        {Op::Sync, SQLITE_IOERR_FSYNC, "sync"},   {Op::Lock, SQLITE_BUSY, "lock"},
        {Op::ShmLock, SQLITE_BUSY, "shm lock"},   {Op::Delete, SQLITE_IOERR_DELETE, "delete"}};
    int points = 0, reported = 0;
    for (const Saving& saving : savings()) {
        for (const Kind& kind : kinds) {
            for (int n = 1;; ++n) {
                seed(saving.before);
                int seen = 0;
                bool injected = false;
                gBefore = [&](Op op) {
                    if (op != kind.op || ++seen != n) return SQLITE_OK;
                    injected = true;
                    return kind.code;
                };
                const bool ok = runSaving(path_, saving);
                if (!injected) break;  // past the last such operation of this step
                ++points;
                if (!ok) ++reported;
                const Values found = reopen();
                SCOPED_TRACE(std::string(saving.name) + ", " + kind.name + " " + std::to_string(n) +
                             (ok ? " (succeeded)" : " (failure reported)"));
                // Reported: nothing changed. Not reported: SQLite got past it, and the write landed.
                EXPECT_EQ(found, ok ? saving.after : saving.before);
            }
        }
    }
    std::printf("fault injection: %d points tried, %d failures reported, 0 values lost\n", points, reported);
    EXPECT_GT(points, 40);
    EXPECT_GT(reported, 0);
}

// What survives a power cut: each file what it held at its last sync. Under the ordered model
// (ext4's default) a removal is on the disk at once; under the strict one (where the file system
// does not order its metadata) only once its folder is synced for it, so a log removed without
// that is back after the cut.
class Disk {
public:
    Disk(const fs::path& dir, bool strict) : dir_(dir), strict_(strict) {
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().string();
            live_[name] = durableFolder_[name] = next_;
            synced_[next_++] = readBytes(e.path());
        }
    }

    void seen(Op op, const std::string& name, bool folderSynced) {
        if (op == Op::Open && !live_.count(name)) {
            live_[name] = durableFolder_[name] = next_++;
        } else if (op == Op::Sync && live_.count(name)) {
            synced_[live_[name]] = readBytes(name);
        } else if (op == Op::Delete) {
            live_.erase(name);
            if (!strict_ || folderSynced) durableFolder_.erase(name);
        }
    }

    // The folder as the next start finds it.
    void cut() {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        for (const auto& [name, file] : durableFolder_) {
            auto it = synced_.find(file);
            std::ofstream(name, std::ios::binary | std::ios::trunc)
                << (it == synced_.end() ? "" : it->second);
        }
    }

private:
    fs::path dir_;
    bool strict_;
    int next_ = 0;
    std::map<std::string, int> live_, durableFolder_;  // name -> file
    std::map<int, std::string> synced_;                // file -> bytes at its last sync
};

// Power loss the way SQLite's own crash tests do it: what was written but not synced is gone at
// the crash, and under the strict model so is every change to the folder not yet synced.
TEST_F(PrefsVfsTest, APowerLossAtEveryWritePointLosesNothingAcknowledged) {
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict model" : "ordered model");
        int points = 0, acknowledged = 0, notices = 0;
        for (const Saving& saving : savings()) {
            for (int k = 1;; ++k) {
                seed(saving.before);
                Disk disk(dir_, strict);
                int writes = 0;
                bool crashed = false;
                gBefore = [&](Op op) {
                    if (crashed) return op == Op::Lock || op == Op::ShmLock ? SQLITE_OK : SQLITE_IOERR;
                    if ((op == Op::Write || op == Op::Truncate) && ++writes == k) crashed = true;
                    return crashed ? SQLITE_IOERR : SQLITE_OK;
                };
                gAfter = [&](Op op, const std::string& name, bool folderSynced) {
                    if (!crashed) disk.seen(op, name, folderSynced);
                };
                const bool ok = runSaving(path_, saving);
                gBefore = nullptr;
                gAfter = nullptr;
                if (!crashed) {
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(reopen(), saving.after) << saving.name << " with no crash";
                    break;
                }
                ++points;
                if (ok) ++acknowledged;
                disk.cut();
                const Values found = reopenAsTheGame(notices);
                SCOPED_TRACE(std::string(saving.name) + ", crash at write " + std::to_string(k) +
                             (ok ? " (acknowledged)" : " (not acknowledged)"));
                if (ok)
                    EXPECT_EQ(found, saving.after);
                else
                    EXPECT_TRUE(found == saving.before || found == saving.after)
                        << "neither the old nor the new values: " << found.size() << " keys";
            }
        }
        // A cut during the very first save can keep the synced log of a file that never reached
        // the disk: the next run moves the log aside, having lost nothing that was acknowledged.
        std::printf(
            "power loss, %s model: %d crash points tried, %d after the write was acknowledged, %d stray "
            "logs moved aside, 0 values lost\n",
            strict ? "strict" : "ordered", points, acknowledged, notices);
        EXPECT_GT(points, 10);
    }
}

// A win on a full disk: the game plays on to its win panel, holds the level for the rest of the run
// and tells the player why it is not saved; once there is room again, the next try lands it. A disk
// full before the run began refuses even the -shm beside the store: the store is read without it,
// and each try opens the file again.
TEST_F(PrefsVfsTest, AWinOnAFullDiskKeepsTheValueAndTellsThePlayerTheDiskIsFull) {
    struct FullDisk {
        const char* name;
        bool fromTheStart;
        Op op;
        int code;  // with ENOSPC as the system's error
    };
    const FullDisk ways[] = {{"filled during the run", false, Op::Write, SQLITE_FULL},
                             {"full from the start", true, Op::ShmMap, SQLITE_IOERR_SHMSIZE}};
    for (const FullDisk& way : ways) {
        SCOPED_TRACE(way.name);
        seed({{"LevelPassed", 1}});
        int refused = 0;
        auto fullDisk = [&](Op op) {
            if (op != way.op && !(op == Op::Truncate && way.op == Op::Write)) return SQLITE_OK;
            ++refused;
            errno = ENOSPC;
            return way.code;
        };
        if (way.fromTheStart) gBefore = fullDisk;
        std::string notice, error;
        auto store = PrefsStore::open(path_, notice, error);
        EXPECT_EQ(error, way.fromTheStart ? "cannot open preference store " + path_ + ": the disk is full"
                                          : std::string());
        EXPECT_EQ(store->waitsForTheFile(), way.fromTheStart);
        test::TestEngine t({}, std::move(store));
        t.loadSceneText(test::readFile(test::fixturePath("flow/win_level.json")), 2);
        t.frames(1);  // the controller has read 1
        gBefore = fullDisk;
        t.frames(40);
        ASSERT_GT(refused, 0) << "the disk was never asked";
        EXPECT_TRUE(t.object("Canvas/WinPanel").activeInHierarchy());
        EXPECT_EQ(Time::scale(), 0);
        EXPECT_EQ(Prefs::getInt("LevelPassed"), 2);
        EXPECT_TRUE(t.logContains("the disk is full; the value holds and saving is tried again"));
        UiFrame ui;
        t.engine().fillUiFrame(ui);
        EXPECT_EQ(ui.notice, "Progress could not be saved: the disk is full");
        EXPECT_NE(t.engine().dump({}).find(R"("unsaved":["BestTime.2","LevelPassed","NoHitMedal.2"])"),
                  std::string::npos);

        t.frames(61);  // a try while the disk is still full
        EXPECT_TRUE(t.engine().saves().pending());
        EXPECT_FALSE(t.logContains("progress saved after all"));

        gBefore = nullptr;
        t.frames(60);  // the engine tries again about once a second
        EXPECT_TRUE(t.logContains("progress saved after all"));
        EXPECT_TRUE(t.engine().settleSaves());
        t.engine().fillUiFrame(ui);
        EXPECT_EQ(ui.notice, "");
        const std::int32_t time = Prefs::getInt("BestTime.2");
        EXPECT_GT(time, 0);
        EXPECT_EQ(reopen(), (Values{{"LevelPassed", 2}, {"BestTime.2", time}, {"NoHitMedal.2", 1}}));
    }
}

}  // namespace
}  // namespace barrage
