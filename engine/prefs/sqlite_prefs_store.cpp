#include "engine/prefs/sqlite_prefs_store.h"

#include <sqlite3.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

namespace barrage {

namespace {

// Closes the connection unless the store took it over.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() {
        if (db != nullptr) sqlite3_close_v2(db);
    }
    sqlite3* release() { return std::exchange(db, nullptr); }
};

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Codes that say the bytes are wrong rather than the file unreachable.
bool isFault(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

[[noreturn]] void fail(sqlite3* db, int code) {
    const std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    if (isFault(code)) throw PrefsFileFault(why);
    const int primary = code & 0xff;
    // Past the busy wait: a passing hold, tried again like a held write.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw PrefsFileUnavailable(failureWords(PrefsFailure::HeldByAnotherCopy), {},
                                   PrefsFailure::HeldByAnotherCopy);
    // Reading a store on a full disk fails where its -shm cannot grow, as a plain I/O error.
    const bool full = primary == SQLITE_FULL ||
                      (primary == SQLITE_IOERR && db != nullptr && sqlite3_system_errno(db) == ENOSPC);
    if (full) throw PrefsFileUnavailable(failureWords(PrefsFailure::DiskFull), {}, PrefsFailure::DiskFull);
    throw PrefsFileUnavailable(why);
}

template <class Row>
void query(sqlite3* db, const char* sql, Row&& row) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) fail(db, rc);
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) row(s.stmt);
    if (rc != SQLITE_DONE) fail(db, rc);
}

void exec(sqlite3* db, const char* sql) {
    query(db, sql, [](sqlite3_stmt*) {});
}

std::string columnText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(s, column));
}

// Checked before SQLite sees the file: given a stray journal beside it, SQLite would "recover" a
// foreign file by writing into it.
void checkHeader(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) return;  // missing, or SQLite's own empty database
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PrefsFileUnavailable(std::strerror(errno));
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminator: 16 bytes
    std::array<char, sizeof kMagic> head{};
    in.read(head.data(), head.size());
    if (in.gcount() != static_cast<std::streamsize>(head.size()) ||
        std::memcmp(head.data(), kMagic, head.size()) != 0)
        throw PrefsFileFault("it is not a SQLite database");
}

// True when the database holds nothing at all yet (a store whose creation was cut short).
bool checkSchema(sqlite3* db) {
    bool hasTable = false;
    std::vector<std::string> others;
    query(db, "SELECT type, name FROM sqlite_schema WHERE substr(name, 1, 7) <> 'sqlite_'",
          [&](sqlite3_stmt* s) {
              const std::string type = columnText(s, 0), name = columnText(s, 1);
              if (type == "table" && name == "prefs")
                  hasTable = true;
              else
                  others.push_back(type + " \"" + name + "\"");
          });
    if (!others.empty()) {
        std::string list;
        for (const auto& o : others) list += (list.empty() ? "" : ", ") + o;
        throw PrefsFileFault("it holds other data: " + list);
    }
    if (!hasTable) return true;

    struct Column {
        std::string name, type;
        int pk;
    };
    std::vector<Column> columns;
    query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
        std::string type = columnText(s, 2);
        for (auto& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        columns.push_back({columnText(s, 1), type, sqlite3_column_int(s, 5)});
    });
    const bool ours = columns.size() == 2 && columns[0].name == "key" && columns[0].type == "TEXT" &&
                      columns[0].pk == 1 && columns[1].name == "value" && columns[1].type == "INTEGER" &&
                      columns[1].pk == 0;
    if (!ours) throw PrefsFileFault("its table \"prefs\" has other columns");
    return false;
}

// SQLite's report starts with a "*** in database main ***" banner and may span lines; the
// first real finding is enough for a one-line notice.
std::string firstFinding(const std::string& report) {
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        const std::string line = report.substr(start, end - start);
        if (!line.empty() && line.rfind("***", 0) != 0) return line;
        start = end + 1;
    }
    return report;
}

void checkIntegrity(sqlite3* db) {
    std::string first;
    // integrity_check, not quick_check: only it compares each index with its table, and a store
    // whose key index disagrees with its rows would take the next write into the wrong row.
    try {
        query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
            if (first.empty()) first = columnText(s, 0);
        });
    } catch (const PrefsFileFault& e) {
        throw PrefsFileFault(std::string("its integrity check failed: ") + e.what());
    }
    if (first != "ok") throw PrefsFileFault("its integrity check failed: " + firstFinding(first));
}

std::map<std::string, std::int32_t> readValues(sqlite3* db) {
    std::map<std::string, std::int32_t> values;
    query(db, "SELECT key, value FROM prefs", [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) throw PrefsFileFault("it holds a key that is not text");
        const std::string key = columnText(s, 0);
        if (sqlite3_column_type(s, 1) != SQLITE_INTEGER)
            throw PrefsFileFault("the value of \"" + key + "\" is not an integer");
        const sqlite3_int64 v = sqlite3_column_int64(s, 1);
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            throw PrefsFileFault("the value of \"" + key + "\" is outside the 32-bit range");
        values[key] = static_cast<std::int32_t>(v);
    });
    return values;
}

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
// One statement, so the comparison and the write are one transaction against whatever another
// copy of the game stored meanwhile.
constexpr const char* kRaise =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value "
    "WHERE excluded.value > prefs.value";
// 0 or less stored is no value yet.
constexpr const char* kLower =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value "
    "WHERE prefs.value <= 0 OR excluded.value < prefs.value";

// Reads a store that cannot be opened for writing (a read-only folder: no -shm can be made
// beside it). Nothing is written or locked; what it holds still counts for the run.
std::map<std::string, std::int32_t> readImmutable(const std::string& path) {
    Connection c;
    std::string uri = "file:";
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || ch == '/' || ch == '.' || ch == '-' || ch == '_') {
            uri += static_cast<char>(ch);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            uri += hex;
        }
    }
    uri += "?immutable=1";
    const int rc = sqlite3_open_v2(uri.c_str(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) fail(c.db, rc);
    const bool empty = checkSchema(c.db);
    checkIntegrity(c.db);
    return empty ? std::map<std::string, std::int32_t>() : readValues(c.db);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::attach(const std::string& path) {
    checkHeader(path);
    // No file yet: nothing is made until the first write, so a run that saves nothing leaves
    // the folder as it was.
    if (!fileExists(path)) {
        for (const char* s : {"-wal", "-journal"})
            if (fileExists(path + s))
                throw PrefsFileFault(std::string("its ") + s + " file is there without it");
        return std::unique_ptr<SqlitePrefsStore>(new SqlitePrefsStore(nullptr, path, {}));
    }
    Connection c;
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = c.db != nullptr ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc);
        throw PrefsFileUnavailable(why, readImmutable(path));
    }
    sqlite3_busy_timeout(c.db, kBusyMilliseconds);  // another copy of the game may be writing

    // Until the first write nothing may change the file, not even a checkpoint on close: a run
    // that is refused, or saves nothing, leaves the store byte for byte as it was.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    exec(c.db, "PRAGMA query_only = 1");
    std::map<std::string, std::int32_t> values;
    try {
        const bool empty = checkSchema(c.db);
        checkIntegrity(c.db);
        if (!empty) values = readValues(c.db);
    } catch (const PrefsFileUnavailable& e) {
        throw PrefsFileUnavailable(e.what(), readImmutable(path), e.failure);
    }
    if (sqlite3_db_readonly(c.db, "main") == 1) throw PrefsFileUnavailable("the file is read-only", values);
    return std::unique_ptr<SqlitePrefsStore>(new SqlitePrefsStore(c.release(), path, std::move(values)));
}

SqlitePrefsStore::SqlitePrefsStore(sqlite3* db, std::string path, std::map<std::string, std::int32_t> values)
    : db_(db), path_(std::move(path)), values_(std::move(values)) {}

SqlitePrefsStore::~SqlitePrefsStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(raise_);
    sqlite3_finalize(lower_);
    sqlite3_finalize(read_);
    sqlite3_close_v2(db_);
}

// The first write makes the file a store of ours: WAL with FULL sync, so a committed write
// survives a crash and even a power loss. Retried with the write when it fails.
void SqlitePrefsStore::prepareWrites() {
    if (upsert_ != nullptr) return;
    if (db_ == nullptr) {
        const int rc =
            sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw PrefsWriteError("cannot create preference store " + path_ + ": " + sqlite3_errstr(rc),
                                  PrefsFailure::Unwritable);
        }
        sqlite3_busy_timeout(db_, kBusyMilliseconds);
    }
    auto run = [&](const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            failWrite("cannot prepare preference store for saving");
    };
    run("PRAGMA query_only = 0");
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // A new store turns to WAL through a rollback journal. Where a file system does not order its
    // metadata, that journal's removal is lost to a power cut unless its folder is synced, and a
    // journal back from the dead rolls the store back to empty over the win in its log: EXTRA
    // syncs the folder as the journal goes.
    run("PRAGMA synchronous = EXTRA");
    run("PRAGMA journal_mode = WAL");
    run("PRAGMA synchronous = FULL");
    run("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value INTEGER)");
    for (auto [sql, stmt] :
         {std::pair{kUpsert, &upsert_}, std::pair{kRaise, &raise_}, std::pair{kLower, &lower_},
          std::pair{"SELECT value FROM prefs WHERE key = ?1", &read_}}) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
            for (sqlite3_stmt** made : {&upsert_, &raise_, &lower_, &read_}) {
                sqlite3_finalize(*made);
                *made = nullptr;
            }
            failWrite("cannot prepare preference store for saving");
        }
    }
}

std::int32_t SqlitePrefsStore::getInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void SqlitePrefsStore::step(sqlite3_stmt* stmt, const std::string& key, std::int32_t value) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, value);
    // Outside a transaction the statement commits when it completes.
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) failWrite("cannot save preference \"" + key + "\"");
}

void SqlitePrefsStore::setInt(const std::string& key, std::int32_t value) {
    values_[key] = value;
    prepareWrites();
    step(upsert_, key, value);
}

void SqlitePrefsStore::raiseInt(const std::string& key, std::int32_t value) {
    if (values_[key] < value) values_[key] = value;
    prepareWrites();
    step(raise_, key, value);
    // Another copy may have raised it higher still.
    reread(key);
}

void SqlitePrefsStore::reread(const std::string& key) {
    sqlite3_bind_text(read_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(read_) == SQLITE_ROW) values_[key] = sqlite3_column_int(read_, 0);
    sqlite3_reset(read_);
}

void SqlitePrefsStore::writeAll(const std::vector<PrefsChange>& changes) {
    if (changes.empty()) return;
    for (const PrefsChange& c : changes) {
        auto [it, added] = values_.try_emplace(c.key, c.value);
        it->second = changedValue(c, !added, it->second);
    }
    prepareWrites();
    const std::string what = "cannot save preference \"" + changes.front().key + "\"";
    // IMMEDIATE: the write lock is taken before anything is compared, so another copy cannot
    // change a value between its comparison and its write.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) failWrite(what);
    try {
        for (const PrefsChange& c : changes) {
            sqlite3_stmt* stmt = c.kind == PrefsChange::Kind::Raise   ? raise_
                                 : c.kind == PrefsChange::Kind::Lower ? lower_
                                                                      : upsert_;
            step(stmt, c.key, c.value);
        }
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) failWrite(what);
    } catch (const PrefsWriteError&) {
        // Nothing of it is left half done in the file; the run keeps the values all the same.
        if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    for (const PrefsChange& c : changes)
        if (c.kind != PrefsChange::Kind::Set) reread(c.key);
}

void SqlitePrefsStore::deleteAll() {
    values_.clear();
    prepareWrites();
    // One statement, so one transaction: either every row goes or none does.
    if (sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK)
        failWrite("cannot delete the preferences");
}

void SqlitePrefsStore::failWrite(const std::string& what) const {
    const int code = sqlite3_extended_errcode(db_);
    const int primary = code & 0xff;
    PrefsFailure failure = PrefsFailure::Unwritable;
    std::string why = sqlite3_errmsg(db_);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        failure = PrefsFailure::HeldByAnotherCopy;
        why = failureWords(failure);
    } else if (primary == SQLITE_FULL || sqlite3_system_errno(db_) == ENOSPC) {
        // SQLite reports a full disk met while writing its log as a plain "disk I/O error".
        failure = PrefsFailure::DiskFull;
        why = failureWords(failure);
    }
    throw PrefsWriteError(what + " in " + path_ + ": " + why, failure);
}

}  // namespace barrage
