#pragma once
// The online leaderboard of slots-server, as a small REST API (JSON):
//   GET  /slots/leaderboard/top?count=N      the best N entries (1..100, default 10)
//   GET  /slots/leaderboard/player?name=NAME one player's entry with its rank
//                                            ({"entry": null} for an unknown name)
//   POST /slots/leaderboard/scores           {"name": ..., "score": ..., "player": ...}:
//                                            adds a name or raises its score
// Reads need the public code, writes the private code, both in the
// X-Leaderboard-Code header (never in the address; never logged). "player"
// is the adding game's own token: a name belongs to the first token that adds
// it, so another player's add under that name gets 409. Every address has
// its own request budget (429 when spent).
#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include "server/leaderboard_store.hpp"
#include "server/rate_limit.hpp"

namespace slots::server {

inline constexpr const char* kLeaderboardCodeHeader = "X-Leaderboard-Code";
inline constexpr size_t kMaxLeaderboardBody = 1024;

struct LeaderboardConfig {
  std::string publicCode, privateCode;  // empty: the leaderboard is off
  double requestsPerSecond = 20;        // per client address, sustained
  double burst = 40;                    // per client address, at once
  bool enabled() const { return !publicCode.empty() && !privateCode.empty(); }
};

struct ServiceReply {
  int status = 200;
  std::string body;           // JSON
  int retryAfterSeconds = 0;  // with 429: sent as Retry-After
};

class LeaderboardService {
 public:
  using Clock = std::chrono::steady_clock;
  LeaderboardService(LeaderboardConfig config, std::unique_ptr<LeaderboardStore> store);

  // `hasCount` / `hasName`: whether the query carried the parameter.
  ServiceReply Top(const std::string& address, const std::string& code, bool hasCount, const std::string& count);
  ServiceReply Player(const std::string& address, const std::string& code, bool hasName, const std::string& name);
  ServiceReply Add(const std::string& address, const std::string& code, const std::string& body);

  LeaderboardStore* store() const { return store_.get(); }
  // Tests move the clock of the request budget.
  void SetClock(std::function<Clock::time_point()> now) { budget_.SetClock(std::move(now)); }

 private:
  enum class Access { Read, Write };
  // Nothing (go on) or the refusal to send.
  std::optional<ServiceReply> Admit(const std::string& address, const std::string& code, Access access);

  LeaderboardConfig config_;
  std::unique_ptr<LeaderboardStore> store_;
  // The board's own budget, on top of the server's: guessing codes stays slow.
  RateLimiter budget_;
};

// A player token: 16 to 64 letters, digits, '-' or '_'.
bool IsPlayerToken(const std::string& token);
// An access code: 8 to 128 letters, digits, '-' or '_'.
bool IsAccessCode(const std::string& code);

}  // namespace slots::server
