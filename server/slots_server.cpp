/*
 * Answers the game's HTTP requests and owns the listener that delivers them. Start and Run both
 * bind first and then listen, Start on a thread of its own; the listener hands each request to
 * Impl::Handle, which also works without a socket. Handle lets Answer produce the reply and then
 * adds the cross-origin headers. Answer charges the client's budget, checks method and path, walks
 * the route table and falls back to the preflight reply, the web page or a 404. Requests run in
 * parallel and share the configuration, which is only read after construction, and one random
 * generator behind a mutex.
 */
#include "server/slots_server.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "server/country_lookup.hpp"
#include "server/http_listener.hpp"
#include "server/rate_limit.hpp"
#include "server/web_files.hpp"

namespace slots::server {
namespace {

bool IsKind(const std::string& k) { return k == "banner" || k == "interstitial" || k == "video"; }

PlainReply Text(int status, std::string body) {
  PlainReply reply;
  reply.status = status;
  reply.contentType = "text/plain; charset=utf-8";
  reply.body = std::move(body);
  return reply;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Empty pieces are dropped, so ",a,,b," gives "a" and "b" and an empty string gives an empty list.
// Spaces are kept as part of a name.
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

// Holds the state behind SlotsServer. Members are initialised in the order they are declared, and
// countries, board, limiter and http are all built from config or log, so those two must stay
// above them. The listener's callback keeps this object's address, which is why it lives behind a
// pointer and must not be moved.
struct SlotsServer::Impl {
  SlotsServer& self;
  ServerConfig config;
  std::string dataDir;
  LogSink log;
  CountryLookup countries;
  // Guards rng, whose state changes with each draw. Draw and PickCreative each take it themselves,
  // and it is not recursive, so neither may be called with it held.
  std::mutex randomMutex;
  std::mt19937 rng{std::random_device{}()};
  LeaderboardService board;
  RateLimiter limiter;
  // Last: it answers with everything above, so it goes first.
  HttpListener http;
  std::thread thread;
  int port = 0;

  // The arguments are moved into the members first, so the later initialisers must read config and
  // log, not c and l, which have been emptied by then.
  Impl(SlotsServer& s, ServerConfig c, std::string d, LogSink l, std::unique_ptr<LeaderboardStore> store)
      : self(s), config(std::move(c)), dataDir(std::move(d)), log(std::move(l)),
        countries(config.geoipDatabase, config.geoipV6Database), board(config.leaderboard, std::move(store)),
        limiter(config.rateLimit.requestsPerSecond, config.rateLimit.burst),
        http([this](const PlainRequest& req) { return Handle(req); }, log, config.web, config.workerThreads) {}

  void Log(const std::string& line) {
    if (log) log(line);
  }

  double Draw() {
    std::lock_guard lock(randomMutex);
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  }

  // The pointer leads into config.creatives and stays valid because that list is not changed after
  // construction. The distribution includes its upper bound, hence size() - 1; the empty check
  // must come first, since 0 - 1 would wrap to a huge index.
  const Creative* PickCreative() {
    if (config.creatives.empty()) return nullptr;
    std::lock_guard lock(randomMutex);
    return &config.creatives[std::uniform_int_distribution<size_t>(0, config.creatives.size() - 1)(rng)];
  }

  // Tries one network: waits its latency, then fills at its rate.
  bool Fill(const std::string& network) {
    // A network without a configuration entry counts as one that did not fill, with no wait.
    auto it = config.networks.find(network);
    if (it == config.networks.end()) return false;
    // The sleep holds up the thread that serves this request. No lock is held here, so other
    // requests can still draw numbers meanwhile.
    if (it->second.latencyMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(it->second.latencyMs));
    // Rates of 1 and above fill without a draw, and rates of 0 and below never fill. Draw gives a
    // number from 0 up to but not including 1, so a rate of 0.25 fills when it lands below 0.25,
    // about one time in four.
    return it->second.fillRate >= 1 || (it->second.fillRate > 0 && Draw() < it->second.fillRate);
  }

  // Builds the list of networks to ask, then takes the first that fills. With the order a, b, c
  // and "off=b", mediation asks a and then c; the waits add up, so c answers after both latencies.
  // The other two SDK names ask just the network of the same name.
  PlainReply HouseAd(const PlainRequest& req, const std::string&) {
    const std::string sdk = req.Param("sdk");
    const std::string kind = req.Param("kind");
    if (!IsKind(kind)) return Text(400, "kind must be banner, interstitial or video");
    std::vector<std::string> tries;
    if (sdk == "mediation") {
      const auto off = SplitComma(req.Param("off"));
      for (const auto& n : config.mediationOrder)
        if (std::find(off.begin(), off.end(), n) == off.end()) tries.push_back(n);
    } else if (sdk == "pelor" || sdk == "video") {
      tries.push_back(sdk);
    } else {
      return Text(400, "sdk must be pelor, mediation or video");
    }
    for (const auto& n : tries) {
      if (!Fill(n)) continue;
      const Creative* c = PickCreative();
      // The creatives are shared by all networks, so with none configured a further try could not
      // succeed either, and the answer is "nofill".
      if (!c) break;
      return Text(200, "fill|" + n + "|" + c->id + "|" + c->headline + "|" + c->color);
    }
    // No advertisement is a normal outcome, so it is sent with status 200; 400 is kept for bad
    // parameters.
    return Text(200, "nofill");
  }

  PlainReply CreativeFile(const PlainRequest& req, const std::string&) {
    // "/slots/house/creative/ID.svg"; the path is already decoded, so "../x" shows up as an id that is not one.
    const std::string rest = req.path.substr(std::string_view(kCreativePrefix).size());
    // The length check keeps the subtraction from wrapping and also refuses a bare ".svg" with no
    // id. "gem.svg" has 7 characters, so its id is the first 3, "gem".
    if (rest.size() <= 4 || rest.compare(rest.size() - 4, 4, ".svg") != 0) return Text(404, "no such creative");
    const std::string id = rest.substr(0, rest.size() - 4);
    if (!IsCreativeId(id)) return Text(404, "no such creative");
    // The id from the request is only compared with the configured ones. The name of the file that
    // gets opened comes from the matching entry, never from the request.
    auto it = std::find_if(config.creatives.begin(), config.creatives.end(), [&](const Creative& c) { return c.id == id; });
    if (it == config.creatives.end()) return Text(404, "no such creative");
    std::ifstream in(dataDir + "/" + it->file, std::ios::binary);
    if (!in) return Text(404, "creative file missing");
    std::ostringstream ss;
    ss << in.rdbuf();
    PlainReply reply;
    reply.contentType = "image/svg+xml";
    reply.body = ss.str();
    return reply;
  }

  // One route: a method and an exact path (or, with `prefix`, the start of one).
  struct Route {
    const char* method;
    const char* path;
    bool prefix;
    PlainReply (Impl::*answer)(const PlainRequest&, const std::string& client);
  };

  PlainReply SourceAds(const PlainRequest& req, const std::string&) {
    if (!req.HasParam("bundle")) return Text(400, "missing bundle");
    const std::string bundle = req.Param("bundle");
    if (!IsBundleId(bundle)) return Text(400, "bad bundle");
    return Text(200, SourceAdsReply(config, bundle));
  }
  PlainReply Country(const PlainRequest&, const std::string& client) {
    return Text(200, self.CountryReply(client));
  }

  // The leaderboard: the access code comes only from its header, so it never
  // shows in an address or the access log.
  static PlainReply Reply(const ServiceReply& r) {
    PlainReply reply;
    reply.status = r.status;
    reply.contentType = "application/json";
    reply.body = r.body;
    if (r.retryAfterSeconds > 0) reply.headers.emplace("Retry-After", std::to_string(r.retryAfterSeconds));
    return reply;
  }
  // Presence and value of "count" are passed separately, so the service can tell a missing
  // parameter from an empty one. BoardPlayer does the same with "name".
  PlainReply BoardTop(const PlainRequest& req, const std::string& client) {
    return Reply(board.Top(client, req.Header(kLeaderboardCodeHeader), req.HasParam("count"),
                         req.Param("count")));
  }
  PlainReply BoardPlayer(const PlainRequest& req, const std::string& client) {
    return Reply(board.Player(client, req.Header(kLeaderboardCodeHeader), req.HasParam("name"),
                            req.Param("name")));
  }
  PlainReply BoardAdd(const PlainRequest& req, const std::string& client) {
    return Reply(board.Add(client, req.Header(kLeaderboardCodeHeader), req.body));
  }

  // Answer scans this table from the top and the first match wins, so an exact path that lies
  // under a prefix entry has to stand above it. HEAD requests use the GET rows.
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
  std::string ClientOf(const PlainRequest& req) const {
    return ClientAddress(req.peer, req.Header("X-Forwarded-For"), config.rateLimit.trustedProxies);
  }

  // Spends one token of the client's budget; the 429 when there is none left.
  std::optional<PlainReply> Refusal(const std::string& client) {
    const Admission admitted = limiter.Take(client);
    if (admitted.allowed) return std::nullopt;
    PlainReply reply = Text(429, "too many requests; try again in a moment");
    reply.headers.emplace("Retry-After", std::to_string(admitted.retryAfterSeconds));
    return reply;
  }

  static bool Matches(const Route& r, const std::string& path) {
    return r.prefix ? path.rfind(r.path, 0) == 0 : path == r.path;
  }

  PlainReply Answer(const PlainRequest& req) {
    // Every request spends a token of its client's budget before anything
    // else is looked at, whatever route (or none) it asks for.
    const std::string client = ClientOf(req);
    if (auto refused = Refusal(client)) return std::move(*refused);
    // HEAD is answered as GET (the HTTP library leaves the body out).
    const bool get = req.method == "GET" || req.method == "HEAD";
    // From here on HEAD is compared as "GET", while req itself keeps the method that was sent.
    const std::string method = get ? std::string("GET") : req.method;
    // The methods the HTTP library has routes for; it refuses the others it knows.
    if (!get && method != "POST" && method != "PUT" && method != "DELETE" && method != "OPTIONS" && method != "PATCH") {
      return Text(400, "bad request");
    }
    // No route takes a path with a line break (the HTTP library's route
    // patterns never matched one).
    if (HasLineBreak(req.path)) return Text(404, "not found");
    for (const Route& r : kRoutes)
      if (method == r.method && Matches(r, req.path)) return (this->*r.answer)(req, client);
    // The preflight of a request with the leaderboard's header or a JSON body.
    if (method == "OPTIONS" && req.path.rfind("/slots/", 0) == 0) {
      // Any path under /slots/ gets this empty reply, whether or not a route exists for it. The
      // Access-Control headers that a browser looks for are added afterwards by Handle.
      PlainReply reply;
      reply.status = 204;
      return reply;
    }
    // The browser build's page, last: the API's routes come first.
    if (get && !config.web.root.empty() && req.path.rfind('/', 0) == 0) return ServeWebFile(config.web.root, req.path);
    return Text(404, "not found");
  }

  // The headers are added here, after Answer, so that refusals such as 429 and 404 carry them too.
  // Without them a page from another origin could not read even the status.
  PlainReply Handle(const PlainRequest& req) {
    PlainReply reply = Answer(req);
    reply.headers.merge(CrossOriginHeaders(config.web, req.path, req.headers));
    return reply;
  }
};

SlotsServer::SlotsServer(ServerConfig config, std::string dataDir, LogSink log, std::unique_ptr<LeaderboardStore> board)
    : impl_(std::make_unique<Impl>(*this, std::move(config), std::move(dataDir), std::move(log), std::move(board))) {
}

PlainReply SlotsServer::Handle(const PlainRequest& req) { return impl_->Handle(req); }

RateLimiter& SlotsServer::limiter() { return impl_->limiter; }

// The serving thread uses impl_, so it has to end before impl_ is destroyed. Destroying a thread
// that is still joinable would also end the process.
SlotsServer::~SlotsServer() { Stop(); }

std::string SlotsServer::CountryReply(const std::string& address) const {
  // A local address has no country to look up, so it takes the configured default. With "DE" in
  // consentCountries, a caller from DE gets "DE|1" and one from US, if it is not listed, gets
  // "US|0".
  std::string cc = IsLocalAddress(address) ? impl_->config.defaultCountry : impl_->countries.CountryOf(address);
  if (cc.empty()) return "--|1";  // not known: ask, to be on the safe side
  const auto& list = impl_->config.consentCountries;
  const bool ask = std::find(list.begin(), list.end(), cc) != list.end();
  return cc + (ask ? "|1" : "|0");
}

// Binding happens on the caller's thread, so a failure can be returned at once. The real port is
// stored before the new thread begins, so port() is right as soon as this returns, even when port
// 0 was asked for.
bool SlotsServer::Start(const std::string& host, int port) {
  const int bound = impl_->http.Bind(host, port);
  if (bound <= 0) {
    error_ = "cannot listen on " + host + ":" + std::to_string(port);
    return false;
  }
  impl_->port = bound;
  impl_->thread = std::thread([this] { impl_->http.Listen(); });
  return true;
}

bool SlotsServer::Run(const std::string& host, int port) {
  const int bound = impl_->http.Bind(host, port);
  if (bound <= 0) {
    error_ = "cannot listen on " + host + ":" + std::to_string(port);
    return false;
  }
  impl_->port = bound;
  impl_->Log("slots-server: listening on " + host + ":" + std::to_string(bound));
  return impl_->http.Listen();
}

// The listener has to be stopped before the join: the thread is inside Listen(), and the join
// waits until that returns. After Run there is no thread to join, and stopping the listener is
// what lets Run return.
void SlotsServer::Stop() {
  if (!impl_) return;
  impl_->http.Stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

LeaderboardService& SlotsServer::leaderboard() { return impl_->board; }

int SlotsServer::port() const { return impl_->port; }

bool ParseListen(const std::string& text, std::string& host, int& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  const std::string p = text.substr(colon + 1);
  // Five digits at most keep std::stoi within range, so it cannot throw. "70000" passes this check
  // and is then refused by the upper limit.
  if (p.size() > 5 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const int n = std::stoi(p);
  if (n > 65535) return false;
  host = text.substr(0, colon);
  port = n;
  return true;
}

}  // namespace slots::server
