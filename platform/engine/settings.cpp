#include "platform/engine/settings.hpp"

namespace eng {

int SettingsCache::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

double SettingsCache::GetFloat(std::string_view key, double def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const double* v = std::get_if<double>(&it->second);
  return v ? *v : def;
}

std::string SettingsCache::GetString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(def);
}

void SettingsCache::Set(std::string_view key, SettingValue v) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(v));
  } else {
    it->second = std::move(v);
  }
}

void SettingsCache::Erase(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemorySettings::Put(std::string_view key, SettingValue v) {
  if (depth_ > 0) {
    cache_.Set(key, std::move(v));
    return;
  }
  if (failWrites_) {
    writable_ = false;
    return;  // the cache keeps what the store keeps
  }
  cache_.Set(key, std::move(v));
  writable_ = true;
}

void MemorySettings::DeleteKey(std::string_view key) {
  if (depth_ == 0 && failWrites_) {
    writable_ = false;
    return;
  }
  cache_.Erase(key);
}

void MemorySettings::DeleteAll() {
  if (depth_ == 0 && failWrites_) {
    writable_ = false;
    return;
  }
  cache_.Clear();
}

void MemorySettings::Begin() {
  if (depth_++ > 0) return;
  savedCache_ = cache_;
  ledger_.Mark();
}

bool MemorySettings::Commit() {
  if (depth_ == 0) return true;
  if (--depth_ > 0) return true;
  if (failWrites_) {
    cache_ = std::move(*savedCache_);
    ledger_.Undo();
    savedCache_.reset();
    writable_ = false;
    return false;
  }
  savedCache_.reset();
  ledger_.Forget();
  writable_ = true;
  ++commitCount_;
  return true;
}

void MemorySettings::Rollback() {
  if (depth_ == 0) return;
  depth_ = 0;
  cache_ = std::move(*savedCache_);
  ledger_.Undo();
  savedCache_.reset();
}

}  // namespace eng
