/*
 * Builds the game's addresses in layers: built-in defaults first, then string values from the JSON
 * resource, then environment variables, so the last one set wins. A file that cannot be parsed or
 * a value of the wrong type costs only a warning. The server address is checked once, after both
 * sources are in; the store and privacy addresses are left for the caller to check before opening,
 * as the panel buttons do with IsOpenableAddress.
 */
#include "slot_features/deployment.hpp"

#include <cstdlib>
#include <exception>

#include <nlohmann/json.hpp>

namespace slots {
namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A value from the file: a text, else the default stays and the reason is logged.
void ReadText(const nlohmann::json& doc, const char* key, std::string& out, eng::Log& log) {
  auto it = doc.find(key);
  if (it == doc.end()) return;
  if (!it->is_string()) {
    log.Warning(std::string(kDeploymentResource) + ": " + key + ": expected a text; keeping \"" + out + "\"");
    return;
  }
  out = it->get<std::string>();
}

void ReadEnv(const char* name, std::string& out) {
  // A variable set to an empty text counts as unset, so it cannot blank a value from the file.
  if (const char* v = std::getenv(name); v && *v) out = v;
}

}  // namespace

bool IsOpenableAddress(const std::string& url) {
  if (!(StartsWith(url, "https://") || StartsWith(url, "http://") || StartsWith(url, "market://"))) return false;
  // Read as unsigned, bytes from 0x80 up stay above 0x20; as negative signed chars they would be
  // refused with the control characters.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool IsApplicationId(const std::string& id) {
  if (id.empty() || id.front() == '.' || id.back() == '.') return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string DeploymentSettings::StorePage(const std::string& platform) const {
  // The empty text fails IsOpenableAddress, so a caller that checks it opens nothing.
  if (!IsApplicationId(applicationId)) return {};
  if (platform == "Android") return "market://details?id=" + applicationId;
  return storeWebPage + applicationId;
}

DeploymentSettings LoadDeploymentSettings(const eng::Resources& resources, eng::Log& log) {
  DeploymentSettings d;
  if (auto text = resources.LoadText(kDeploymentResource)) {
    try {
      // Parsing finishes before a field is written, so a syntax error leaves the defaults whole.
      const nlohmann::json doc = nlohmann::json::parse(*text);
      if (doc.is_object()) {
        ReadText(doc, "applicationId", d.applicationId, log);
        ReadText(doc, "storeWebPage", d.storeWebPage, log);
        ReadText(doc, "privacyPolicyUrl", d.privacyPolicyUrl, log);
        ReadText(doc, "server", d.serverBase, log);
      } else {
        log.Warning(std::string(kDeploymentResource) + ": expected an object; using the defaults");
      }
    } catch (const std::exception& err) {
      log.Warning(std::string(kDeploymentResource) + ": not readable JSON (" + err.what() + "); using the defaults");
    }
  }
  ReadEnv("SLOTS_APP_ID", d.applicationId);
  ReadEnv("SLOTS_STORE_URL", d.storeWebPage);
  ReadEnv("SLOTS_PRIVACY_URL", d.privacyPolicyUrl);
  ReadEnv("SLOTS_SERVER", d.serverBase);
  if (!IsOpenableAddress(d.serverBase)) {
    log.Warning("deployment: server \"" + d.serverBase + "\" is not an http address; using " + kDefaultServer);
    d.serverBase = kDefaultServer;
  }
  return d;
}

}  // namespace slots
