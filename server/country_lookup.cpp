/*
 * Tells local addresses from public ones and maps an address to a country code through two GeoIP
 * databases, one for each IP family. Both paths let inet_pton decide the family, so a host name or
 * malformed text is neither local nor in a known country.
 */
#include "server/country_lookup.hpp"

#include <GeoIP.h>
#include <arpa/inet.h>

#include <cstring>

namespace slots::server {

bool IsLocalAddress(const std::string& address) {
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
    const uint32_t a = ntohl(v4.s_addr);
    return (a >> 24) == 127 || (a >> 24) == 10 || (a >> 20) == 0xAC1 || (a >> 16) == 0xC0A8 || (a >> 16) == 0xA9FE ||
           a == 0;
  }
  if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
    const unsigned char* b = v6.s6_addr;
    static const unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(b, kLoopback, 16) == 0) return true;
    if (std::memcmp(b, kMapped, 12) == 0) {
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, b + 12, text, sizeof text);
      // Recurses once at most, since the text is now dotted IPv4.
      return IsLocalAddress(text);
    }
    return (b[0] & 0xfe) == 0xfc || (b[0] == 0xfe && (b[1] & 0xc0) == 0x80);
  }
  return false;
}

CountryLookup::CountryLookup(const std::string& v4Database, const std::string& v6Database) {
  v4_ = GeoIP_open(v4Database.c_str(), GEOIP_MEMORY_CACHE | GEOIP_SILENCE);
  v6_ = GeoIP_open(v6Database.c_str(), GEOIP_MEMORY_CACHE | GEOIP_SILENCE);
}

CountryLookup::~CountryLookup() {
  if (v4_) GeoIP_delete(static_cast<GeoIP*>(v4_));
  if (v6_) GeoIP_delete(static_cast<GeoIP*>(v6_));
}

std::string CountryLookup::CountryOf(const std::string& address) const {
  // One lock covers both handles, so concurrent lookups take turns.
  std::lock_guard lock(mutex_);
  const char* cc = nullptr;
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
    if (v4_) cc = GeoIP_country_code_by_addr(static_cast<GeoIP*>(v4_), address.c_str());
  } else if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
    if (v6_) cc = GeoIP_country_code_by_addr_v6(static_cast<GeoIP*>(v6_), address.c_str());
  }
  // GeoIP can answer "--" or codes such as "A1"; these become empty too.
  if (!cc || std::strlen(cc) != 2 || cc[0] < 'A' || cc[0] > 'Z' || cc[1] < 'A' || cc[1] > 'Z') return {};
  return cc;
}

}  // namespace slots::server
