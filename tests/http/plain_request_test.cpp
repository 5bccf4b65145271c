// slots-server's plain request and reply: the listening side hands every
// part of a request to the handler and writes every part of the reply back,
// ReadTarget reads a target as the HTTP library does, and Handle without a
// socket answers as the server does over one.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "http/server_fixture.hpp"
#include "server/http_listener.hpp"
#include "server/plain_http.hpp"
#include "server/slots_server.hpp"

using namespace slots::server;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Every byte value, line breaks and NUL among them.
std::string AllBytes() {
  std::string s;
  // An int counter, because an unsigned char could never reach 256 and the loop would not end.
  // Adding single characters keeps the NUL that a C string would stop at.
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

// A header that is not there gives an empty list. Whether case matters in the name is up to the
// map's own comparison.
std::vector<std::string> HeaderValues(const PlainHeaders& headers, const std::string& name) {
  std::vector<std::string> out;
  for (auto [it, end] = headers.equal_range(name); it != end; ++it) out.push_back(it->second);
  return out;
}

// A listener on a free loopback port whose handler keeps the last request
// and answers with `reply` (or throws for the path "/throw").
struct EchoListener {
  // The handler and the log callback run on the listener's threads, so a test takes this mutex
  // before it reads last or log.
  std::mutex mutex;
  PlainRequest last;
  PlainReply reply;
  std::vector<std::string> log;
  // Declared after the members its lambdas use, so those exist before the first request and
  // outlive the listener.
  HttpListener listener{[this](const PlainRequest& req) {
                          std::lock_guard lock(mutex);
                          // Thrown before last is written, so a failed request leaves the previous
                          // one in place.
                          if (req.path == "/throw") throw std::runtime_error("out of order");
                          last = req;
                          return reply;
                        },
                        [this](std::string_view line) {
                          std::lock_guard lock(mutex);
                          log.emplace_back(line);
                        },
                        WebFolder{{}, {"https://play.example.com"}}, 4};
  // Port 0 lets the system choose, and Bind returns the port it got. Members are initialised in
  // the order they are declared, so the port is bound before the thread below starts to listen.
  int port = listener.Bind("127.0.0.1", 0);
  std::thread thread{[this] { listener.Listen(); }};
  ~EchoListener() {
    // Stop has to come first: Listen returns only once it is told to stop, and join would
    // otherwise wait for ever.
    listener.Stop();
    thread.join();
  }
};

}  // namespace

TEST(HttpListener, HandsOverEveryPartOfTheRequestAndWritesEveryPartOfTheReply) {
  EchoListener echo;
  ASSERT_GT(echo.port, 0);
  // The reply is filled in before the first request is sent, because the handler hands out a copy
  // of it as it then stands.
  echo.reply.status = 202;
  echo.reply.contentType = "application/octet-stream";
  echo.reply.headers = {{"X-Part", "one"}, {"X-Part", "two"}, {"Retry-After", "7"}};
  echo.reply.body = AllBytes();

  httplib::Client client("127.0.0.1", echo.port);
  // The same header twice, in different case, to show that both values arrive under one name and
  // in the order they were sent.
  const httplib::Headers headers = {{"X-Forwarded-For", "198.51.100.7"}, {"x-forwarded-for", "203.0.113.1"},
                                    {"X-Leaderboard-Code", "read-code-1"}};
  // The query repeats k three times, has a NUL byte inside n and an escaped blank in p. All of it
  // must arrive decoded.
  auto res = client.Post("/slots/leaderboard/scores?k=1&k=2&k=3&n=a%00b&p=x%20y", headers, AllBytes(),
                         "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 202);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/octet-stream");
  // Fatal, because the next two lines ask for the values by index.
  ASSERT_EQ(res->get_header_value_count("X-Part"), 2u);
  EXPECT_EQ(res->get_header_value("X-Part", 0), "one");
  EXPECT_EQ(res->get_header_value("X-Part", 1), "two");
  EXPECT_EQ(res->get_header_value("Retry-After"), "7");
  EXPECT_EQ(res->body, AllBytes());

  std::lock_guard lock(echo.mutex);
  const PlainRequest& got = echo.last;
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.path, "/slots/leaderboard/scores");
  EXPECT_EQ(got.peer, "127.0.0.1");
  EXPECT_EQ(got.body, AllBytes());
  const Pairs params(got.params.begin(), got.params.end());
  // The length of 3 is given because a string built from the literal alone would end at the NUL.
  EXPECT_EQ(params, (Pairs{
                        {"k", "1"}, {"k", "2"}, {"k", "3"}, {"n", std::string("a\0b", 3)}, {"p", "x y"}}));
  // Param gives the first of several values, and so does Header below. Whoever needs the rest has
  // to go through the map.
  EXPECT_EQ(got.Param("k"), "1");
  // Repeated headers keep both values in order; names match in any case.
  EXPECT_EQ(HeaderValues(got.headers, "X-FORWARDED-FOR"), (std::vector<std::string>{"198.51.100.7", "203.0.113.1"}));
  EXPECT_EQ(got.Header("x-forwarded-for"), "198.51.100.7");
  EXPECT_EQ(got.Header("Content-Type"), "application/json");
  EXPECT_FALSE(got.HasHeader("Origin"));
  // The access log has the path, never the query or the code.
  ASSERT_FALSE(echo.log.empty());
  // The log line holds peer, method, path, status and body size. The 256 bytes are the body from
  // AllBytes, one of each value.
  EXPECT_EQ(echo.log.back(), "127.0.0.1 POST /slots/leaderboard/scores 202 256B");
}

TEST(HttpListener, RepliesTheHandlerNeverMadeStillGetTheirTextAndCrossOriginHeaders) {
  EchoListener echo;
  ASSERT_GT(echo.port, 0);
  echo.reply.status = 204;  // no content type, no body
  httplib::Client client("127.0.0.1", echo.port);
  const httplib::Headers page = {{"Origin", "https://play.example.com"}};

  auto empty = client.Options("/slots/leaderboard/top", page);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 204);
  EXPECT_FALSE(empty->has_header("Content-Type"));
  EXPECT_EQ(empty->body, "");
  // A reply on the API without them (SlotsServer's carry their own) gets them here.
  EXPECT_EQ(empty->get_header_value("Access-Control-Allow-Origin"), "https://play.example.com");
  // Exactly one: the header must not be added a second time.
  EXPECT_EQ(empty->get_header_value_count("Vary"), 1u);

  struct Case {
    const char* what;
    std::function<httplib::Result()> call;
    int status;
    const char* body;
  };
  // 70000 bytes are more than the 65536 of 64 KiB. The range case lists its headers itself,
  // because page has the origin but no Range.
  const Case cases[] = {
      {"a body over 64 KiB", [&] { return client.Post("/slots/leaderboard/scores", page, std::string(70000, 'x'), "text/plain"); },
       413, "bad request"},
      {"a handler that throws", [&] { return client.Get("/throw", page); }, 500, "server error"},
      {"a malformed range", [&] { return client.Get("/slots/x", {{"Origin", "https://play.example.com"}, {"Range", "bytes=z"}}); },
       416, "bad request"},
  };
  for (const Case& c : cases) {
    auto res = c.call();
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
    // The replies carry a short fixed text, so the message of the exception thrown by the handler
    // does not reach the client.
    EXPECT_EQ(res->body, c.body) << c.what;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8") << c.what;
    // The path /throw lies outside /slots/, so its reply gets no cross-origin headers. The test
    // goes by the label of the case: whoever rewords it above has to reword it here, or the wrong
    // headers are expected.
    const bool api = std::string_view(c.what) != "a handler that throws";
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), api ? "https://play.example.com" : "") << c.what;
    EXPECT_EQ(res->get_header_value_count("Vary"), api ? 1u : 0u) << c.what;
  }
}

namespace {

// The path and query the library itself makes of a request target, from a
// bare server of its own: nothing when it refuses the request line.
struct LibraryReading {
  // Set by the handler, so it stays false when the library turns the request away before any
  // handler runs.
  bool read = false;
  std::string path;
  Pairs params;
};

// Writes the bytes as they are, since an HTTP client might encode or tidy the target first. It
// returns what the server sent until it closed the connection, or an empty string when connecting
// or sending failed.
std::string SendRaw(int port, const std::string& bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port and address go into the structure in network byte order.
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size())) {
    ::shutdown(fd, SHUT_WR);  // nothing more comes: the server need not wait for a next request
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) reply.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return reply;
}

}  // namespace

TEST(ReadTarget, ReadsEveryTargetAsTheHttpLibraryDoes) {
  httplib::Server bare;
  std::mutex mutex;
  LibraryReading seen;
  // The pattern matches line breaks as well, which a plain dot would not. One of the targets has a
  // line break in its path once decoded.
  bare.Get(R"([\s\S]*)", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    seen.read = true;
    seen.path = req.path;
    seen.params.assign(req.params.begin(), req.params.end());
    res.set_content("ok", "text/plain");
  });
  const int port = bare.bind_to_any_port("127.0.0.1");
  // Checked before the thread starts: a fatal failure after that would return past the join, and
  // destroying a running std::thread ends the program.
  ASSERT_GT(port, 0);
  std::thread serving([&] { bare.listen_after_bind(); });

  const char* targets[] = {
      "/slots/house/ad?sdk=pelor&kind=banner",
      "/slots/house/creative/%2e%2e%2Fsecret.svg",
      "/a+b%20c?x+y=%26z&x+y=2",
      "/p?k=1&k=1&k=2",             // the same pair twice counts once
      "/p?k&=v&&k2=",               // names without values, values without names
      "/p??x=1",                    // empty parts are skipped
      "?bundle=com.example.game",   // no path at all
      "/p?a?b",                     // a third part: refused
      "/bad%zz%4",                  // broken escapes
      "/nul%00byte?v=%00",
      "/line%0Abreak",
  };
  for (const char* target : targets) {
    {
      // The lock covers the reset only. The handler takes the same mutex, so holding it during
      // SendRaw would leave the two waiting for each other. Without the reset, a refused target
      // would show the reading of the one before.
      std::lock_guard lock(mutex);
      seen = {};
    }
    // Connection: close makes the server hang up after its reply, which is what ends the receive
    // loop in SendRaw.
    const std::string reply = SendRaw(port, std::string("GET ") + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    PlainRequest mine;
    const bool read = ReadTarget(target, mine);
    std::lock_guard lock(mutex);
    // Both must agree on whether the target can be read at all. The raw reply in the message shows
    // what the library answered.
    EXPECT_EQ(read, seen.read) << target << "\n" << reply;
    // If either side refused the target, there is no path or query to compare.
    if (!read || !seen.read) continue;
    EXPECT_EQ(mine.path, seen.path) << target;
    // Copied into plain lists of pairs, so the order of the parameters is compared too.
    const Pairs params(mine.params.begin(), mine.params.end());
    EXPECT_EQ(params, seen.params) << target;
  }
  // Stop makes listen_after_bind return, so the join can finish. The loop above uses only checks
  // that do not return early, so this point is reached even when some of them fail.
  bare.stop();
  serving.join();
}

namespace {

// A served page and a trusted proxy, so every kind of reply shows.
std::string PlainConfig() {
  auto c = nlohmann::json::parse(testing_support::kSmallServerConfig);
  // Loopback is the trusted proxy because the test's own client connects from there, so its
  // X-Forwarded-For header counts. The budget of 1000 leaves room for asking each case twice.
  c["rateLimit"] = {{"requestsPerSecond", 1000}, {"burst", 1000}, {"trustedProxies", {"127.0.0.1"}}};
  return c.dump();
}

}  // namespace

TEST(SlotsServerHandle, AnswersWithoutASocketAsItDoesOverOne) {
  testing_support::TempDir dir{"slots-plain"};
  std::filesystem::create_directories(dir.path() / "web");
  // The page lies in the web folder and the creative one level above it, in the server's base
  // folder.
  std::ofstream(dir.path() / "web" / "index.html") << "<!doctype html>";
  std::ofstream(dir.path() / "one.svg") << "<svg/>";
  ServerConfig config = ParseServerConfig(PlainConfig(), "test.json");
  // Set after parsing, because the folder's path is known only at run time.
  config.web.root = dir.path() / "web";
  config.web.origins = {"https://play.example.com"};
  // No store is passed, so the leaderboard cases compare what the server says without one.
  SlotsServer server(std::move(config), dir.path().string(), nullptr);
  ASSERT_TRUE(server.Start("127.0.0.1", 0)) << server.error();
  httplib::Client client("127.0.0.1", server.port());

  struct Case {
    const char* method;
    const char* target;
    httplib::Headers headers;
  };
  const httplib::Headers page = {{"Origin", "https://play.example.com"}};
  const Case cases[] = {
      {"GET", "/slots/sourceads.php?bundle=com.example.game", {}},
      {"GET", "/slots/sourceads.php?bundle=com.example.game&bundle=x", page},
      {"GET", "/slots/sourceads.php?bundle=bad%7Cid", {}},
      {"GET", "/slots/sourceads.php", {{"Origin", "https://elsewhere.example.com"}}},
      // Through the trusted proxy the forwarded client is the one asked about.
      {"GET", "/slots/country-code.php", {}},
      {"GET", "/slots/country-code.php", {{"X-Forwarded-For", "81.2.69.160"}}},
      {"GET", "/slots/country-code.php", {{"X-Forwarded-For", "not-an-address"}}},
      {"GET", "/slots/house/ad?sdk=mediation&kind=banner&off=harbor", {}},
      {"GET", "/slots/house/ad?sdk=pelor&kind=video", {}},
      {"GET", "/slots/house/ad?sdk=nobody&kind=banner", {}},
      {"GET", "/slots/house/creative/one.svg", page},
      {"GET", "/slots/house/creative/%2e%2e%2Fone.svg", {}},
      {"GET", "/slots/house/creative/one%0A.svg", {}},
      {"GET", "/slots/leaderboard/top?count=5", page},
      {"POST", "/slots/leaderboard/scores", page},
      {"PUT", "/slots/sourceads.php", {}},
      {"DELETE", "/slots/leaderboard/scores", {}},
      {"OPTIONS", "/slots/leaderboard/top", page},
      {"OPTIONS", "/index.html", {}},
      {"GET", "/", page},
      {"GET", "/slots/", {}},
      {"GET", "/nowhere/%2e%2e/%2e%2e/etc/passwd", {}},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.method) + " " + c.target;
    // Built by hand so that each method, PUT and OPTIONS included, goes out through the same call
    // with the target as written.
    httplib::Request wire;
    wire.method = c.method;
    wire.path = c.target;
    wire.headers = c.headers;
    if (wire.method == "POST") wire.body = R"({"name":"ann","score":5})";
    auto res = client.send(wire);
    ASSERT_TRUE(res) << what;

    PlainRequest plain;
    // The second request is put together the way the listener would do it: ReadTarget splits the
    // target, and the peer is the loopback address the socket client has. With another peer the
    // trusted proxy rule would apply to one side only.
    plain.method = c.method;
    ASSERT_TRUE(ReadTarget(c.target, plain)) << what;
    plain.headers.insert(c.headers.begin(), c.headers.end());
    plain.body = wire.body;
    plain.peer = "127.0.0.1";
    // The same server object answers both times, so configuration and files cannot differ between
    // the two replies.
    const PlainReply reply = server.Handle(plain);

    EXPECT_EQ(reply.status, res->status) << what;
    EXPECT_EQ(reply.body, res->body) << what;
    EXPECT_EQ(reply.contentType, res->get_header_value("Content-Type")) << what;
    // The headers the server chooses itself. One that is missing on both sides reads as an empty
    // string on both and so counts as equal.
    for (const char* name : {"Retry-After", "Vary", "Access-Control-Allow-Origin", "Access-Control-Allow-Methods",
                             "Access-Control-Allow-Headers", "Access-Control-Max-Age", "Cache-Control"}) {
      EXPECT_EQ(reply.Header(name), res->get_header_value(name)) << what << ": " << name;
    }
  }
}

TEST(SlotsServerHandle, RepeatedForwardedForHeadersCountTheFirstBehindATrustedProxy) {
  auto c = nlohmann::json::parse(testing_support::kSmallServerConfig);
  // One request per second with a burst of one: a second request at once from the same address is
  // refused, which shows whose budget was charged.
  c["rateLimit"] = {{"requestsPerSecond", 1}, {"burst", 1}, {"trustedProxies", {"10.0.0.1"}}};
  // Never started: Handle needs no open port.
  SlotsServer server(ParseServerConfig(c.dump(), "test.json"), ".", nullptr);
  // The forwarded addresses are added in the order given, since the order is what the test is
  // about. The check inside does not abort, because a fatal one needs a function that returns
  // nothing and this one returns the reply.
  auto ask = [&](const char* peer, std::vector<const char*> forwarded) {
    PlainRequest req;
    req.method = "GET";
    EXPECT_TRUE(ReadTarget("/slots/country-code.php", req));
    req.peer = peer;
    for (const char* f : forwarded) req.headers.emplace("X-Forwarded-For", f);
    return server.Handle(req);
  };
  EXPECT_EQ(ask("10.0.0.1", {"198.51.100.7", "198.51.100.8"}).status, 200);
  const PlainReply again = ask("10.0.0.1", {"198.51.100.7"});
  EXPECT_EQ(again.status, 429);
  // At one request per second, the next one is free after one second.
  EXPECT_EQ(again.Header("Retry-After"), "1");
  EXPECT_EQ(again.contentType, "text/plain; charset=utf-8");
  // The address now in front was second in the first request, and its budget is still whole. The
  // one now in second place has spent its own, and that must not matter.
  EXPECT_EQ(ask("10.0.0.1", {"198.51.100.8", "198.51.100.7"}).status, 200);  // the second never counted
  // Not from the proxy: the header counts for nothing, the peer spends its own.
  EXPECT_EQ(ask("203.0.113.9", {"198.51.100.9"}).status, 200);
  // The forwarded address is new again, but the peer is not the trusted proxy, so both requests
  // are charged to the peer and the second is refused.
  EXPECT_EQ(ask("203.0.113.9", {"198.51.100.10"}).status, 429);
}
