#pragma once
// The stored settings on disk: SQLite in the player's data folder. Every Set
// outside a transaction is committed before it returns, and a transaction's
// keys and ledger rows are committed together, so a killed process keeps
// every completed write and never half of one.
//
// The file carries a schema version (PRAGMA user_version) and each version
// names the tables it holds; an older file is brought up to this version in
// one transaction, a newer one is opened read-only and never moved aside.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// $XDG_DATA_HOME/dravolk-slots, else $HOME/.local/share/dravolk-slots.
std::filesystem::path DefaultDataDir();

// The schema version this build writes, and the tables of each version.
inline constexpr int kStoreVersion = 1;
const std::vector<std::string>& StoreTables(int version);

class SqliteLedger;

class SqliteSettings final : public Settings {
 public:
  struct OpenOptions {
    bool readOnly = false;  // tools that only read: never create, migrate or write
  };
  // Opens or creates <dataDir>/settings.db (creating the folder). A file that
  // is not a usable store is moved aside with a log line (and openNotice()
  // names the saved-aside file) and a fresh store is started. A store that
  // cannot be written (read-only file or folder, newer version) is opened
  // read-only with a notice. Returns nullptr with `*error` set when the
  // folder or file cannot be used at all. `log` must outlive the store.
  static std::unique_ptr<SqliteSettings> Open(const std::filesystem::path& dataDir, Log& log,
                                              std::string* error);
  static std::unique_ptr<SqliteSettings> Open(const std::filesystem::path& dataDir, Log& log,
                                              std::string* error, const OpenOptions& options);
  ~SqliteSettings() override;
  SqliteSettings(const SqliteSettings&) = delete;
  SqliteSettings& operator=(const SqliteSettings&) = delete;

  int GetInt(std::string_view key, int def = 0) const override { return cache_.GetInt(key, def); }
  double GetFloat(std::string_view key, double def = 0.0) const override {
    return cache_.GetFloat(key, def);
  }
  std::string GetString(std::string_view key, std::string_view def = "") const override {
    return cache_.GetString(key, def);
  }
  void SetInt(std::string_view key, int v) override { Put(key, v); }
  void SetFloat(std::string_view key, double v) override { Put(key, v); }
  void SetString(std::string_view key, std::string_view v) override { Put(key, std::string(v)); }
  bool HasKey(std::string_view key) const override { return cache_.Has(key); }
  std::optional<SettingValue> GetValue(std::string_view key) const override { return cache_.Get(key); }
  // Writes them to "<store>.bad-values-<UTC stamp>.json".
  std::string KeepAside(const std::map<std::string, SettingValue, std::less<>>& values) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // Every write is already committed; this only folds the write-ahead log
  // back into the main file.
  void Save() override;

  void Begin() override;
  bool Commit() override;
  void Rollback() override;
  bool inTransaction() const override { return depth_ > 0; }
  Ledger& ledger() override;
  const Ledger& ledger() const override;
  bool writable() const override { return problem_.empty(); }
  std::string writeProblem() const override { return problem_; }
  std::string openNotice() const override { return notice_; }

  const std::filesystem::path& path() const { return path_; }
  // This connection's value of a pragma ("synchronous" reads "2" for FULL),
  // for checks; empty for a name that is not a plain lower-case word.
  std::string Pragma(std::string_view name) const;
  bool readOnly() const { return readOnly_; }
  // The schema version found in the file when it was opened.
  int foundVersion() const { return foundVersion_; }
  // Where a corrupt file was moved, when one was.
  const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

  // Tests: holds the file to `pages` pages (0: no bound), so writes past it
  // fail as on a full disk.
  void SetPageLimit(int pages);

  // Tests: called after each stored row inside or outside a transaction,
  // before the commit (a kill there shows what a crash mid-write leaves).
  std::function<void(std::string_view key)> afterWrite;

  // Reports a failed statement: outside a transaction it is the write's own
  // failure, inside one it fails the whole transaction.
  void NoteFailure(std::string_view what);

 private:
  SqliteSettings(sqlite3* db, std::filesystem::path path, Log& log, bool readOnly);
  bool Prepare(std::string* error);
  bool Load(std::string* error);
  void Put(std::string_view key, SettingValue v);
  bool Run(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
  bool Exec(const char* sql);
  void Succeeded();

  sqlite3* db_;
  std::filesystem::path path_;
  Log& log_;
  bool readOnly_;
  int foundVersion_ = 0;
  SettingsCache cache_;
  std::optional<SettingsCache> savedCache_;
  int depth_ = 0;
  bool txFailed_ = false;
  std::string problem_;
  std::string notice_;
  std::optional<std::filesystem::path> movedAside_;
  std::unique_ptr<Ledger> ledger_;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace eng
