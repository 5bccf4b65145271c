#pragma once
// Where this build of the game points: its application identifier, the store
// page and privacy-policy addresses, and the maker's server. Read from
// assets/deployment.json; the environment overrides each value:
//   SLOTS_APP_ID       application identifier ("com.example.game")
//   SLOTS_STORE_URL    web store page the identifier is appended to
//   SLOTS_PRIVACY_URL  privacy-policy page
//   SLOTS_SERVER       base address of the maker's server
#include <string>

#include "platform/engine/log.hpp"
#include "platform/engine/resources.hpp"

namespace slots {

inline constexpr const char* kDeploymentResource = "deployment.json";
inline constexpr const char* kDefaultServer = "http://127.0.0.1:8080";

struct DeploymentSettings {
  std::string applicationId;
  std::string storeWebPage = "https://play.google.com/store/apps/details?id=";
  std::string privacyPolicyUrl;
  std::string serverBase = kDefaultServer;

  // The store page of the game: the store app's own address on Android,
  // the web page elsewhere. Empty when the identifier is not usable.
  std::string StorePage(const std::string& platform) const;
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

}  // namespace slots
