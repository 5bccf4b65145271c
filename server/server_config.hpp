#pragma once
// The back end's configuration: what each game build is told about its ad
// sources, which countries must be asked for consent, and the house
// advertising it serves (networks with their fill rate and latency, and the
// creatives). Read from one JSON file; every error names the file and the
// field.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/leaderboard_service.hpp"
#include "server/rate_limit.hpp"
#include "server/web_files.hpp"

namespace slots::server {

struct BundleConfig {
  std::vector<int> sources;               // banner, interstitial, video, second video
  std::vector<std::string> networksOff;   // names the mediation SDK switches off
  // Sent as key/value pairs when present.
  std::optional<std::string> keyFromServer, pelorAppId, pelorBanner, pelorInterstitial;
};

struct HouseNetwork {
  double fillRate = 1;  // 0..1: share of requests that get an ad
  int latencyMs = 0;    // the reply waits this long
};

struct Creative {
  std::string id;        // letters, digits, '-' and '_'
  std::string file;      // SVG file, relative to the data folder
  std::string headline;  // one line the game shows with it
  std::string color;     // "#RRGGBB" background
};

struct ServerConfig {
  std::map<std::string, BundleConfig> bundles;
  std::vector<std::string> consentCountries;  // ISO 3166 alpha-2 codes
  std::string defaultCountry = "DE";          // loopback and private addresses
  std::string geoipDatabase = "/usr/share/GeoIP/GeoIP.dat";
  std::string geoipV6Database = "/usr/share/GeoIP/GeoIPv6.dat";
  std::map<std::string, HouseNetwork> networks;
  // The networks the house mediation SDK tries, in order, for each request.
  std::vector<std::string> mediationOrder;
  std::vector<Creative> creatives;
  // The online leaderboard: its two access codes and the per-address budget.
  LeaderboardConfig leaderboard;
  // Every client's request budget over all routes, and the proxies whose
  // X-Forwarded-For is believed.
  RateLimitConfig rateLimit;
  // Threads answering requests, each holding one connection at a time.
  int workerThreads = 64;
  // The browser build's page and the origins whose pages may call the API
  // (set from the command line, not the file).
  WebFolder web;
};

// Throws std::runtime_error with a one-line reason.
ServerConfig ParseServerConfig(const std::string& text, const std::string& fileName);
ServerConfig LoadServerConfig(const std::string& path);

// The ad-source reply for one bundle; a reply that changes nothing for an
// unknown one.
std::string SourceAdsReply(const ServerConfig& config, const std::string& bundle);

bool IsBundleId(const std::string& id);
bool IsCreativeId(const std::string& id);

}  // namespace slots::server
