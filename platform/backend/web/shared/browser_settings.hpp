#pragma once
// The stored settings in the browser's own storage, with the same keys,
// types and meaning as the desktop store: every Set outside a transaction is
// in the browser's storage before it returns, and a transaction's keys,
// ledger rows and plays land together or not at all.
//
// Layout in the area (every entry under "dravolk-slots:"):
//   version        the layout's version ("1")
//   s:<key>        a setting: "i:<int>", "f:<double, 17 digits>" or "s:<text>"
//   l:<seq>        a ledger row: "<amount>\t<balance>\t<play>\t<kind>"
//   p:<id>         a play: "<0|1 settled>\t<data>"
//   journal        a transaction being written (replayed at the next open)
//   bad:<stamp>:<entry>  an entry that could not be read, kept as it was
//   kept:<stamp>   values the game could not use (KeepAside), as JSON
//   writer         the page (tab) that writes the game: one at a time
// The area holds one game with one writer, as a data folder does on the
// desktop: a page opened later takes the game over, and an earlier page
// that finds it taken stops writing (its notice says so) instead of
// interleaving its ledger rows with the newer page's.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/web/shared/key_value_area.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"

namespace eng::web {

inline constexpr const char* kAreaPrefix = "dravolk-slots:";
inline constexpr int kAreaVersion = 1;

// One change to the area: a value to set, or nothing to remove the key.
using AreaWrite = std::pair<std::string, std::optional<std::string>>;
std::string EncodeJournal(const std::vector<AreaWrite>& writes);
// Nothing when the text is not a whole journal.
std::optional<std::vector<AreaWrite>> DecodeJournal(std::string_view text);

// A setting's value as the area holds it, and back (nothing when unreadable).
std::string EncodeSetting(const SettingValue& v);
std::optional<SettingValue> DecodeSetting(std::string_view text);

class BrowserLedger;

class BrowserSettings final : public Settings {
 public:
  // Reads what the area holds. An entry that cannot be read is kept aside
  // under "bad:" with a log line and an openNotice(); a layout from a newer
  // version is read but never written. The area and the log outlive the store.
  // `writer` names this page among others on the same area (empty: the only one).
  static std::unique_ptr<BrowserSettings> Open(KeyValueArea& area, Log& log, std::string writer = {});
  ~BrowserSettings() override;
  BrowserSettings(const BrowserSettings&) = delete;
  BrowserSettings& operator=(const BrowserSettings&) = delete;

  int GetInt(std::string_view key, int def = 0) const override { return cache_.GetInt(key, def); }
  double GetFloat(std::string_view key, double def = 0.0) const override { return cache_.GetFloat(key, def); }
  std::string GetString(std::string_view key, std::string_view def = "") const override {
    return cache_.GetString(key, def);
  }
  void SetInt(std::string_view key, int v) override { Put(key, v); }
  void SetFloat(std::string_view key, double v) override { Put(key, v); }
  void SetString(std::string_view key, std::string_view v) override { Put(key, std::string(v)); }
  bool HasKey(std::string_view key) const override { return cache_.Has(key); }
  std::optional<SettingValue> GetValue(std::string_view key) const override { return cache_.Get(key); }
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // Every write is in the area already.
  void Save() override {}
  std::string KeepAside(const std::map<std::string, SettingValue, std::less<>>& values) override;

  void Begin() override;
  bool Commit() override;
  void Rollback() override;
  bool inTransaction() const override { return depth_ > 0; }
  Ledger& ledger() override;
  const Ledger& ledger() const override;
  bool writable() const override { return problem_.empty(); }
  std::string writeProblem() const override { return problem_; }
  std::string openNotice() const override { return notice_; }
  bool readOnly() const { return readOnly_; }

  // The ledger's writes come through here: alone, or with the transaction.
  bool Write(std::vector<AreaWrite> writes);

 private:
  BrowserSettings(KeyValueArea& area, Log& log);
  void Load();
  void KeepBadEntry(const std::string& entry, const std::string& why);
  void Put(std::string_view key, SettingValue v);
  // Writes a run of changes as one: through the journal when it has more than one.
  bool Apply(const std::vector<AreaWrite>& writes);
  void Failed(const std::string& why);
  // False (and the store read-only from then on) once another page writes the game.
  bool StillTheWriter();
  void Succeeded();

  KeyValueArea& area_;
  Log& log_;
  bool readOnly_ = false;
  SettingsCache cache_;
  std::optional<SettingsCache> savedCache_;
  std::vector<AreaWrite> pending_;  // the open transaction's writes, in order
  int depth_ = 0;
  std::string problem_;
  std::string notice_;
  std::string stamp_;
  std::string writer_;
  std::unique_ptr<BrowserLedger> ledger_;
};

}  // namespace eng::web
