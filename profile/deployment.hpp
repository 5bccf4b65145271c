#pragma once
// Where this build of the game points and the keys it advertises with: the
// application identifier, the store page and privacy-policy addresses, the
// maker's server and its two endpoints, the advertising ids and keys, the
// consent notice. Read from assets/deployment.json; the environment
// overrides each value:
//   SLOTS_APP_ID             application identifier ("com.example.game")
//   SLOTS_STORE_URL          web store page the identifier is appended to
//   SLOTS_PRIVACY_URL        privacy-policy page
//   SLOTS_SERVER             base address of the maker's server
//   SLOTS_AD_PRIVACY_URL     the advertising vendor's privacy-policy page
//   SLOTS_MEDIATION_KEY      mediation SDK key (48 lower-case hex digits)
//   SLOTS_VIDEO_APP_ID       video ad SDK id (24 lower-case hex digits)
//   SLOTS_PELOR_APP_ID, SLOTS_PELOR_BANNER, SLOTS_PELOR_INTERSTITIAL
//                            the ad network's application and unit ids
//   SLOTS_LEADERBOARD_PUBLIC_CODE, SLOTS_LEADERBOARD_PRIVATE_CODE
//                            the leaderboard's read and write codes
// Keys and ids are secrets: never logged, never shown. A malformed one is
// dropped (reported without its value) and that SDK stays off.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/engine/resources.hpp"

namespace slots {

inline constexpr const char* kDeploymentResource = "deployment.json";
inline constexpr const char* kDefaultServer = "http://127.0.0.1:8787";

// How every ad network request is made up.
struct AdRequestSettings {
  std::vector<std::string> testDevices;
  std::string keyword;
  bool childDirected = false;
  std::map<std::string, std::string> extras;
};

struct DeploymentSettings {
  std::string applicationId;
  std::string storeWebPage = "https://play.google.com/store/apps/details?id=";
  std::string privacyPolicyUrl;
  std::string serverBase = kDefaultServer;
  std::string sourceAdsPath = "/slots/sourceads.php";
  std::string countryCodePath = "/slots/country-code.php";
  std::string adVendorPrivacyUrl;
  std::string consentNotice;
  std::string mediationKey;
  std::string videoAppId;
  std::string pelorAppId, pelorBanner, pelorInterstitial;
  // The online leaderboard's access codes (8 to 128 letters, digits, '-', '_').
  std::string leaderboardPublicCode, leaderboardPrivateCode;
  AdRequestSettings adRequest;

  // The store page of the game: the store app's own address on Android,
  // the web page elsewhere. Empty when the identifier is not usable.
  std::string StorePage(const std::string& platform) const;
  std::string SourceAdsUrl() const { return sourceAdsPath.empty() ? std::string() : serverBase + sourceAdsPath; }
  std::string CountryCodeUrl() const { return countryCodePath.empty() ? std::string() : serverBase + countryCodePath; }
};

// Reads the file (when present) and the environment. A missing file, an
// unreadable one or a bad value is logged and the value keeps its default;
// reading never fails.
DeploymentSettings LoadDeploymentSettings(const eng::Resources& resources, eng::Log& log);

// Addresses the game may hand to the browser: http, https or market links
// without spaces or control characters.
bool IsOpenableAddress(const std::string& url);
// Package-style identifiers only (letters, digits, '_' and '.'), so the
// identifier cannot change the address it is put into.
bool IsApplicationId(const std::string& id);
// Exactly `digits` lower-case hexadecimal digits.
bool IsLowerHex(const std::string& s, size_t digits);
// The ad network's id form: a publisher prefix, 16 decimal digits, the
// separator ('~' for the application, '/' for a unit) and 10 decimal digits.
bool IsAdNetworkId(const std::string& id, char separator);
// `id` has the form of `builtIn`: the same prefix and separator, and digits
// where it has digits.
bool HasFormOf(const std::string& id, const std::string& builtIn);

}  // namespace slots
