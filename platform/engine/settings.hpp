#pragma once
// The game's key-value store: integers, floats (held as double) and strings.
// Each key holds one type, the last Set wins; reading it through another
// type's getter, or reading an absent key, gives the default.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Settings {
 public:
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
};

// The typed values both stores keep in memory.
using SettingValue = std::variant<int, double, std::string>;

class SettingsCache {
 public:
  int GetInt(std::string_view key, int def) const;
  double GetFloat(std::string_view key, double def) const;
  std::string GetString(std::string_view key, std::string_view def) const;
  void Set(std::string_view key, SettingValue v);
  bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
  void Erase(std::string_view key);
  void Clear() { values_.clear(); }
  const std::map<std::string, SettingValue, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, SettingValue, std::less<>> values_;
};

// In memory only; for tests and tools.
class MemorySettings final : public Settings {
 public:
  int GetInt(std::string_view key, int def = 0) const override { return cache_.GetInt(key, def); }
  double GetFloat(std::string_view key, double def = 0.0) const override {
    return cache_.GetFloat(key, def);
  }
  std::string GetString(std::string_view key, std::string_view def = "") const override {
    return cache_.GetString(key, def);
  }
  void SetInt(std::string_view key, int v) override { cache_.Set(key, v); }
  void SetFloat(std::string_view key, double v) override { cache_.Set(key, v); }
  void SetString(std::string_view key, std::string_view v) override {
    cache_.Set(key, std::string(v));
  }
  bool HasKey(std::string_view key) const override { return cache_.Has(key); }
  void DeleteKey(std::string_view key) override { cache_.Erase(key); }
  void DeleteAll() override { cache_.Clear(); }
  void Save() override { ++saveCount_; }

  // How many times Save was called; tests check the explicit write-outs.
  int saveCount() const { return saveCount_; }

 private:
  SettingsCache cache_;
  int saveCount_ = 0;
};

}  // namespace eng
