/*
 * Keeps settings in an SQLite file and mirrors them in a cache. Open makes the folder, has TryOpen
 * check the file, moves a corrupt one aside and tries once more, then prepares the write
 * statements and loads the rows into the cache. From then on each write or delete changes the
 * cache and runs one prepared statement through Run, which logs a failure and does not return it.
 */
#include "platform/engine/settings_sqlite.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <system_error>
#include <vector>

#include "platform/engine/corrupt_file.hpp"

namespace eng {
namespace fs = std::filesystem;
namespace {

// These numbers are stored in the type column and repeated in the table's CHECK, so renumbering
// them would make existing files read wrongly.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// The value column has no declared type, so SQLite keeps an integer, a float or a text as it was
// bound.
constexpr const char* kCreateTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
    "type INTEGER NOT NULL CHECK(type IN (0, 1, 2)), value)";

// Corrupt lets Open move the file aside and start afresh; Fatal leaves the file where it is and
// makes Open give up.
enum class Outcome { Ok, Corrupt, Fatal };

// Extended result codes carry the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff
// gives 11, SQLITE_CORRUPT.
bool IsCorruptCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A failed open leaves a null handle when SQLite could not allocate one, hence the fixed text.
std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Reasons go into a one-line log message; integrity reports run over lines.
std::string OneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  std::replace(s.begin(), s.end(), '\r', ' ');
  // 157 characters plus the three dots make exactly the 160 allowed.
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
      // A NULL column is kept as an empty string, so there is one entry per row returned.
      if (rows) rows->emplace_back(text ? text : "");
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  // The message is fetched before finalize, because it belongs to the latest call on the
  // connection.
  if (rc != SQLITE_OK) *reason = ErrorText(db);
  sqlite3_finalize(stmt);
  if (rc == SQLITE_OK) return Outcome::Ok;
  return IsCorruptCode(rc) ? Outcome::Corrupt : Outcome::Fatal;
}

// Opens the file and checks it is an intact store of ours, creating the
// table in a new file. On Ok, *out owns the connection.
Outcome TryOpen(const fs::path& path, Log& log, sqlite3** out, std::string* reason) {
  *out = nullptr;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    *reason = ErrorText(db);
    // A failed open usually still hands back a handle that must be closed; closing null does
    // nothing.
    sqlite3_close_v2(db);
    return Outcome::Fatal;
  }
  auto fail = [&](Outcome o) {
    sqlite3_close_v2(db);
    return o;
  };
  // SQLite may open a write-protected file read-only even when read-write was asked for, so
  // success above does not prove that writes will work.
  if (sqlite3_db_readonly(db, "main") == 1) {
    *reason = "the file is read-only";
    return fail(Outcome::Fatal);
  }
  // Waits up to five seconds for another connection's lock before a statement gives SQLITE_BUSY.
  sqlite3_busy_timeout(db, 5000);

  // Checks only read, so a file that turns out not to be ours is moved aside
  // exactly as it was found.
  std::vector<std::string> rows;
  Outcome o = Outcome::Ok;
  if ((o = Query(db, "PRAGMA quick_check", &rows, reason)) != Outcome::Ok) return fail(o);
  // An intact file gives the single row "ok"; otherwise the rows describe problems, and the first
  // one goes into the reason.
  if (rows.empty() || rows.front() != "ok") {
    *reason = "integrity check failed: " + OneLine(rows.empty() ? "no result" : rows.front());
    return fail(Outcome::Corrupt);
  }

  rows.clear();
  if ((o = Query(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", &rows, reason)) !=
      Outcome::Ok) {
    return fail(o);
  }
  // No tables at all means a file just created or still empty. The table is made at the very end,
  // so a failure before that leaves a file that counts as fresh next time.
  const bool fresh = rows.empty();
  if (!fresh) {
    if (rows.size() != 1 || rows.front() != "settings") {
      *reason = "unexpected tables in the file";
      return fail(Outcome::Corrupt);
    }
    rows.clear();
    if ((o = Query(db, "SELECT name FROM pragma_table_info('settings') ORDER BY cid", &rows,
                   reason)) != Outcome::Ok) {
      return fail(o);
    }
    // Compares the names in column order, so an added, missing or reordered column makes the file
    // Corrupt. Declared column types are not compared.
    if (rows != std::vector<std::string>{"key", "type", "value"}) {
      *reason = "the settings table has unexpected columns";
      return fail(Outcome::Corrupt);
    }
  }
  rows.clear();
  o = Query(db, "PRAGMA journal_mode=WAL", &rows, reason);
  if (o != Outcome::Ok) return fail(o);
  if (rows.empty() || rows.front() != "wal") {
    log.Warning("settings: " + path.string() + " cannot use write-ahead logging (journal mode " +
                (rows.empty() ? std::string("unknown") : rows.front()) + ")");
  }
  // FULL: each commit reaches the disk before Set returns, so neither a
  // killed process nor a power cut loses a completed write.
  if ((o = Query(db, "PRAGMA synchronous=FULL", nullptr, reason)) != Outcome::Ok) return fail(o);

  if (fresh && (o = Query(db, kCreateTable, nullptr, reason)) != Outcome::Ok) return fail(o);
  *out = db;
  return Outcome::Ok;
}

}  // namespace

// An empty variable counts as unset. With XDG_DATA_HOME unset and HOME=/home/user, the result lies
// under /home/user/.local/share; with neither usable, it is relative to the working directory.
fs::path DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative XDG paths are to be ignored.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "dravolk-slots";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "dravolk-slots";
  return fs::path("dravolk-slots");
}

std::unique_ptr<SqliteSettings> SqliteSettings::Open(const fs::path& dataDir, Log& log,
                                                     std::string* error) {
  std::string scratch;
  // Lets the code below write to *error without checking whether the caller passed null.
  if (!error) error = &scratch;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec || !fs::is_directory(dataDir, ec)) {
    *error = "cannot create the data folder " + dataDir.string() + ": " +
             (ec ? ec.message() : std::string("a file of that name is in the way"));
    return nullptr;
  }
  const fs::path path = dataDir / "settings.db";

  sqlite3* db = nullptr;
  std::string reason;
  Outcome o = TryOpen(path, log, &db, &reason);
  if (o == Outcome::Corrupt) {
    std::string moveError;
    // The side files must move too: SQLite would otherwise take a leftover log or journal as
    // belonging to the new database of the same name.
    auto moved = MoveAsideCorrupt(path, {"-wal", "-shm", "-journal"}, &moveError);
    if (!moved) {
      *error = "settings file " + path.string() + " is unusable (" + reason + ") and " + moveError;
      return nullptr;
    }
    log.Warning("settings: " + path.string() + " is not a usable settings store (" + reason +
                "); moved it to " + moved->string() + " and started a fresh store");
    // One retry only. If the fresh file is also refused, whether Corrupt or Fatal, the check below
    // reports it and nothing more is moved.
    o = TryOpen(path, log, &db, &reason);
  }
  if (o != Outcome::Ok) {
    *error = "cannot open the settings file " + path.string() + ": " + reason;
    return nullptr;
  }

  // The object takes over the connection before Prepare and Load, so an early return on their
  // failure closes it through the destructor.
  std::unique_ptr<SqliteSettings> s(new SqliteSettings(db, path, log));
  if (!s->Prepare(error) || !s->Load(error)) return nullptr;
  return s;
}

SqliteSettings::SqliteSettings(sqlite3* db, fs::path path, Log& log)
    : db_(db), path_(std::move(path)), log_(log) {}

SqliteSettings::~SqliteSettings() {
  // Statements go before their connection: sqlite3_close_v2 would otherwise keep it alive until
  // the last one is finalized.
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_finalize(deleteAll_);
  sqlite3_close_v2(db_);
}

bool SqliteSettings::Prepare(std::string* error) {
  auto prep = [&](const char* sql, sqlite3_stmt** stmt) {
    // The persistent flag tells SQLite that these statements are kept and reused for a long time.
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK) {
      return true;
    }
    *error = "cannot prepare the settings store " + path_.string() + ": " + ErrorText(db_);
    return false;
  };
  // One upsert serves new and existing keys, and it replaces the type along with the value, so a
  // key can change from int to string. The && chain stops at the first failure, leaving its
  // message in *error.
  return prep("INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
              "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
              &upsert_) &&
         prep("DELETE FROM settings WHERE key = ?1", &delete_) &&
         prep("DELETE FROM settings", &deleteAll_);
}

bool SqliteSettings::Load(std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &stmt, nullptr);
  // The first pass enters with SQLITE_OK from the prepare and later ones with SQLITE_ROW. A failed
  // prepare skips the loop and is reported below.
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    if ((rc = sqlite3_step(stmt)) != SQLITE_ROW) break;
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The byte count keeps keys with embedded zero bytes whole. It is asked for after the text,
    // since fetching the text may convert the value and change its size.
    const std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    switch (sqlite3_column_int(stmt, 1)) {
      case kTypeInt: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
        // SQLite integers have 64 bits: a stored 3000000000 loads as 2147483647 instead of
        // wrapping to a negative number.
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

// Expects its parameters already bound, and leaves the statement ready for the next caller whether
// or not the step succeeded. The arguments what and key only word the warning.
void SqliteSettings::Run(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    // The in-memory value stays as set, so the game goes on; the player can
    // see in the log that it was not kept.
    log_.Warning("settings: could not " + std::string(what) + " \"" + std::string(key) + "\" in " +
                 path_.string() + ": " + ErrorText(db_));
  }
  // Binding to a stepped statement that was not reset fails with SQLITE_MISUSE, so this must
  // follow a failed step as well. It comes after the warning, which needs the step's error text.
  sqlite3_reset(stmt);
  // Resetting keeps the bound values; clearing them frees the copies of key and text.
  sqlite3_clear_bindings(stmt);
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
    sqlite3_bind_int(upsert_, 2, kTypeString);
    // SQLITE_TRANSIENT makes SQLite take its own copy. That is needed here: the string is moved
    // into the cache before Run steps the statement.
    sqlite3_bind_text64(upsert_, 3, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  cache_.Set(key, std::move(v));
  Run(upsert_, "store", key);
}

void SqliteSettings::DeleteKey(std::string_view key) {
  cache_.Erase(key);
  sqlite3_bind_text64(delete_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  Run(delete_, "delete", key);
}

void SqliteSettings::DeleteAll() {
  cache_.Clear();
  Run(deleteAll_, "delete", "all keys");
}

void SqliteSettings::Save() {
  // A passive checkpoint copies what it can from the write-ahead log into the main file without
  // waiting for other connections. Busy is therefore no failure: what remains stays in the log for
  // a later checkpoint.
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
    log_.Warning("settings: could not write out " + path_.string() + ": " + ErrorText(db_));
  }
}

std::string SqliteSettings::Pragma(std::string_view name) const {
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }))
    return {};
  std::vector<std::string> rows;
  std::string reason;
  const std::string sql = "PRAGMA " + std::string(name);
  if (Query(db_, sql.c_str(), &rows, &reason) != Outcome::Ok || rows.empty()) return {};
  return rows.front();
}

}  // namespace eng
