#include "server/slots_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "server/country_lookup.hpp"
#include "server/rate_limit.hpp"
#include "server/web_files.hpp"

namespace slots::server {
namespace {

bool IsKind(const std::string& k) { return k == "banner" || k == "interstitial" || k == "video"; }

void Text(httplib::Response& res, int status, std::string body) {
  res.status = status;
  res.set_content(std::move(body), "text/plain; charset=utf-8");
}

std::vector<std::string> SplitComma(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

constexpr const char* kCreativePrefix = "/slots/house/creative/";

struct SlotsServer::Impl {
  SlotsServer& self;
  ServerConfig config;
  std::string dataDir;
  LogSink log;
  CountryLookup countries;
  httplib::Server http;
  std::thread thread;
  int port = 0;
  std::mutex randomMutex;
  std::mt19937 rng{std::random_device{}()};
  LeaderboardService board;
  RateLimiter limiter;

  Impl(SlotsServer& s, ServerConfig c, std::string d, LogSink l, std::unique_ptr<LeaderboardStore> store)
      : self(s), config(std::move(c)), dataDir(std::move(d)), log(std::move(l)),
        countries(config.geoipDatabase, config.geoipV6Database), board(config.leaderboard, std::move(store)),
        limiter(config.rateLimit.requestsPerSecond, config.rateLimit.burst) {}

  void Log(const std::string& line) {
    if (log) log(line);
  }

  double Draw() {
    std::lock_guard lock(randomMutex);
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  }

  const Creative* PickCreative() {
    if (config.creatives.empty()) return nullptr;
    std::lock_guard lock(randomMutex);
    return &config.creatives[std::uniform_int_distribution<size_t>(0, config.creatives.size() - 1)(rng)];
  }

  // Tries one network: waits its latency, then fills at its rate.
  bool Fill(const std::string& network) {
    auto it = config.networks.find(network);
    if (it == config.networks.end()) return false;
    if (it->second.latencyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(it->second.latencyMs));
    return it->second.fillRate >= 1 || (it->second.fillRate > 0 && Draw() < it->second.fillRate);
  }

  void HouseAd(const httplib::Request& req, httplib::Response& res, const std::string&) {
    const std::string sdk = req.get_param_value("sdk");
    const std::string kind = req.get_param_value("kind");
    if (!IsKind(kind)) return Text(res, 400, "kind must be banner, interstitial or video");
    std::vector<std::string> tries;
    if (sdk == "mediation") {
      const auto off = SplitComma(req.get_param_value("off"));
      for (const auto& n : config.mediationOrder)
        if (std::find(off.begin(), off.end(), n) == off.end()) tries.push_back(n);
    } else if (sdk == "pelor" || sdk == "video") {
      tries.push_back(sdk);
    } else {
      return Text(res, 400, "sdk must be pelor, mediation or video");
    }
    for (const auto& n : tries) {
      if (!Fill(n)) continue;
      const Creative* c = PickCreative();
      if (!c) break;
      return Text(res, 200, "fill|" + n + "|" + c->id + "|" + c->headline + "|" + c->color);
    }
    Text(res, 200, "nofill");
  }

  void CreativeFile(const httplib::Request& req, httplib::Response& res, const std::string&) {
    // "/slots/house/creative/ID.svg"; the path is already decoded, so "../x" shows up as an id that is not one.
    const std::string rest = req.path.substr(std::string_view(kCreativePrefix).size());
    if (rest.size() <= 4 || rest.compare(rest.size() - 4, 4, ".svg") != 0) return Text(res, 404, "no such creative");
    const std::string id = rest.substr(0, rest.size() - 4);
    if (!IsCreativeId(id)) return Text(res, 404, "no such creative");
    auto it = std::find_if(config.creatives.begin(), config.creatives.end(), [&](const Creative& c) { return c.id == id; });
    if (it == config.creatives.end()) return Text(res, 404, "no such creative");
    std::ifstream in(dataDir + "/" + it->file, std::ios::binary);
    if (!in) return Text(res, 404, "creative file missing");
    std::ostringstream ss;
    ss << in.rdbuf();
    res.status = 200;
    res.set_content(ss.str(), "image/svg+xml");
  }

  // One route: a method and an exact path (or, with `prefix`, the start of one).
  struct Route {
    const char* method;
    const char* path;
    bool prefix;
    void (Impl::*answer)(const httplib::Request&, httplib::Response&, const std::string& client);
  };

  void SourceAds(const httplib::Request& req, httplib::Response& res, const std::string&) {
    if (!req.has_param("bundle")) return Text(res, 400, "missing bundle");
    const std::string bundle = req.get_param_value("bundle");
    if (!IsBundleId(bundle)) return Text(res, 400, "bad bundle");
    Text(res, 200, SourceAdsReply(config, bundle));
  }
  void Country(const httplib::Request&, httplib::Response& res, const std::string& client) {
    Text(res, 200, self.CountryReply(client));
  }

  // The leaderboard: the access code comes only from its header, so it never
  // shows in an address or the access log.
  static void Reply(httplib::Response& res, const ServiceReply& r) {
    res.status = r.status;
    res.set_content(r.body, "application/json");
    if (r.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(r.retryAfterSeconds));
  }
  void BoardTop(const httplib::Request& req, httplib::Response& res, const std::string& client) {
    Reply(res, board.Top(client, req.get_header_value(kLeaderboardCodeHeader), req.has_param("count"),
                         req.get_param_value("count")));
  }
  void BoardPlayer(const httplib::Request& req, httplib::Response& res, const std::string& client) {
    Reply(res, board.Player(client, req.get_header_value(kLeaderboardCodeHeader), req.has_param("name"),
                            req.get_param_value("name")));
  }
  void BoardAdd(const httplib::Request& req, httplib::Response& res, const std::string& client) {
    Reply(res, board.Add(client, req.get_header_value(kLeaderboardCodeHeader), req.body));
  }

  static constexpr Route kRoutes[] = {
      {"GET", "/slots/sourceads.php", false, &Impl::SourceAds},
      {"GET", "/slots/country-code.php", false, &Impl::Country},
      {"GET", "/slots/house/ad", false, &Impl::HouseAd},
      {"GET", kCreativePrefix, true, &Impl::CreativeFile},
      {"GET", "/slots/leaderboard/top", false, &Impl::BoardTop},
      {"GET", "/slots/leaderboard/player", false, &Impl::BoardPlayer},
      {"POST", "/slots/leaderboard/scores", false, &Impl::BoardAdd},
  };

  // The client a request counts against (and whose country is asked).
  std::string ClientOf(const httplib::Request& req) const {
    return ClientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"), config.rateLimit.trustedProxies);
  }

  // Spends one token of the client's budget; false, with the 429 in `res`,
  // when there is none left.
  bool Admit(const httplib::Request& req, httplib::Response& res) {
    const Admission admitted = limiter.Take(ClientOf(req));
    if (admitted.allowed) return true;
    Text(res, 429, "too many requests; try again in a moment");
    res.set_header("Retry-After", std::to_string(admitted.retryAfterSeconds));
    return false;
  }

  static bool Matches(const Route& r, const std::string& path) {
    return r.prefix ? path.rfind(r.path, 0) == 0 : path == r.path;
  }

  void Handle(const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res)) return;
    // HEAD is answered as GET (the HTTP library leaves the body out).
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    for (const Route& r : kRoutes)
      if (method == r.method && Matches(r, req.path)) return (this->*r.answer)(req, res, ClientOf(req));
    Text(res, 404, "not found");
  }

  void Routes() {
    // Every request spends a token of its client's budget before anything
    // else is looked at, whatever route (or none) it asks for.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return Admit(req, res) ? httplib::Server::HandlerResponse::Unhandled : httplib::Server::HandlerResponse::Handled;
    });
    for (const Route& r : kRoutes) {
      std::string pattern;
      for (const char* c = r.path; *c; ++c) {
        if (std::string_view(".^$|()[]{}*+?\\").find(*c) != std::string_view::npos) pattern += '\\';
        pattern += *c;
      }
      if (r.prefix) pattern += ".*";
      const auto answer = [this, r](const httplib::Request& req, httplib::Response& res) {
        (this->*r.answer)(req, res, ClientOf(req));
      };
      if (std::string_view(r.method) == "POST") http.Post(pattern, answer);
      else http.Get(pattern, answer);
    }
    MountWebFolder(http, config.web);  // the browser build's page, last: the API's routes come first
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty()) Text(res, res.status, res.status == 404 ? "not found" : "bad request");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      Text(res, 500, "server error");
    });
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      Log(req.remote_addr + " " + req.method + " " + req.path + " " + std::to_string(res.status) + " " +
          std::to_string(res.body.size()) + "B");
    });
    http.set_payload_max_length(64 * 1024);
    http.set_keep_alive_timeout(1);
    http.set_keep_alive_max_count(1000);
    // Each thread serves one connection at a time, for as long as it is kept
    // alive: more threads than busy connections, or the rest wait their turn.
    const size_t workers = static_cast<size_t>(config.workerThreads);
    http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // Small replies go out at once (no wait for the peer's delayed ACK).
    http.set_tcp_nodelay(true);
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
  }
};

SlotsServer::SlotsServer(ServerConfig config, std::string dataDir, LogSink log, std::unique_ptr<LeaderboardStore> board)
    : impl_(std::make_unique<Impl>(*this, std::move(config), std::move(dataDir), std::move(log), std::move(board))) {
  impl_->Routes();
}

void SlotsServer::Handle(const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); }

RateLimiter& SlotsServer::limiter() { return impl_->limiter; }

SlotsServer::~SlotsServer() { Stop(); }

std::string SlotsServer::CountryReply(const std::string& address) const {
  std::string cc = IsLocalAddress(address) ? impl_->config.defaultCountry : impl_->countries.CountryOf(address);
  if (cc.empty()) return "--|1";  // not known: ask, to be on the safe side
  const auto& list = impl_->config.consentCountries;
  const bool ask = std::find(list.begin(), list.end(), cc) != list.end();
  return cc + (ask ? "|1" : "|0");
}

bool SlotsServer::Start(const std::string& host, int port) {
  const int bound = port == 0 ? impl_->http.bind_to_any_port(host.c_str()) : (impl_->http.bind_to_port(host.c_str(), port) ? port : -1);
  if (bound <= 0) {
    error_ = "cannot listen on " + host + ":" + std::to_string(port);
    return false;
  }
  impl_->port = bound;
  impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
  return true;
}

bool SlotsServer::Run(const std::string& host, int port) {
  const int bound = port == 0 ? impl_->http.bind_to_any_port(host.c_str()) : (impl_->http.bind_to_port(host.c_str(), port) ? port : -1);
  if (bound <= 0) {
    error_ = "cannot listen on " + host + ":" + std::to_string(port);
    return false;
  }
  impl_->port = bound;
  impl_->Log("slots-server: listening on " + host + ":" + std::to_string(bound));
  return impl_->http.listen_after_bind();
}

void SlotsServer::Stop() {
  if (!impl_) return;
  impl_->http.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

LeaderboardService& SlotsServer::leaderboard() { return impl_->board; }

int SlotsServer::port() const { return impl_->port; }

bool ParseListen(const std::string& text, std::string& host, int& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  const std::string p = text.substr(colon + 1);
  if (p.size() > 5 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int n = std::stoi(p);
  if (n > 65535) return false;
  host = text.substr(0, colon);
  port = n;
  return true;
}

}  // namespace slots::server
