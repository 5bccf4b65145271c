// libFuzzer target over slots-server's request handling, without a socket:
// each input is one request as the listening side hands it over. The first
// byte picks the peer (a client, a trusted proxy, a far address, IPv6); the
// rest reads like the request on the wire:
//   METHOD TARGET            e.g. "GET /slots/leaderboard/top?count=5"
//   Name: value              headers, up to an empty line
//   body                     everything after it
// The path is decoded and the query split by ReadTarget, as the listening
// side does (a target it refuses is dropped). Every input must end in a
// reply with a sound status (a 429 with its Retry-After, a content type on
// all but a 204); any crash, hang, exception or sanitizer report is a fault.
//
//   scripts/fuzz SECONDS 1 server_fuzz
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "server/leaderboard_store.hpp"
#include "server/server_config.hpp"
#include "server/slots_server.hpp"

namespace {

// The fuzzer's own back end: every route on, ad latency 0, budgets the
// fuzzer cannot spend (the budget is still taken on every request).
constexpr const char* kConfig = R"({
  "bundles": {"com.dravolk.slots": {"sources": [1, 2, 3, 2], "networksOff": ["harbor"], "keyFromServer": "no"}},
  "consentCountries": ["DE", "FR", "GB"],
  "networks": {"pelor": {"fillRate": 1}, "lumina": {"fillRate": 0.5}, "harbor": {"fillRate": 1},
               "video": {"fillRate": 0.5}},
  "mediationOrder": ["lumina", "harbor"],
  "creatives": [{"id": "one", "file": "one.svg", "headline": "Play One", "color": "#102030"}],
  "leaderboard": {"publicCode": "fuzz-read-code", "privateCode": "fuzz-write-code",
                  "requestsPerSecond": 10000000, "burst": 10000000},
  "rateLimit": {"requestsPerSecond": 10000000, "burst": 10000000, "trustedProxies": ["10.0.0.1", "::1"]}
})";

constexpr const char* kPeers[] = {"127.0.0.1", "10.0.0.1", "203.0.113.9", "::1"};

struct Backend {
  std::filesystem::path dir;
  std::unique_ptr<slots::server::SlotsServer> server;

  Backend() {
    dir = std::filesystem::temp_directory_path() / ("slots-server-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    if (FILE* f = std::fopen((dir / "one.svg").c_str(), "w")) {
      std::fputs("<svg xmlns=\"http://www.w3.org/2000/svg\"/>", f);
      std::fclose(f);
    }
    // The browser page too, so its paths and the cross-origin headers are fuzzed.
    std::filesystem::create_directories(dir / "web" / "docs");
    for (const char* page : {"index.html", "docs/index.html"}) {
      if (FILE* f = std::fopen((dir / "web" / page).c_str(), "w")) {
        std::fputs("<!doctype html>", f);
        std::fclose(f);
      }
    }
    slots::server::ServerConfig config = slots::server::ParseServerConfig(kConfig, "fuzz.json");
    config.web.root = dir / "web";
    config.web.origins = {"https://play.example.com"};
    server = std::make_unique<slots::server::SlotsServer>(std::move(config), dir.string(), nullptr,
                                                          slots::server::OpenSqliteBoard((dir / "board.db").string()));
  }
  ~Backend() {
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

std::string_view NextLine(std::string_view& rest) {
  const size_t nl = rest.find('\n');
  std::string_view line = rest.substr(0, nl);
  rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Backend backend;
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  slots::server::PlainRequest req;
  req.peer = kPeers[data[0] % std::size(kPeers)];
  const std::string_view start = NextLine(rest);
  const size_t space = start.find(' ');
  req.method = std::string(start.substr(0, space));
  if (!slots::server::ReadTarget(space == std::string_view::npos ? std::string_view{} : start.substr(space + 1), req))
    return 0;
  while (!rest.empty()) {
    const std::string_view line = NextLine(rest);
    if (line.empty()) break;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    req.headers.emplace(std::string(line.substr(0, colon)), std::string(value));
  }
  req.body = std::string(rest);

  const slots::server::PlainReply reply = backend.server->Handle(req);
  if (reply.status < 200 || reply.status > 599) std::abort();
  if (reply.status == 429 && reply.Header("Retry-After").empty()) std::abort();
  if (reply.status != 204 && reply.contentType.empty()) std::abort();
  return 0;
}
