/*
 * Turns the server's JSON settings into a ServerConfig and writes a bundle's settings out as a '|'
 * separated reply. LoadServerConfig reads the whole file and hands the text to ParseServerConfig,
 * which checks values section by section. The first bad value throws through Fail, so the caller
 * gets a complete configuration or none. Absent optional keys keep the defaults of the structs,
 * and unknown keys are ignored. The networks must be read before mediationOrder, which refers to
 * them by name.
 */
#include "server/server_config.hpp"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace slots::server {
namespace {

using nlohmann::json;

// Never returning is what lets callers use a value straight after its check. A message reads like
// "server.json: workerThreads: expected a whole number from 1 to 1024".
[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& what) {
  throw std::runtime_error(file + ": " + where + ": " + what);
}

std::string Text(const json& v, const std::string& file, const std::string& where) {
  if (!v.is_string()) Fail(file, where, "expected a text");
  return v.get<std::string>();
}

// The loop takes unsigned bytes: as signed chars, the bytes of UTF-8 letters would be negative and
// count as control characters.
bool IsPipeFree(const std::string& s) {
  for (unsigned char c : s)
    if (c == '|' || c < 0x20 || c == 0x7f) return false;
  return true;
}

// For values that end up in a '|' separated reply, where a stray '|' would shift the fields after
// it. The creatives' headline is held to the same rule.
std::string Field(const json& v, const std::string& file, const std::string& where) {
  std::string s = Text(v, file, where);
  if (s.empty() || !IsPipeFree(s)) Fail(file, where, "expected a non-empty text without '|' or control characters");
  return s;
}

// Upper case ASCII only: "DE" passes, "de" does not. Whether the code is assigned to a country is
// not checked.
bool IsCountry(const std::string& s) { return s.size() == 2 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'A' && s[1] <= 'Z'; }

bool IsColor(const std::string& s) {
  if (s.size() != 7 || s[0] != '#') return false;
  for (size_t i = 1; i < 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

}  // namespace

bool IsBundleId(const std::string& id) {
  if (id.empty() || id.size() > 200 || id.front() == '.' || id.back() == '.') return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
      return false;
  return true;
}

// Also the rule for network names. Unlike IsBundleId it allows '-' but no dot.
bool IsCreativeId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

ServerConfig ParseServerConfig(const std::string& text, const std::string& file) {
  json doc;
  try {
    // The parser's exception is caught so that a syntax error is reported with the file name, like
    // the other errors.
    doc = json::parse(text);
  } catch (const std::exception& e) {
    Fail(file, "top", std::string("not readable JSON (") + e.what() + ")");
  }
  if (!doc.is_object()) Fail(file, "top", "expected an object");
  ServerConfig c;
  if (auto it = doc.find("bundles"); it != doc.end()) {
    if (!it->is_object()) Fail(file, "bundles", "expected an object");
    for (const auto& [id, b] : it->items()) {
      const std::string where = "bundles." + id;
      if (!IsBundleId(id)) Fail(file, where, "not a package identifier");
      if (!b.is_object()) Fail(file, where, "expected an object");
      BundleConfig bc;
      if (auto s = b.find("sources"); s != b.end()) {
        // The list has four entries or is left out; without it sources stays empty and
        // SourceAdsReply sends zeros.
        if (!s->is_array() || s->size() != 4) Fail(file, where + ".sources", "expected 4 whole numbers");
        for (const auto& n : *s) {
          // A number written as 1.0 is parsed as floating point and refused here.
          if (!n.is_number_integer()) Fail(file, where + ".sources", "expected 4 whole numbers");
          bc.sources.push_back(n.get<int>());
        }
      }
      if (auto s = b.find("networksOff"); s != b.end()) {
        if (!s->is_array()) Fail(file, where + ".networksOff", "expected a list of names");
        for (const auto& n : *s) bc.networksOff.push_back(Field(n, file, where + ".networksOff"));
      }
      // bundle = b gives the lambda an ordinary variable, since before C++20 a structured binding
      // cannot be captured. An absent key leaves the optional unset, while an empty text is an
      // error in Field.
      auto opt = [&, &bundle = b](const char* key, std::optional<std::string>& out) {
        if (auto s = bundle.find(key); s != bundle.end()) out = Field(*s, file, where + "." + key);
      };
      opt("keyFromServer", bc.keyFromServer);
      opt("pelorAppId", bc.pelorAppId);
      opt("pelorBanner", bc.pelorBanner);
      opt("pelorInterstitial", bc.pelorInterstitial);
      // Keys of a parsed object are unique, so emplace always inserts.
      c.bundles.emplace(id, std::move(bc));
    }
  }
  if (auto it = doc.find("consentCountries"); it != doc.end()) {
    if (!it->is_array()) Fail(file, "consentCountries", "expected a list of country codes");
    for (const auto& v : *it) {
      std::string cc = Text(v, file, "consentCountries");
      if (!IsCountry(cc)) Fail(file, "consentCountries", "\"" + cc + "\" is not a two-letter country code");
      c.consentCountries.push_back(cc);
    }
  }
  if (auto it = doc.find("defaultCountry"); it != doc.end()) {
    c.defaultCountry = Text(*it, file, "defaultCountry");
    if (!IsCountry(c.defaultCountry)) Fail(file, "defaultCountry", "expected a two-letter country code");
  }
  // Only the type is checked here; a path to a file that does not exist passes.
  if (auto it = doc.find("geoipDatabase"); it != doc.end()) c.geoipDatabase = Text(*it, file, "geoipDatabase");
  if (auto it = doc.find("geoipV6Database"); it != doc.end()) c.geoipV6Database = Text(*it, file, "geoipV6Database");
  if (auto it = doc.find("networks"); it != doc.end()) {
    if (!it->is_object()) Fail(file, "networks", "expected an object");
    for (const auto& [name, n] : it->items()) {
      const std::string where = "networks." + name;
      if (!IsCreativeId(name)) Fail(file, where, "names are letters, digits, '-' and '_'");
      if (!n.is_object()) Fail(file, where, "expected an object");
      HouseNetwork hn;
      if (auto f = n.find("fillRate"); f != n.end()) {
        // is_number comes first because get<double> throws its own exception on a text. Both ends
        // count: 0 and 1 are accepted, written as whole numbers or not.
        if (!f->is_number() || f->get<double>() < 0 || f->get<double>() > 1) Fail(file, where + ".fillRate", "expected 0 to 1");
        hn.fillRate = f->get<double>();
      }
      if (auto f = n.find("latencyMs"); f != n.end()) {
        // The range is tested on a long long, before narrowing to int: 4294967297 is refused here,
        // while as a 32-bit int it would typically turn into 1 and pass.
        if (!f->is_number_integer() || f->get<long long>() < 0 || f->get<long long>() > 60000)
          Fail(file, where + ".latencyMs", "expected 0 to 60000");
        hn.latencyMs = f->get<int>();
      }
      c.networks.emplace(name, hn);
    }
  }
  if (auto it = doc.find("mediationOrder"); it != doc.end()) {
    if (!it->is_array()) Fail(file, "mediationOrder", "expected a list of network names");
    for (const auto& v : *it) {
      std::string n = Text(v, file, "mediationOrder");
      // Looks in the networks filled just above, so this block has to stay after that one. Without
      // a networks section, a non-empty order is always refused. Repeated names are kept.
      if (!c.networks.count(n)) Fail(file, "mediationOrder", "\"" + n + "\" is not one of the networks");
      c.mediationOrder.push_back(n);
    }
  }
  if (auto it = doc.find("creatives"); it != doc.end()) {
    if (!it->is_array()) Fail(file, "creatives", "expected a list");
    for (const auto& v : *it) {
      if (!v.is_object()) Fail(file, "creatives", "expected objects");
      Creative cr;
      // v is const, and operator[] on a const object with a missing key is undefined, so both keys
      // must be known to exist before they are read below.
      if (!v.contains("id") || !v.contains("file")) Fail(file, "creatives", "each needs an id and a file");
      cr.id = Text(v["id"], file, "creatives.id");
      if (!IsCreativeId(cr.id)) Fail(file, "creatives." + cr.id, "ids are letters, digits, '-' and '_'");
      cr.file = Text(v["file"], file, "creatives." + cr.id + ".file");
      // Refuses "/x.svg" and "../x.svg". The search finds two dots wherever they stand, so a name
      // like "a..b.svg" is refused too.
      if (cr.file.empty() || cr.file.front() == '/' || cr.file.find("..") != std::string::npos)
        Fail(file, "creatives." + cr.id + ".file", "expected a path inside the data folder");
      // The headline may be left out, which leaves it empty, but one that is given must not be
      // empty.
      if (v.contains("headline")) cr.headline = Field(v["headline"], file, "creatives." + cr.id + ".headline");
      // The default passes through the same IsColor check as a given colour.
      cr.color = v.contains("color") ? Text(v["color"], file, "creatives." + cr.id + ".color") : "#3A1C71";
      if (!IsColor(cr.color)) Fail(file, "creatives." + cr.id + ".color", "expected #RRGGBB");
      c.creatives.push_back(std::move(cr));
    }
  }
  if (auto it = doc.find("leaderboard"); it != doc.end()) {
    if (!it->is_object()) Fail(file, "leaderboard", "expected an object");
    LeaderboardConfig& lb = c.leaderboard;
    // Once there is a leaderboard section both codes are required; without the section the
    // struct's defaults stand and these checks do not run.
    for (const char* key : {"publicCode", "privateCode"}) {
      auto v = it->find(key);
      if (v == it->end()) Fail(file, std::string("leaderboard.") + key, "missing");
      // The code itself never goes into a message.
      if (!v->is_string() || !IsAccessCode(v->get<std::string>()))
        Fail(file, std::string("leaderboard.") + key, "expected 8 to 128 letters, digits, '-' or '_'");
      (std::string(key) == "publicCode" ? lb.publicCode : lb.privateCode) = v->get<std::string>();
    }
    // Compared after the loop, when both codes have been read.
    if (lb.publicCode == lb.privateCode) Fail(file, "leaderboard", "publicCode and privateCode must differ");
    // An absent key returns early and leaves the default in out.
    auto number = [&](const char* key, double& out) {
      auto v = it->find(key);
      if (v == it->end()) return;
      if (!v->is_number() || v->get<double>() < 1 || v->get<double>() > 1e7)
        Fail(file, std::string("leaderboard.") + key, "expected a number from 1 to 10000000");
      out = v->get<double>();
    };
    number("requestsPerSecond", lb.requestsPerSecond);
    number("burst", lb.burst);
  }
  if (auto it = doc.find("workerThreads"); it != doc.end()) {
    if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 1024)
      Fail(file, "workerThreads", "expected a whole number from 1 to 1024");
    c.workerThreads = it->get<int>();
  }
  if (auto it = doc.find("rateLimit"); it != doc.end()) {
    if (!it->is_object()) Fail(file, "rateLimit", "expected an object");
    RateLimitConfig& rl = c.rateLimit;
    // std::pair deduces const char* for both keys, so the two entries have one type and can share
    // a braced list. Here out points into c.rateLimit, so writing through it sets the
    // configuration.
    for (auto [key, out] : {std::pair{"requestsPerSecond", &rl.requestsPerSecond}, std::pair{"burst", &rl.burst}}) {
      auto v = it->find(key);
      if (v == it->end()) continue;
      // The lower limit of 1 matters to RateLimiter::Take: a bucket is capped at burst and a
      // request costs a whole token, so a burst of 0.5 would never admit anyone. It also keeps the
      // rate Take divides by away from zero.
      if (!v->is_number() || v->get<double>() < 1 || v->get<double>() > 1e7)
        Fail(file, std::string("rateLimit.") + key, "expected a number from 1 to 10000000");
      *out = v->get<double>();
    }
    if (auto v = it->find("trustedProxies"); v != it->end()) {
      if (!v->is_array()) Fail(file, "rateLimit.trustedProxies", "expected a list of IP addresses");
      for (const auto& a : *v) {
        const std::string address = Text(a, file, "rateLimit.trustedProxies");
        // ClientAddress compares proxies as plain text, so an address must be spelled as the peer
        // address is: "::1" and "0:0:0:0:0:0:0:1" both pass here but do not match each other.
        if (!IsIpAddress(address))
          Fail(file, "rateLimit.trustedProxies", "\"" + address + "\" is not an IPv4 or IPv6 address");
        rl.trustedProxies.push_back(address);
      }
    }
  }
  return c;
}

ServerConfig LoadServerConfig(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::ostringstream ss;
  // An empty file gives an empty text, which the parser then refuses as unreadable JSON.
  ss << in.rdbuf();
  return ParseServerConfig(ss.str(), path);
}

// With sources 1, 0, 2, 0, networksOff a and b, and pelorAppId x, the reply is
// "ad|1|0|2|0|net|2|a|b|pelorAppId|x". Nothing is escaped here; the fields stay apart because
// Field refused '|' when the file was read.
std::string SourceAdsReply(const ServerConfig& config, const std::string& bundle) {
  auto it = config.bundles.find(bundle);
  if (it == config.bundles.end()) return "none";
  const BundleConfig& b = it->second;
  std::string out = "ad";
  // Four numbers are written whatever the list holds, so a bundle without sources begins
  // "ad|0|0|0|0" and the later fields keep their places.
  for (size_t i = 0; i < 4; ++i) {
    out += '|';
    out += i < b.sources.size() ? std::to_string(b.sources[i]) : std::string("0");
  }
  if (!b.networksOff.empty()) {
    // The count goes ahead of the names so that a reader can tell where the list ends and the
    // key/value pairs begin.
    out += "|net|" + std::to_string(b.networksOff.size());
    for (const auto& n : b.networksOff) out += "|" + n;
  }
  // An unset value leaves out its key as well, so readers must go by the key and not by position.
  auto pair = [&](const char* key, const std::optional<std::string>& v) {
    if (v) out += std::string("|") + key + "|" + *v;
  };
  pair("keyFromServer", b.keyFromServer);
  pair("pelorAppId", b.pelorAppId);
  pair("pelorBanner", b.pelorBanner);
  pair("pelorInterstitial", b.pelorInterstitial);
  return out;
}

}  // namespace slots::server
