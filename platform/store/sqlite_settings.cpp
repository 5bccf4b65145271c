/*
 * Keeps settings in a SQLite file with a full copy in memory. Open checks the file, sets a corrupt
 * one aside or falls back to read-only, then prepares the statements and loads the table into the
 * cache. Writes bind a kept statement and pass through Run, which decides from the read-only flag,
 * the transaction depth and the failed flag whether it is stepped. Begin, Commit and Rollback move
 * the database and the cache together, and the ledger shares the connection and the same failure
 * state.
 */
#include "platform/store/sqlite_settings.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>
#include <vector>

#include "platform/engine/corrupt_file.hpp"
#include "platform/store/sqlite_ledger.hpp"

namespace eng {
namespace fs = std::filesystem;
namespace {

// These codes are stored in the file's type column and repeated in the table's CHECK, so changing
// a number would misread the rows already written.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// The value column has no declared type, so SQLite applies no conversion and an integer, a double
// or a text stays as it was bound.
constexpr const char* kCreateSettings =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
    "type INTEGER NOT NULL CHECK(type IN (0, 1, 2)), value)";

// Version 1 adds the coin ledger and the plays.
constexpr const char* kCreateLedger =
    "CREATE TABLE ledger(seq INTEGER PRIMARY KEY, kind TEXT NOT NULL, amount REAL NOT NULL, "
    "balance REAL NOT NULL, play INTEGER NOT NULL)";
constexpr const char* kCreatePlays =
    "CREATE TABLE plays(id INTEGER PRIMARY KEY, settled INTEGER NOT NULL, data TEXT NOT NULL)";

// What Open does next hangs on this: Corrupt lets the file be moved aside and replaced, while
// Fatal, Newer and ReadOnly leave it where it is and lead to a read-only attempt. A failure must
// therefore be called Corrupt only when the content itself is at fault.
enum class Outcome { Ok, Corrupt, Fatal, Newer, ReadOnly };

// Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and
// 267 & 0xff is 11, SQLITE_CORRUPT.
bool IsCorruptCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// SQLite leaves the handle null after a failed open only when it could not allocate the
// connection.
std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Reasons go into a one-line log message; integrity reports run over lines.
std::string OneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  std::replace(s.begin(), s.end(), '\r', ' ');
  // A 200-byte report becomes its first 157 bytes plus three dots, 160 in all.
  if (s.size() > 160) s = s.substr(0, 157) + "...";
  return s;
}

// Runs a statement that may return rows; collects the first column as text.
Outcome Query(sqlite3* db, const char* sql, std::vector<std::string>* rows, std::string* reason) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (rows) rows->emplace_back(text ? text : "");
    }
    // SQLITE_DONE is the normal end of the rows; a code left over from a failed prepare or step
    // passes on unchanged.
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) *reason = ErrorText(db);
  sqlite3_finalize(stmt);
  if (rc == SQLITE_OK) return Outcome::Ok;
  return IsCorruptCode(rc) ? Outcome::Corrupt : Outcome::Fatal;
}

// Opens the file and checks it is an intact store of ours, creating the
// tables in a new file and bringing an older one up to this version. On Ok
// (and on Newer / ReadOnly with `readOnly`), *out owns the connection.
Outcome TryOpen(const fs::path& path, Log& log, bool readOnly, sqlite3** out, int* version,
                std::string* reason) {
  *out = nullptr;
  sqlite3* db = nullptr;
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    *reason = ErrorText(db);
    // A failed open usually still yields a handle, which has to be released.
    sqlite3_close_v2(db);
    return Outcome::Fatal;
  }
  auto fail = [&](Outcome o) {
    sqlite3_close_v2(db);
    return o;
  };
  // SQLite opens a file read-only when the system refuses write access, even if read-write was
  // asked for, so a successful open does not yet mean that the file can be written.
  if (!readOnly && sqlite3_db_readonly(db, "main") == 1) {
    *reason = "the file is read-only";
    return fail(Outcome::ReadOnly);
  }
  // Waits up to five seconds for another connection's lock before a statement gives up as busy.
  sqlite3_busy_timeout(db, 5000);

  // Checks only read, so a file that turns out not to be ours is moved aside
  // exactly as it was found.
  std::vector<std::string> rows;
  Outcome o = Outcome::Ok;
  if ((o = Query(db, "PRAGMA quick_check", &rows, reason)) != Outcome::Ok) return fail(o);
  // An intact database answers with the single row "ok"; otherwise the rows describe the damage,
  // and the first one goes into the reason.
  if (rows.empty() || rows.front() != "ok") {
    *reason = "integrity check failed: " + OneLine(rows.empty() ? "no result" : rows.front());
    return fail(Outcome::Corrupt);
  }
  rows.clear();
  if ((o = Query(db, "PRAGMA user_version", &rows, reason)) != Outcome::Ok) return fail(o);
  *version = rows.empty() ? 0 : std::atoi(rows.front().c_str());
  rows.clear();
  if ((o = Query(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", &rows,
                 reason)) != Outcome::Ok) {
    return fail(o);
  }
  // A file just created has no tables and version 0. No tables with version 1 is not fresh: it
  // fails the table comparison below and counts as corrupt.
  const bool fresh = rows.empty() && *version == 0;
  const bool newer = *version > kStoreVersion;
  const std::vector<std::string> tables = rows;
  auto has = [&](const std::string& t) { return std::find(tables.begin(), tables.end(), t) != tables.end(); };
  if (!fresh && !newer) {
    if (*version < 0) {
      *reason = "the schema version " + std::to_string(*version) + " is not one of ours";
      return fail(Outcome::Corrupt);
    }
    // Sorted because the query returns names in order: version 1 has to match ledger, plays,
    // settings exactly, with nothing extra.
    std::vector<std::string> known = StoreTables(*version);
    std::sort(known.begin(), known.end());
    if (rows != known) {
      *reason = "unexpected tables in the file for schema version " + std::to_string(*version);
      return fail(Outcome::Corrupt);
    }
  }
  if (has("settings")) {
    std::vector<std::string> cols;
    if ((o = Query(db, "SELECT name FROM pragma_table_info('settings') ORDER BY cid", &cols,
                   reason)) != Outcome::Ok) {
      return fail(o);
    }
    // A newer version may add columns after ours.
    if (cols.size() < 3 || !std::equal(cols.begin(), cols.begin() + 3,
                                       std::vector<std::string>{"key", "type", "value"}.begin()) ||
        (!newer && cols.size() != 3)) {
      *reason = "the settings table has unexpected columns";
      return fail(newer ? Outcome::Fatal : Outcome::Corrupt);
    }
  }
  // Read-only opens stop here, since the journal mode and the step up to a newer schema below
  // would write to the file.
  if (readOnly) {
    *out = db;
    return newer ? Outcome::Newer : Outcome::Ok;
  }
  if (newer) {
    // Never written by this build: opened again read-only by the caller.
    return fail(Outcome::Newer);
  }
  rows.clear();
  o = Query(db, "PRAGMA journal_mode=WAL", &rows, reason);
  if (o != Outcome::Ok) return fail(o);
  if (rows.empty() || rows.front() != "wal") {
    // Only a warning: the store works on in whatever journal mode the file has.
    log.Warning("settings: " + path.string() + " cannot use write-ahead logging (journal mode " +
                (rows.empty() ? std::string("unknown") : rows.front()) + ")");
  }
  // FULL: each commit reaches the disk before Set returns, so neither a
  // killed process nor a power cut loses a completed write.
  if ((o = Query(db, "PRAGMA synchronous=FULL", nullptr, reason)) != Outcome::Ok) return fail(o);

  // New files take this path too. Tables already there are skipped: a version 0 file with its
  // settings table gains the ledger and the plays and keeps its rows.
  if (*version < kStoreVersion) {
    // The whole step up is one transaction: a kill leaves the old version.
    std::string sql = "BEGIN IMMEDIATE;";
    if (!has("settings")) sql += std::string(kCreateSettings) + ";";
    if (!has("ledger")) sql += std::string(kCreateLedger) + ";";
    if (!has("plays")) sql += std::string(kCreatePlays) + ";";
    sql += "PRAGMA user_version = " + std::to_string(kStoreVersion) + "; COMMIT;";
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
      *reason = std::string("cannot bring the file up to schema version ") +
                std::to_string(kStoreVersion) + ": " + (msg ? msg : ErrorText(db));
      sqlite3_free(msg);
      // sqlite3_exec stops at the failing statement and can leave the transaction open. If BEGIN
      // itself failed there is nothing to roll back, and the result is ignored.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(Outcome::Fatal);
    }
    if (!fresh) log.Write("settings: " + path.string() + " brought from schema version " +
                          std::to_string(*version) + " to " + std::to_string(kStoreVersion));
  }
  *out = db;
  return Outcome::Ok;
}

}  // namespace

// Tries XDG_DATA_HOME, then HOME, and in the end a folder relative to the working directory. A
// variable set to empty counts as unset.
fs::path DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative XDG paths are to be ignored.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "dravolk-slots";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "dravolk-slots";
  return fs::path("dravolk-slots");
}

// The tables a file of each schema version must hold. Raising kStoreVersion needs a new case here:
// without it the list is empty, and TryOpen would take files of the new version for corrupt ones.
const std::vector<std::string>& StoreTables(int version) {
  static const std::vector<std::string> v0{"settings"};
  static const std::vector<std::string> v1{"settings", "ledger", "plays"};
  static const std::vector<std::string> none;
  switch (version) {
    case 0: return v0;
    case 1: return v1;
    default: return none;
  }
}

std::unique_ptr<SqliteSettings> SqliteSettings::Open(const fs::path& dataDir, Log& log,
                                                     std::string* error) {
  return Open(dataDir, log, error, OpenOptions{});
}

// Opens or creates the store and settles which state it starts in: normal, fresh after a corrupt
// file was moved away, or read-only. A read-only request creates no folder and moves no file. On
// failure it returns null with the reason in the error text; after a fallback it succeeds and
// leaves a notice for the player.
std::unique_ptr<SqliteSettings> SqliteSettings::Open(const fs::path& dataDir, Log& log,
                                                     std::string* error, const OpenOptions& options) {
  std::string scratch;
  if (!error) error = &scratch;
  std::error_code ec;
  const fs::path path = dataDir / "settings.db";
  if (options.readOnly) {
    if (!fs::exists(path, ec)) {
      *error = "no stored settings in " + dataDir.string();
      return nullptr;
    }
  } else {
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
      *error = "cannot create the data folder " + dataDir.string() + ": " +
               (ec ? ec.message() : std::string("a file of that name is in the way"));
      return nullptr;
    }
  }

  sqlite3* db = nullptr;
  std::string reason;
  int version = 0;
  std::optional<fs::path> moved;
  bool readOnly = options.readOnly;
  std::string notice;
  Outcome o = TryOpen(path, log, readOnly, &db, &version, &reason);
  if (o == Outcome::Corrupt && !readOnly) {
    std::string moveError;
    // The side files go along because a new database at the same path would otherwise find the old
    // one's journal next to it.
    moved = MoveAsideCorrupt(path, {"-wal", "-shm", "-journal"}, &moveError);
    if (!moved) {
      *error = "settings file " + path.string() + " is unusable (" + reason + ") and " + moveError;
      return nullptr;
    }
    const std::string line = "settings: " + path.string() + " is not a usable settings store (" +
                             reason + "); moved it to " + moved->string() + " and started a fresh store";
    log.Warning(line);
    notice = "Your saved game could not be read and was set aside as " + moved->string() +
             "; a new game has started.";
    // The path is free now, so this creates a new file, and version is read again from it.
    o = TryOpen(path, log, false, &db, &version, &reason);
  } else if (o == Outcome::Newer && !readOnly) {
    const std::string line = "settings: " + path.string() + " was written by a newer version of the game "
                             "(schema version " + std::to_string(version) + ", this one knows up to " +
                             std::to_string(kStoreVersion) + "); it is opened read-only and nothing is saved";
    log.Warning(line);
    notice = "Your saved game is from a newer version of the game: it is shown read-only and "
             "nothing you win here is saved.";
    readOnly = true;
    // The first attempt closed its connection on finding a newer file. This one returns Newer
    // again but hands over an open connection, which is turned into Ok below.
    o = TryOpen(path, log, true, &db, &version, &reason);
  } else if ((o == Outcome::ReadOnly || o == Outcome::Fatal) && !readOnly && fs::exists(path, ec)) {
    // A read-only file or folder: what is stored is still read.
    const std::string first = reason;
    // Kept apart from version until the read-only attempt has worked. A file that is both
    // unwritable and newer is accepted through the connection it hands over.
    int v = 0;
    if (TryOpen(path, log, true, &db, &v, &reason) == Outcome::Ok ||
        (db && v > kStoreVersion)) {
      version = v;
      log.Warning("settings: " + path.string() + " cannot be written (" + first +
                  "); it is opened read-only and nothing is saved");
      notice = "Your saved game cannot be written (" + first + "): the game goes on, but nothing new is saved.";
      readOnly = true;
      o = Outcome::Ok;
    } else {
      // The reason for the first failure is the one reported, not that of the read-only retry.
      reason = first;
    }
  }
  if (o == Outcome::Newer && readOnly && db) o = Outcome::Ok;
  if (o != Outcome::Ok) {
    *error = "cannot open the settings file " + path.string() + ": " + reason;
    return nullptr;
  }

  // From here the object owns the connection, so a failing Prepare or Load closes it through the
  // destructor.
  std::unique_ptr<SqliteSettings> s(new SqliteSettings(db, path, log, readOnly));
  s->foundVersion_ = version;
  s->movedAside_ = moved;
  s->notice_ = notice;
  if (readOnly) s->problem_ = "the store is open read-only";
  if (!s->Prepare(error) || !s->Load(error)) return nullptr;
  return s;
}

SqliteSettings::SqliteSettings(sqlite3* db, fs::path path, Log& log, bool readOnly)
    : db_(db), path_(std::move(path)), log_(log), readOnly_(readOnly) {}

// A transaction still open is given up. The ledger goes before the connection is closed, because
// its destructor finalizes statements that belong to it.
SqliteSettings::~SqliteSettings() {
  if (depth_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  ledger_.reset();
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_finalize(deleteAll_);
  sqlite3_close_v2(db_);
}

// Sets up the ledger and the kept write statements. In a read-only store a ledger that cannot be
// prepared, as in a version 0 file without its tables, is replaced by one in memory; in a writable
// store it is an error.
bool SqliteSettings::Prepare(std::string* error) {
  auto prep = [&](const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) {
      return true;
    }
    *error = "cannot prepare the settings store " + path_.string() + ": " + ErrorText(db_);
    return false;
  };
  auto ledger = std::make_unique<SqliteLedger>(db_, *this);
  std::string why;
  if (ledger->Prepare(&why)) {
    ledger_ = std::move(ledger);
  } else if (readOnly_) {
    // An older or newer file read as it is: its ledger, if any, is not ours to read.
    ledger_ = std::make_unique<MemoryLedger>();
  } else {
    *error = "cannot prepare the ledger in " + path_.string() + ": " + why;
    return false;
  }
  return prep("INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
              "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
              &upsert_) &&
         prep("DELETE FROM settings WHERE key = ?1", &delete_) &&
         prep("DELETE FROM settings", &deleteAll_);
}

// Fills the cache from the table. The loop is skipped when the prepare fails, and leaves on the
// first step that gives no row; just SQLITE_DONE counts as a complete read.
bool SqliteSettings::Load(std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    if ((rc = sqlite3_step(stmt)) != SQLITE_ROW) break;
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    switch (sqlite3_column_int(stmt, 1)) {
      case kTypeInt: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        // The column holds 64 bits and the cache an int, so a value outside the range is pinned to
        // its end: with a 32-bit int, 3000000000 loads as 2147483647.
        cache_.Set(key, static_cast<int>(std::clamp<sqlite3_int64>(
                            v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
        break;
      }
      case kTypeFloat:
        cache_.Set(key, sqlite3_column_double(stmt, 2));
        break;
      case kTypeString: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        cache_.Set(key, std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2))));
        break;
      }
      default:
        break;  // the table's CHECK keeps other types out
    }
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  if (rc != SQLITE_OK) *error = "cannot read the settings file " + path_.string() + ": " + ErrorText(db_);
  sqlite3_finalize(stmt);
  return rc == SQLITE_OK;
}

Ledger& SqliteSettings::ledger() { return *ledger_; }
const Ledger& SqliteSettings::ledger() const { return *ledger_; }

// Logs a problem once while the same text repeats, so a full disk does not flood the log. Inside a
// transaction it also marks the whole as failed, which Commit later turns into a rollback.
void SqliteSettings::NoteFailure(std::string_view what) {
  const std::string text = std::string(what) + ": " + ErrorText(db_);
  if (problem_ != text) log_.Warning("settings: could not " + text + " (" + path_.string() + ")");
  problem_ = text;
  if (depth_ > 0) txFailed_ = true;
}

// Clears the last problem after a write got through. A read-only store keeps its problem text for
// good.
void SqliteSettings::Succeeded() {
  if (!problem_.empty() && !readOnly_) {
    log_.Write("settings: " + path_.string() + " is written again");
    problem_.clear();
  }
}

// Steps a bound write statement and leaves it ready for the next use, whatever the outcome.
// Callers bind first; the key serves the message and the afterWrite hook.
bool SqliteSettings::Run(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
  bool ok = true;
  if (readOnly_) {
    ok = false;
    // A read-only store logs nothing here, but an open transaction must still fail so that Commit
    // puts the cache back.
    if (depth_ > 0) txFailed_ = true;
  } else if (depth_ > 0 && txFailed_) {
    ok = false;  // the transaction is lost already
  } else if (sqlite3_step(stmt) != SQLITE_DONE) {
    ok = false;
    NoteFailure(std::string(what) + " \"" + std::string(key) + "\"");
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (ok && afterWrite) afterWrite(key);
  // Inside a transaction nothing is stored for certain until Commit, so success is declared there.
  if (ok && depth_ == 0) Succeeded();
  return ok;
}

bool SqliteSettings::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteSettings::Put(std::string_view key, SettingValue v) {
  sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (const int* i = std::get_if<int>(&v)) {
    sqlite3_bind_int(upsert_, 2, kTypeInt);
    sqlite3_bind_int64(upsert_, 3, *i);
  } else if (const double* d = std::get_if<double>(&v)) {
    sqlite3_bind_int(upsert_, 2, kTypeFloat);
    sqlite3_bind_double(upsert_, 3, *d);
  } else {
    const auto& s = std::get<std::string>(v);
    sqlite3_bind_text64(upsert_, 3, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_int(upsert_, 2, kTypeString);
  }
  // Outside a transaction the cache takes the value only once it is stored;
  // inside one, Commit puts the cache back if the whole fails.
  if (Run(upsert_, "store", key) || depth_ > 0) cache_.Set(key, std::move(v));
}

// Deleting a key that is not there counts as success, since the statement still runs to its end.
void SqliteSettings::DeleteKey(std::string_view key) {
  sqlite3_bind_text64(delete_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (Run(delete_, "delete", key) || depth_ > 0) cache_.Erase(key);
}

// Empties the settings table and the cache; the ledger's and the plays' rows stay.
void SqliteSettings::DeleteAll() {
  if (Run(deleteAll_, "delete", "all keys") || depth_ > 0) cache_.Clear();
}

// Calls nest by counting: just the outermost one copies the cache and starts a database
// transaction. IMMEDIATE takes the write lock now, so a conflict with another writer shows here
// and not at a later write.
void SqliteSettings::Begin() {
  if (depth_++ > 0) return;
  savedCache_ = cache_;
  txFailed_ = false;
  if (readOnly_) {
    txFailed_ = true;
    return;
  }
  // The depth is already 1, so NoteFailure marks the transaction as failed, and the settings
  // writes that follow skip the database.
  if (!Exec("BEGIN IMMEDIATE")) NoteFailure("begin a transaction");
}

// An inner call lowers the depth and reports whether the transaction is still good; the outermost
// one writes. With two Begins, the first Commit takes the depth from 2 to 1 and stores nothing
// yet. If any part failed, both the database and the cache return to their state at the outermost
// Begin.
bool SqliteSettings::Commit() {
  if (depth_ == 0) return true;
  if (--depth_ > 0) return !txFailed_;
  bool ok = !txFailed_;
  if (ok && !Exec("COMMIT")) {
    ++depth_;  // report it as the transaction's failure
    NoteFailure("commit");
    --depth_;
    ok = false;
  }
  if (!ok) {
    // Autocommit is on when no transaction is open, as after a failed BEGIN or when SQLite has
    // rolled back by itself.
    if (!readOnly_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    cache_ = std::move(*savedCache_);
  } else {
    Succeeded();
  }
  savedCache_.reset();
  txFailed_ = false;
  return ok;
}

// Ends all nested levels at once, whatever the depth, and puts the saved cache back.
void SqliteSettings::Rollback() {
  if (depth_ == 0) return;
  depth_ = 0;
  if (!readOnly_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  cache_ = std::move(*savedCache_);
  savedCache_.reset();
  txFailed_ = false;
}

// Moves finished pages from the write-ahead log into the main file without waiting for other
// connections. Busy is no failure, as commits are already in the log.
void SqliteSettings::Save() {
  if (readOnly_) return;
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
    log_.Warning("settings: could not write out " + path_.string() + ": " + ErrorText(db_));
  }
}

// The name is pasted into the SQL text, so lowercase letters and underscores are all it may hold:
// "user_version" passes, while "cache_size=0" gives an empty result.
std::string SqliteSettings::Pragma(std::string_view name) const {
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }))
    return {};
  std::vector<std::string> rows;
  std::string reason;
  const std::string sql = "PRAGMA " + std::string(name);
  if (Query(db_, sql.c_str(), &rows, &reason) != Outcome::Ok || rows.empty()) return {};
  return rows.front();
}

std::string SqliteSettings::KeepAside(const std::map<std::string, SettingValue, std::less<>>& values) {
  const std::string base = path_.string() + ".bad-values-" + UtcStampForFileName();
  std::string target = base + ".json";
  std::error_code ec;
  // Never overwrites an earlier file: when the plain name is taken, the next ones tried end in -2,
  // -3 and so on.
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n) + ".json";
  std::ofstream out(target, std::ios::binary);
  out << KeptAsideJson(values, 2) << "\n";
  // Flushing first brings out write errors still held back by the buffer, so the check below sees
  // them.
  out.flush();
  if (!out) {
    log_.Warning("settings: could not keep the bad values in " + target);
    return {};
  }
  return target;
}

// Zero or a negative count selects the large fallback. The limit holds for this connection, and
// SQLite does not set it below the file's present page count.
void SqliteSettings::SetPageLimit(int pages) {
  const std::string sql = "PRAGMA max_page_count = " + std::to_string(pages > 0 ? pages : 1073741823);
  Exec(sql.c_str());
}

}  // namespace eng
