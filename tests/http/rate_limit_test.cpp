// The per-client request budget of slots-server: the bucket itself, whose
// address a request counts against, and a flood from one client on loopback
// while another client goes on as before.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "http/server_fixture.hpp"
#include "server/rate_limit.hpp"

using namespace slots::server;
using nlohmann::json;

TEST(RateLimiter, EachClientSpendsItsOwnBurstAndRefillsAtItsRate) {
  RateLimiter limiter(2, 3);
  auto now = RateLimiter::Clock::now();
  limiter.SetClock([&] { return now; });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Take("10.0.0.1").allowed) << i;
  const Admission refused = limiter.Take("10.0.0.1");
  EXPECT_FALSE(refused.allowed);
  EXPECT_EQ(refused.retryAfterSeconds, 1);
  EXPECT_TRUE(limiter.Take("10.0.0.2").allowed);  // another client is not held up
  now += std::chrono::milliseconds(500);           // two a second: one more
  EXPECT_TRUE(limiter.Take("10.0.0.1").allowed);
  EXPECT_FALSE(limiter.Take("10.0.0.1").allowed);
  // A refused request earns nothing back: hammering never gets through.
  for (int i = 0; i < 100; ++i) limiter.Take("10.0.0.1");
  now += std::chrono::milliseconds(499);
  EXPECT_FALSE(limiter.Take("10.0.0.1").allowed);
  now += std::chrono::seconds(60);  // a long quiet time refills no more than the burst
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Take("10.0.0.1").allowed) << i;
  EXPECT_FALSE(limiter.Take("10.0.0.1").allowed);
}

TEST(RateLimiter, RetryAfterIsTheWholeSecondsUntilTheNextToken) {
  RateLimiter slow(0.25, 1);  // one request every four seconds
  auto now = RateLimiter::Clock::now();
  slow.SetClock([&] { return now; });
  EXPECT_TRUE(slow.Take("a").allowed);
  EXPECT_EQ(slow.Take("a").retryAfterSeconds, 4);
  now += std::chrono::milliseconds(2500);
  EXPECT_EQ(slow.Take("a").retryAfterSeconds, 2);  // 1.5 s left, rounded up
  // A reading behind the bucket's own time (another thread read the clock
  // first but took the lock second) neither takes nor gives anything, and
  // the time it skipped is not refilled twice once the clock is past it.
  now -= std::chrono::seconds(10);
  EXPECT_EQ(slow.Take("a").retryAfterSeconds, 2);
  now += std::chrono::seconds(10);
  EXPECT_EQ(slow.Take("a").retryAfterSeconds, 2);
}

TEST(RateLimiter, QuietClientsAreForgottenWhenTheTableGrowsLarge) {
  RateLimiter limiter(1000, 10);
  auto now = RateLimiter::Clock::now();
  limiter.SetClock([&] { return now; });
  for (int i = 0; i < 5000; ++i) limiter.Take("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256));
  EXPECT_EQ(limiter.clients(), 5000u);
  now += std::chrono::seconds(2);  // every bucket is full again
  limiter.Take("10.2.0.1");
  EXPECT_EQ(limiter.clients(), 1u);
}

TEST(ClientAddress, OnlyATrustedProxysForwardedForIsBelieved) {
  const std::vector<std::string> proxies = {"10.0.0.1", "10.0.0.2", "::1"};
  struct Case {
    const char* peer;
    const char* forwardedFor;
    const char* client;
  } cases[] = {
      {"203.0.113.9", "198.51.100.7", "203.0.113.9"},  // not a proxy: its header is its own invention
      {"10.0.0.1", "", "10.0.0.1"},
      {"10.0.0.1", "198.51.100.7", "198.51.100.7"},
      {"10.0.0.1", " 198.51.100.7 ,10.0.0.2", "198.51.100.7"},  // two proxies in a row
      // A client that writes its own header in front: the proxy's own entry wins.
      {"10.0.0.1", "6.6.6.6, 198.51.100.7", "198.51.100.7"},
      {"10.0.0.1", "10.0.0.2", "10.0.0.2"},
      {"10.0.0.1", "junk", "10.0.0.1"},
      {"10.0.0.1", "198.51.100.7, junk", "10.0.0.1"},
      {"10.0.0.1", "junk, 198.51.100.7", "198.51.100.7"},
      {"10.0.0.1", ",", "10.0.0.1"},
      {"10.0.0.1", "198.51.100.7:4711", "10.0.0.1"},
      {"::1", "2001:db8::5", "2001:db8::5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClientAddress(c.peer, c.forwardedFor, proxies), c.client) << c.peer << " / " << c.forwardedFor;
}

namespace {

std::string ConfigWithLimit(double perSecond, double burst, const std::vector<std::string>& proxies = {}) {
  json c = json::parse(testing_support::kSmallServerConfig);
  c["rateLimit"] = {{"requestsPerSecond", perSecond}, {"burst", burst}, {"trustedProxies", proxies}};
  return c.dump();
}

// A keep-alive client whose connections come from `from` (any 127.x.y.z
// address reaches the loopback device on Linux).
std::unique_ptr<httplib::Client> ClientFrom(const std::string& from, int port) {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
  c->set_interface(from);
  c->set_keep_alive(true);
  c->set_connection_timeout(5);
  c->set_read_timeout(5);
  return c;
}

}  // namespace

TEST(ServerRateLimit, OneClientFloodingIsRefusedWhileAnotherGoesOn) {
  testing_support::ServerOnLoopback s(ConfigWithLimit(20, 20));
  ASSERT_TRUE(s.started());
  const int port = s.server().port();
  auto probe = ClientFrom("127.0.0.3", port)->Get("/slots/country-code.php");
  if (!probe) GTEST_SKIP() << "cannot connect from 127.0.0.3 (no 127/8 on the loopback device)";

  std::atomic<bool> stop{false};
  const auto floodStart = std::chrono::steady_clock::now();
  std::atomic<int> flood200{0}, flood429{0}, floodOther{0}, retryAfterMissing{0};
  std::vector<std::thread> flooders;
  for (int t = 0; t < 8; ++t)
    flooders.emplace_back([&] {
      auto c = ClientFrom("127.0.0.2", port);
      // Its header names another address; no proxy is trusted, so it counts for nothing.
      const httplib::Headers spoof = {{"X-Forwarded-For", "198.51.100.7"}};
      while (!stop) {
        auto r = c->Get("/slots/country-code.php", spoof);
        if (r && r->status == 200) {
          ++flood200;
        } else if (r && r->status == 429) {
          ++flood429;
          if (r->get_header_value("Retry-After").empty()) ++retryAfterMissing;
        } else {
          ++floodOther;
        }
      }
    });

  // The other client: ten requests a second, half its budget, all through the flood.
  int other200 = 0, otherTotal = 0;
  {
    auto c = ClientFrom("127.0.0.3", port);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * i));
      auto r = c->Get(i % 2 ? "/slots/country-code.php" : "/slots/sourceads.php?bundle=com.example.game");
      ++otherTotal;
      if (r && r->status == 200) ++other200;
    }
  }
  stop = true;
  for (auto& t : flooders) t.join();
  const double floodSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - floodStart).count();

  EXPECT_EQ(other200, otherTotal);
  EXPECT_GT(flood429, 0);
  EXPECT_EQ(retryAfterMissing, 0);
  EXPECT_EQ(floodOther, 0);
  // The flood got its burst and its rate for as long as it ran, and not more.
  EXPECT_GE(flood200, 20);
  EXPECT_LE(flood200, 20 + 20 * (floodSeconds + 0.5)) << floodSeconds << " s";
}

TEST(ServerRateLimit, BehindATrustedProxyEachForwardedClientHasItsOwnBudget) {
  testing_support::ServerOnLoopback s(ConfigWithLimit(1, 3, {"127.0.0.4"}));
  ASSERT_TRUE(s.started());
  auto proxy = ClientFrom("127.0.0.4", s.server().port());
  auto get = [&](const char* forwardedFor) {
    auto r = proxy->Get("/slots/country-code.php", {{"X-Forwarded-For", forwardedFor}});
    return r ? r->status : -1;
  };
  if (get("198.51.100.7") == -1) GTEST_SKIP() << "cannot connect from 127.0.0.4 (no 127/8 on the loopback device)";
  for (int i = 0; i < 2; ++i) EXPECT_EQ(get("198.51.100.7"), 200) << i;
  EXPECT_EQ(get("198.51.100.7"), 429);
  EXPECT_EQ(get("6.6.6.6, 198.51.100.7"), 429);  // a client's own prefix changes nothing
  EXPECT_EQ(get("198.51.100.8"), 200);
  // The access log names the peer, as it always did.
  s.Stop();
  bool sawRefusal = false;
  for (const auto& line : s.log())
    if (line.rfind("127.0.0.4 GET /slots/country-code.php 429", 0) == 0) sawRefusal = true;
  EXPECT_TRUE(sawRefusal);
}

TEST(ServerRateLimit, EveryMethodAndPathSpendsTheBudget) {
  testing_support::ServerOnLoopback s(ConfigWithLimit(1, 3));
  ASSERT_TRUE(s.started());
  auto c = ClientFrom("127.0.0.5", s.server().port());
  auto status = [](const httplib::Result& r) { return r ? r->status : -1; };
  const int first = status(c->Put("/slots/sourceads.php", "", "text/plain"));
  if (first == -1) GTEST_SKIP() << "cannot connect from 127.0.0.5 (no 127/8 on the loopback device)";
  EXPECT_EQ(first, 404);
  EXPECT_EQ(status(c->Get("/nowhere")), 404);
  EXPECT_EQ(status(c->Post("/slots/leaderboard/scores", "{}", "application/json")), 503);  // no board here
  // The three went against the same budget as the routes themselves.
  auto r = c->Get("/slots/country-code.php");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 429);
  EXPECT_EQ(r->get_header_value("Retry-After"), "1");
  EXPECT_EQ(status(c->Options("/slots/country-code.php")), 429);
}

TEST(ServerRateLimit, TheLimitsAreCheckedWhereTheConfigurationIsRead) {
  struct Case {
    const char* limit;
    const char* mentions;
  } cases[] = {
      {R"({"requestsPerSecond": 0})", "rateLimit.requestsPerSecond"},
      {R"({"burst": "many"})", "rateLimit.burst"},
      {R"({"trustedProxies": "10.0.0.1"})", "rateLimit.trustedProxies"},
      {R"({"trustedProxies": ["proxy.example.com"]})", "proxy.example.com"},
      {R"([])", "rateLimit"},
  };
  for (const auto& c : cases) {
    json cfg = json::parse(testing_support::kSmallServerConfig);
    cfg["rateLimit"] = json::parse(c.limit);
    try {
      ParseServerConfig(cfg.dump(), "cfg.json");
      ADD_FAILURE() << c.limit;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
  const ServerConfig shipped = LoadServerConfig(std::string(SLOTS_ASSETS_DIR) + "/server/slots-server.json");
  EXPECT_GE(shipped.rateLimit.burst, 1);
  EXPECT_TRUE(shipped.rateLimit.trustedProxies.empty());
}
