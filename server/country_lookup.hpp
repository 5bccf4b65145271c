#pragma once
// Which country an address is in, from the GeoIP country databases on disk.
#include <memory>
#include <mutex>
#include <string>

namespace slots::server {

// Loopback, private, link-local and unique-local addresses (IPv4 and IPv6,
// IPv4-mapped included).
bool IsLocalAddress(const std::string& address);

class CountryLookup {
 public:
  // Missing databases are not an error: every lookup then finds nothing.
  CountryLookup(const std::string& v4Database, const std::string& v6Database);
  ~CountryLookup();
  CountryLookup(const CountryLookup&) = delete;
  CountryLookup& operator=(const CountryLookup&) = delete;

  bool available() const { return v4_ != nullptr; }
  // Two upper-case letters, or empty when the address is not known.
  std::string CountryOf(const std::string& address) const;

 private:
  void* v4_ = nullptr;
  void* v6_ = nullptr;
  mutable std::mutex mutex_;
};

}  // namespace slots::server
