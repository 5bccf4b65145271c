/*
 * Holds text entries in a sorted map and refuses a write once a byte bound or a countdown of
 * successes is reached.
 */
#include "platform/backend/web/shared/key_value_area.hpp"

namespace eng::web {

std::optional<std::string> MemoryArea::Get(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

bool MemoryArea::Set(std::string_view key, std::string_view value) {
  if (failAfter_ == 0) return false;
  if (limit_ > 0) {
    auto it = entries_.find(key);
    const size_t old = it == entries_.end() ? 0 : key.size() + it->second.size();
    // The old entry's bytes come off first: with a limit of 10, replacing 1+4 bytes by 1+9 gives 5
    // - 5 + 10, which fits.
    if (bytes() - old + key.size() + value.size() > limit_) return false;
  }
  // Counted only past the limit check, so a write refused for size uses up none.
  if (failAfter_ > 0) --failAfter_;
  entries_[std::string(key)] = std::string(value);
  return true;
}

void MemoryArea::Remove(std::string_view key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) entries_.erase(it);
}

std::vector<std::string> MemoryArea::Keys(std::string_view prefix) const {
  std::vector<std::string> out;
  // In sorted order the keys sharing a prefix lie side by side, so the walk ends at the first
  // mismatch.
  for (auto it = entries_.lower_bound(prefix); it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    out.push_back(it->first);
  return out;
}

size_t MemoryArea::bytes() const {
  size_t n = 0;
  for (const auto& [k, v] : entries_) n += k.size() + v.size();
  return n;
}

}  // namespace eng::web
