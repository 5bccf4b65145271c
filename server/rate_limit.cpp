#include "server/rate_limit.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>

namespace slots::server {
namespace {

// Above this many known clients the full buckets are forgotten (at most once
// a second, so a crowd of new addresses does not make every request sweep).
constexpr size_t kSweepAbove = 4096;

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool Trusted(const std::string& address, const std::vector<std::string>& proxies) {
  return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}

}  // namespace

bool IsIpAddress(const std::string& text) {
  if (text.empty() || text.size() > 45) return false;
  unsigned char buf[16];
  return inet_pton(AF_INET, text.c_str(), buf) == 1 || inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

RateLimiter::RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

size_t RateLimiter::clients() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

void RateLimiter::ForgetFullBuckets(Clock::time_point now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const double refill = std::chrono::duration<double>(now - it->second.at).count() * perSecond_;
    it = it->second.tokens + refill >= burst_ ? buckets_.erase(it) : std::next(it);
  }
  lastSweep_ = now;
}

Admission RateLimiter::Take(const std::string& client) {
  const Clock::time_point now = now_();
  std::lock_guard lock(mutex_);
  if (buckets_.size() > kSweepAbove && now - lastSweep_ >= std::chrono::seconds(1)) ForgetFullBuckets(now);
  auto [it, fresh] = buckets_.try_emplace(client, Bucket{burst_, now});
  Bucket& b = it->second;
  // Threads read the clock before they take the lock, so `now` may be a
  // little behind the bucket's time: never move that back, or the same
  // interval would be refilled twice.
  if (!fresh && now > b.at) {
    b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * perSecond_);
    b.at = now;
  }
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return {};
  }
  // Whole seconds until one token is back.
  const double wait = std::ceil((1 - b.tokens) / perSecond_);
  return {false, static_cast<int>(std::clamp(wait, 1.0, 3600.0))};
}

std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
  if (forwardedFor.empty() || !Trusted(peer, trustedProxies)) return peer;
  // "client, proxy1, proxy2": each proxy appends the address it was reached
  // from, so only the right-hand end is vouched for.
  std::string nearest = peer;
  size_t end = forwardedFor.size();
  while (true) {
    const size_t comma = forwardedFor.rfind(',', end == 0 ? 0 : end - 1);
    const size_t begin = comma == std::string::npos || comma >= end ? 0 : comma + 1;
    const std::string hop = Trim(forwardedFor.substr(begin, end - begin));
    if (!IsIpAddress(hop)) return nearest;
    nearest = hop;
    if (!Trusted(hop, trustedProxies) || begin == 0) return nearest;
    end = begin - 1;
  }
}

}  // namespace slots::server
