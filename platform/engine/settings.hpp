#pragma once
// The game's key-value store: integers, floats (held as double) and strings.
// Each key holds one type, the last Set wins; reading it through another
// type's getter, or reading an absent key, gives the default.
//
// Writes between Begin and the matching Commit land together or not at all,
// with the ledger rows and plays written in between. A write that fails
// leaves the cached values as the store holds them: the caller keeps what it
// could not store and writes it again.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/ledger.hpp"

namespace eng {

// The typed values the stores keep.
using SettingValue = std::variant<int, double, std::string>;

class Settings {
 public:
  // The stored value with its type; nothing for an absent key.
  virtual std::optional<SettingValue> GetValue(std::string_view key) const = 0;
  virtual ~Settings() = default;
  virtual int GetInt(std::string_view key, int def = 0) const = 0;
  virtual double GetFloat(std::string_view key, double def = 0.0) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view def = "") const = 0;
  virtual void SetInt(std::string_view key, int v) = 0;
  virtual void SetFloat(std::string_view key, double v) = 0;
  virtual void SetString(std::string_view key, std::string_view v) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  virtual void Save() = 0;

  // Pairs nest; only the outermost Commit writes. Commit returns false when
  // nothing was stored: the cache and the ledger are then as at the
  // outermost Begin. Rollback drops everything since the outermost Begin.
  virtual void Begin() = 0;
  virtual bool Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool inTransaction() const = 0;

  virtual Ledger& ledger() = 0;
  virtual const Ledger& ledger() const = 0;

  // False while writes fail (full disk, read-only folder, a store from a
  // newer version); the reason in writeProblem(). The next write tries again.
  virtual bool writable() const = 0;
  virtual std::string writeProblem() const = 0;
  // What the player should be told about how the store was opened (a
  // corrupt file moved aside, a newer store opened read-only); empty if
  // nothing.
  virtual std::string openNotice() const { return {}; }
  // Keeps values that cannot be used (copied beside the store, never lost)
  // before the game writes over them; returns where they went.
  virtual std::string KeepAside(const std::map<std::string, SettingValue, std::less<>>& values) = 0;
};

// Values kept aside as the stores write them: a JSON object of
// {"type": "int"|"float"|"string", "value": ...} by key, a float that is no
// finite number as {"type": "float", "text": "nan"|"inf"|"-inf"}; indented
// by `indent` spaces, or on one line for -1.
std::string KeptAsideJson(const std::map<std::string, SettingValue, std::less<>>& values, int indent);

// Begins on construction; rolls back unless committed.
class SettingsTransaction {
 public:
  explicit SettingsTransaction(Settings& s) : s_(s) { s_.Begin(); }
  ~SettingsTransaction() {
    if (!done_) s_.Rollback();
  }
  SettingsTransaction(const SettingsTransaction&) = delete;
  SettingsTransaction& operator=(const SettingsTransaction&) = delete;
  bool Commit() {
    done_ = true;
    return s_.Commit();
  }

 private:
  Settings& s_;
  bool done_ = false;
};

class SettingsCache {
 public:
  int GetInt(std::string_view key, int def) const;
  double GetFloat(std::string_view key, double def) const;
  std::string GetString(std::string_view key, std::string_view def) const;
  void Set(std::string_view key, SettingValue v);
  bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
  std::optional<SettingValue> Get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void Erase(std::string_view key);
  void Clear() { values_.clear(); }
  const std::map<std::string, SettingValue, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, SettingValue, std::less<>> values_;
};

// In memory only; for tests and tools. SetFailWrites makes every write fail
// as a full disk would (tests of the game going on without its store).
class MemorySettings final : public Settings {
 public:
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
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override { ++saveCount_; }
  std::string KeepAside(const std::map<std::string, SettingValue, std::less<>>& values) override {
    for (const auto& [k, v] : values) keptAside[k] = v;
    return "the memory store's kept values";
  }
  std::map<std::string, SettingValue, std::less<>> keptAside;

  void Begin() override;
  bool Commit() override;
  void Rollback() override;
  bool inTransaction() const override { return depth_ > 0; }
  Ledger& ledger() override { return ledger_; }
  const Ledger& ledger() const override { return ledger_; }
  bool writable() const override { return writable_; }
  std::string writeProblem() const override { return writable_ ? "" : "writes are failing"; }

  // How many times Save was called; tests check the explicit write-outs.
  int saveCount() const { return saveCount_; }
  // How many outermost commits stored something.
  int commitCount() const { return commitCount_; }
  void SetFailWrites(bool fail) { failWrites_ = fail; }

 private:
  void Put(std::string_view key, SettingValue v);
  // A write outside a transaction is its own; false when it failed.
  bool Single();

  SettingsCache cache_;
  MemoryLedger ledger_;
  int saveCount_ = 0;
  int commitCount_ = 0;
  int depth_ = 0;
  bool failWrites_ = false;
  bool writable_ = true;
  std::optional<SettingsCache> savedCache_;
};

}  // namespace eng
