/*
 * Looks up and changes typed values in an ordered map, writes such a map as JSON, and gives the
 * in-memory store its transactions. Writes outside a transaction reach the cache only while writes
 * are not set to fail. Inside one they go straight to the cache, and the outermost Commit decides
 * whether they stay or the snapshot from Begin comes back. The cache and the ledger are marked,
 * undone and released together.
 */
#include "platform/engine/settings.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace eng {

std::string KeptAsideJson(const std::map<std::string, SettingValue, std::less<>>& values, int indent) {
  // Starting from an object makes an empty map come out as {} and not null.
  nlohmann::json kept = nlohmann::json::object();
  for (const auto& [key, v] : values) {
    nlohmann::json entry;
    if (const int* i = std::get_if<int>(&v)) entry = {{"type", "int"}, {"value", *i}};
    else if (const double* d = std::get_if<double>(&v)) {
      // JSON has no NaN or infinity: those go as text.
      if (std::isfinite(*d)) entry = {{"type", "float"}, {"value", *d}};
      else entry = {{"type", "float"}, {"text", std::isnan(*d) ? "nan" : (*d > 0 ? "inf" : "-inf")}};
    } else {
      entry = {{"type", "string"}, {"value", std::get<std::string>(v)}};
    }
    kept[key] = std::move(entry);
  }
  // With the replace handler, bytes that are not valid UTF-8 become the replacement character; the
  // default handler would throw.
  return kept.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

int SettingsCache::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  // A key held under another type gives the default: nothing is converted, so an int 5 read
  // through GetFloat yields def.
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
  // Only the outermost Begin takes the snapshot, so an inner pair cannot be undone alone.
  savedCache_ = cache_;
  ledger_.Mark();
}

bool MemorySettings::Commit() {
  if (depth_ == 0) return true;
  // An inner Commit reports true before anything is decided; the outermost one may still fail.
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
  // Rollback ends every open level at once, so a Commit still to come from an outer level finds
  // depth 0 and returns true.
  depth_ = 0;
  cache_ = std::move(*savedCache_);
  ledger_.Undo();
  savedCache_.reset();
}

}  // namespace eng
