#pragma once
// Request budgets per client: a token bucket for each client address, filled
// at `perSecond` up to `burst`. A client that has spent its budget is refused
// with the whole seconds it should wait (the reply's Retry-After); the buckets
// of other clients are untouched, so one client flooding holds up nobody else.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace slots::server {

struct RateLimitConfig {
  double requestsPerSecond = 50;  // per client, sustained
  double burst = 100;             // per client, at once
  // Addresses of proxies in front of the server. Only a request that comes
  // from one of them is counted against the address its X-Forwarded-For
  // names; without any, the header is ignored (any client can write it).
  std::vector<std::string> trustedProxies;
};

struct Admission {
  bool allowed = true;
  int retryAfterSeconds = 0;  // when refused: 1 or more
};

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(double perSecond, double burst);

  Admission Take(const std::string& client);
  // Tests move the clock.
  void SetClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }
  size_t clients() const;

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point at;
  };
  void ForgetFullBuckets(Clock::time_point now);

  double perSecond_, burst_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastSweep_{};
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
};

// The address a request is counted against: the peer's own, unless the peer
// is a trusted proxy; then the nearest address in X-Forwarded-For (read from
// the right) that is not a trusted proxy itself. The walk stops at a hop that
// is not an address, on the last good one (the peer when there is none).
std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// An IPv4 or IPv6 address in text form (as inet_pton reads it).
bool IsIpAddress(const std::string& text);

}  // namespace slots::server
