#pragma once
// A flat text-to-text store in the shape of the browser's localStorage: each
// Set is kept whole or not at all, and a Set can fail when the area is full.
// The browser's own area is LocalStorageArea (platform/backend/web); tests
// use MemoryArea, which can be given a size limit and made to fail.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::web {

class KeyValueArea {
 public:
  virtual ~KeyValueArea() = default;
  virtual std::optional<std::string> Get(std::string_view key) const = 0;
  // False when the area did not take it (full); the old value then stays.
  virtual bool Set(std::string_view key, std::string_view value) = 0;
  virtual void Remove(std::string_view key) = 0;
  // Every key that starts with `prefix`, in no particular order.
  virtual std::vector<std::string> Keys(std::string_view prefix) const = 0;
};

class MemoryArea final : public KeyValueArea {
 public:
  std::optional<std::string> Get(std::string_view key) const override;
  bool Set(std::string_view key, std::string_view value) override;
  void Remove(std::string_view key) override;
  std::vector<std::string> Keys(std::string_view prefix) const override;

  // Tests: at most this many bytes of keys and values (0: no bound), as a
  // browser's quota.
  void SetLimit(size_t bytes) { limit_ = bytes; }
  // Tests: the next `n` Sets succeed, every later one fails (-1: no failing),
  // as a tab closed part-way through a run of writes would leave it.
  void FailAfter(long n) { failAfter_ = n; }
  size_t bytes() const;
  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }
  std::map<std::string, std::string, std::less<>>& entries() { return entries_; }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
  size_t limit_ = 0;
  long failAfter_ = -1;
};

}  // namespace eng::web
