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

}  // namespace eng
