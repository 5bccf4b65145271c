/*
 * Builds the deployment settings in layers: the struct's defaults, then the JSON resource, then
 * environment variables, each overriding the one before. The checks run last, so they judge the
 * final value whichever layer it came from. A server address that fails goes back to the default,
 * while a bad path or key is cleared. Problems with the file's JSON end in a log line and loading
 * goes on.
 */
#include "profile/deployment.hpp"

#include <cstdlib>
#include <exception>

#include <nlohmann/json.hpp>

namespace slots {
namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A value from the file: a text, else the default stays and the reason is logged.
void ReadText(const nlohmann::json& doc, const char* key, std::string& out, eng::Log& log, bool secret = false) {
  // A key that is absent keeps the default without a log line; only a value of the wrong type,
  // null included, is reported.
  auto it = doc.find(key);
  if (it == doc.end()) return;
  if (!it->is_string()) {
    log.Warning(std::string(kDeploymentResource) + ": " + key + ": expected a text; keeping " +
                (secret ? std::string("the built-in value") : "\"" + out + "\""));
    return;
  }
  // An empty text in the file does replace the default, unlike an empty environment variable in
  // ReadEnv.
  out = it->get<std::string>();
}

// An unset or empty variable leaves the value alone, so the environment can replace a setting but
// not blank it.
void ReadEnv(const char* name, std::string& out) {
  if (const char* v = std::getenv(name); v && *v) out = v;
}

// Only a wrong type for the whole object is logged; a member or list entry of the wrong type is
// skipped silently and the others still count.
void ReadAdRequest(const nlohmann::json& doc, AdRequestSettings& out, eng::Log& log) {
  auto it = doc.find("adRequest");
  if (it == doc.end()) return;
  const std::string where = std::string(kDeploymentResource) + ": adRequest";
  if (!it->is_object()) {
    log.Warning(where + ": expected an object; sending plain requests");
    return;
  }
  if (auto d = it->find("testDevices"); d != it->end() && d->is_array())
    for (const auto& v : *d)
      if (v.is_string()) out.testDevices.push_back(v.get<std::string>());
  if (auto k = it->find("keyword"); k != it->end() && k->is_string()) out.keyword = k->get<std::string>();
  if (auto c = it->find("childDirected"); c != it->end() && c->is_boolean()) out.childDirected = c->get<bool>();
  if (auto x = it->find("extras"); x != it->end() && x->is_object())
    for (const auto& [k, v] : x->items())
      if (v.is_string()) out.extras[k] = v.get<std::string>();
}

// A malformed secret is dropped; the log names the setting, never the value.
void CheckSecret(std::string& value, bool ok, const char* name, eng::Log& log) {
  // Empty means not configured, so it passes without a warning.
  if (value.empty() || ok) return;
  log.Warning(std::string("deployment: ") + name + " does not have its expected form; that advertising stays off");
  value.clear();
}

}  // namespace

// The scheme must be in lower case. Bytes are compared as unsigned, since a signed char would make
// UTF-8 bytes such as 0xC3 negative and refuse them as control characters.
bool IsOpenableAddress(const std::string& url) {
  if (!(StartsWith(url, "https://") || StartsWith(url, "http://") || StartsWith(url, "market://"))) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool IsApplicationId(const std::string& id) {
  // The empty test must come first, because front() and back() are undefined on an empty string.
  if (id.empty() || id.front() == '.' || id.back() == '.') return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

bool IsLowerHex(const std::string& s, size_t digits) {
  if (s.size() != digits) return false;
  for (char c : s)
    if (!(IsDigit(c) || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The size test comes first and makes the fixed indexes below valid: prefix at 0 to 10, digits at
// 11 to 26, separator at 27, digits at 28 to 37.
bool IsAdNetworkId(const std::string& id, char separator) {
  // prefix (11) + 16 digits + separator + 10 digits = 38
  if (id.size() != 38) return false;
  const size_t p = 11;
  for (size_t i = 0; i < p; ++i) {
    const char c = id[i];
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  }
  for (size_t i = p; i < p + 16; ++i)
    if (!IsDigit(id[i])) return false;
  if (id[p + 16] != separator) return false;
  for (size_t i = p + 17; i < id.size(); ++i)
    if (!IsDigit(id[i])) return false;
  return true;
}

// Takes the separator from builtIn, so an id with '~' does not match a built-in one with '/'. The
// first 11 characters must be equal too; the digits may differ. Both sizes are checked before
// index 27 is read.
bool HasFormOf(const std::string& id, const std::string& builtIn) {
  if (id.size() != builtIn.size() || builtIn.size() != 38) return false;
  const char sep = builtIn[27];
  return IsAdNetworkId(builtIn, sep) && IsAdNetworkId(id, sep) && id.compare(0, 11, builtIn, 0, 11) == 0;
}

// Returns an empty text when the application id is malformed. The id is appended to storeWebPage
// as it stands, so that setting must end exactly where the id belongs.
std::string DeploymentSettings::StorePage(const std::string& platform) const {
  if (!IsApplicationId(applicationId)) return {};
  if (platform == "Android") return "market://details?id=" + applicationId;
  return storeWebPage + applicationId;
}

DeploymentSettings LoadDeploymentSettings(const eng::Resources& resources, eng::Log& log) {
  DeploymentSettings d;
  if (auto text = resources.LoadText(kDeploymentResource)) {
    try {
      // Parsing finishes before the first ReadText, so a syntax error leaves every default in
      // place.
      const nlohmann::json doc = nlohmann::json::parse(*text);
      if (doc.is_object()) {
        ReadText(doc, "applicationId", d.applicationId, log);
        ReadText(doc, "storeWebPage", d.storeWebPage, log);
        ReadText(doc, "privacyPolicyUrl", d.privacyPolicyUrl, log);
        ReadText(doc, "server", d.serverBase, log);
        ReadText(doc, "sourceAdsPath", d.sourceAdsPath, log);
        ReadText(doc, "countryCodePath", d.countryCodePath, log);
        ReadText(doc, "adVendorPrivacyUrl", d.adVendorPrivacyUrl, log);
        ReadText(doc, "consentNotice", d.consentNotice, log);
        // The true flag keeps the current value out of the warning about a wrong type.
        ReadText(doc, "mediationKey", d.mediationKey, log, true);
        ReadText(doc, "videoAppId", d.videoAppId, log, true);
        ReadText(doc, "pelorAppId", d.pelorAppId, log, true);
        ReadText(doc, "pelorBanner", d.pelorBanner, log, true);
        ReadText(doc, "pelorInterstitial", d.pelorInterstitial, log, true);
        ReadText(doc, "leaderboardPublicCode", d.leaderboardPublicCode, log, true);
        ReadText(doc, "leaderboardPrivateCode", d.leaderboardPrivateCode, log, true);
        ReadAdRequest(doc, d.adRequest, log);
      } else {
        log.Warning(std::string(kDeploymentResource) + ": expected an object; using the defaults");
      }
    } catch (const std::exception& err) {
      log.Warning(std::string(kDeploymentResource) + ": not readable JSON (" + err.what() + "); using the defaults");
    }
  }
  // Runs after the file so the environment wins. The two endpoint paths, the consent notice and
  // the ad request have no variable and come from the file or defaults alone.
  ReadEnv("SLOTS_APP_ID", d.applicationId);
  ReadEnv("SLOTS_STORE_URL", d.storeWebPage);
  ReadEnv("SLOTS_PRIVACY_URL", d.privacyPolicyUrl);
  ReadEnv("SLOTS_SERVER", d.serverBase);
  ReadEnv("SLOTS_AD_PRIVACY_URL", d.adVendorPrivacyUrl);
  ReadEnv("SLOTS_MEDIATION_KEY", d.mediationKey);
  ReadEnv("SLOTS_VIDEO_APP_ID", d.videoAppId);
  ReadEnv("SLOTS_PELOR_APP_ID", d.pelorAppId);
  ReadEnv("SLOTS_PELOR_BANNER", d.pelorBanner);
  ReadEnv("SLOTS_PELOR_INTERSTITIAL", d.pelorInterstitial);
  ReadEnv("SLOTS_LEADERBOARD_PUBLIC_CODE", d.leaderboardPublicCode);
  ReadEnv("SLOTS_LEADERBOARD_PRIVATE_CODE", d.leaderboardPrivateCode);
  // IsOpenableAddress also accepts market links, which cannot serve as a server, hence the second
  // test.
  if (!IsOpenableAddress(d.serverBase) || StartsWith(d.serverBase, "market://")) {
    log.Warning("deployment: server \"" + d.serverBase + "\" is not an http address; using " + kDefaultServer);
    d.serverBase = kDefaultServer;
  }
  while (!d.serverBase.empty() && d.serverBase.back() == '/') d.serverBase.pop_back();
  for (std::string* path : {&d.sourceAdsPath, &d.countryCodePath})
    if (path->empty() || path->front() != '/' || path->find_first_of("?# ") != std::string::npos) {
      log.Warning("deployment: endpoint \"" + *path + "\" is not a path; that request is not made");
      path->clear();
    }
  CheckSecret(d.mediationKey, IsLowerHex(d.mediationKey, 48), "mediationKey", log);
  CheckSecret(d.videoAppId, IsLowerHex(d.videoAppId, 24), "videoAppId", log);
  // The separator tells the two kinds of id apart: '~' for the app, '/' for the banner and
  // interstitial, so an id put in the wrong setting is dropped.
  CheckSecret(d.pelorAppId, IsAdNetworkId(d.pelorAppId, '~'), "pelorAppId", log);
  CheckSecret(d.pelorBanner, IsAdNetworkId(d.pelorBanner, '/'), "pelorBanner", log);
  CheckSecret(d.pelorInterstitial, IsAdNetworkId(d.pelorInterstitial, '/'), "pelorInterstitial", log);
  // Accepts 8 to 128 letters, digits, hyphens or underscores; a code of 7 characters is cleared.
  auto isCode = [](const std::string& c) {
    return c.size() >= 8 && c.size() <= 128 && c.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") == std::string::npos;
  };
  CheckSecret(d.leaderboardPublicCode, isCode(d.leaderboardPublicCode), "leaderboardPublicCode", log);
  CheckSecret(d.leaderboardPrivateCode, isCode(d.leaderboardPrivateCode), "leaderboardPrivateCode", log);
  return d;
}

}  // namespace slots
