#pragma once
// slots-server: the game's own back end.
//   GET /slots/sourceads.php?bundle=ID   ad-source configuration for a build
//   GET /slots/country-code.php          "CC|1" when the caller's country needs
//                                        explicit consent, else "CC|0"
//   GET /slots/house/ad?sdk=S&kind=K     a house advertisement (or none) for one
//                                        of the game's three ad SDKs
//   GET /slots/house/creative/ID.svg     a creative's picture
//   /slots/leaderboard/...               the online leaderboard (leaderboard_service.hpp)
//   GET /...                             the browser build's page, with --web (web_files.hpp)
// One access-log line per request: address, method, path (never the query),
// status, bytes and time. Every request first spends one token of its
// client's budget (rate_limit.hpp); a client out of tokens gets 429 with
// Retry-After, whatever it asked for.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/plain_http.hpp"
#include "server/server_config.hpp"

namespace slots::server {

class RateLimiter;

class SlotsServer {
 public:
  using LogSink = std::function<void(std::string_view line)>;
  // Without a board store the leaderboard routes answer 503.
  SlotsServer(ServerConfig config, std::string dataDir, LogSink log, std::unique_ptr<LeaderboardStore> board = nullptr);
  ~SlotsServer();
  SlotsServer(const SlotsServer&) = delete;
  SlotsServer& operator=(const SlotsServer&) = delete;

  // Binds (port 0: any free one) and serves on a thread of its own.
  // False, with the reason in error(), when the address cannot be bound.
  bool Start(const std::string& host, int port);
  // Serves on this thread until Stop() from another one.
  bool Run(const std::string& host, int port);
  void Stop();
  int port() const;
  const std::string& error() const { return error_; }

  // What the country endpoint answers for a caller's address.
  std::string CountryReply(const std::string& address) const;
  LeaderboardService& leaderboard();
  RateLimiter& limiter();

  // Answers one request (path decoded, query in params; ReadTarget reads
  // both from a request target): the client's budget, the routes, the
  // preflight, the browser page and the cross-origin headers. Every
  // connection is served by it; tests and the request fuzzer call it with
  // no socket. Safe to call from several threads at once.
  PlainReply Handle(const PlainRequest& req);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

// "HOST:PORT" (IPv4 host or name, port 0..65535); false when malformed.
bool ParseListen(const std::string& text, std::string& host, int& port);

}  // namespace slots::server
