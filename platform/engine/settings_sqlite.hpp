#pragma once
// The stored settings on disk: SQLite in the player's data folder, written
// through on every Set and Delete so a killed process keeps every completed
// write.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// $XDG_DATA_HOME/dravolk-slots, else $HOME/.local/share/dravolk-slots.
std::filesystem::path DefaultDataDir();

class SqliteSettings final : public Settings {
 public:
  // Opens or creates <dataDir>/settings.db (creating the folder). A file that
  // is not a usable store is moved aside with a log line and a fresh store is
  // started. Returns nullptr with `*error` set when the folder or file cannot
  // be used at all. `log` must outlive the store.
  static std::unique_ptr<SqliteSettings> Open(const std::filesystem::path& dataDir, Log& log,
                                              std::string* error);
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
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // Every write is already committed; this only folds the write-ahead log
  // back into the main file.
  void Save() override;

  const std::filesystem::path& path() const { return path_; }
  // This connection's value of a pragma ("synchronous" reads "2" for FULL),
  // for checks; empty for a name that is not a plain lower-case word.
  std::string Pragma(std::string_view name) const;

 private:
  SqliteSettings(sqlite3* db, std::filesystem::path path, Log& log);
  bool Prepare(std::string* error);
  bool Load(std::string* error);
  void Put(std::string_view key, SettingValue v);
  void Run(sqlite3_stmt* stmt, std::string_view what, std::string_view key);

  sqlite3* db_;
  std::filesystem::path path_;
  Log& log_;
  SettingsCache cache_;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace eng
