// slots-server: its configuration, its replies, its address rules, its
// access log, and the executable as scripts/server runs it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "http/server_fixture.hpp"
#include "platform/http/curl_http_client.hpp"
#include "server/country_lookup.hpp"

using namespace slots::server;

namespace {

// Turns the asynchronous client into a blocking call by polling every 5 ms. After 15 seconds it
// gives up waiting and returns the reply as it stands, so a server that hangs shows up in the
// caller's comparisons and does not stall the loop.
eng::HttpReply Fetch(eng::HttpClient& http, const std::string& url) {
  auto r = http.Get(url);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!r->Done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return r->reply();
}

}  // namespace

TEST(ServerConfig, RefusesMalformedFilesWithTheFieldNamed) {
  struct Case {
    const char* text;
    const char* mentions;
  } cases[] = {
      {"{", "not readable JSON"},
      {"[]", "expected an object"},
      {R"({"bundles": {"com.x": {"sources": [1, 2, 3]}}})", "bundles.com.x.sources"},
      {R"({"bundles": {"com x": {}}})", "not a package identifier"},
      {R"({"bundles": {"com.x": {"networksOff": ["a|b"]}}})", "networksOff"},
      {R"({"bundles": {"com.x": {"keyFromServer": ""}}})", "keyFromServer"},
      {R"({"consentCountries": ["DEU"]})", "consentCountries"},
      {R"({"defaultCountry": "de"})", "defaultCountry"},
      {R"({"networks": {"a": {"fillRate": 1.5}}})", "networks.a.fillRate"},
      {R"({"networks": {"a": {"latencyMs": -1}}})", "networks.a.latencyMs"},
      {R"({"mediationOrder": ["ghost"]})", "ghost"},
      {R"({"creatives": [{"id": "x", "file": "../../etc/passwd"}]})", "inside the data folder"},
      {R"({"creatives": [{"id": "a/b", "file": "a.svg"}]})", "ids are"},
      {R"({"creatives": [{"id": "a", "file": "a.svg", "color": "red"}]})", "#RRGGBB"},
      {R"({"workerThreads": 0})", "workerThreads"},
      {R"({"workerThreads": 2.5})", "workerThreads"},
  };
  for (const auto& c : cases) {
    try {
      ParseServerConfig(c.text, "cfg.json");
      // Reached only when parsing returned without throwing. The failure is not fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, so this checks that
      // the message begins with the file name passed to the parser.
      EXPECT_EQ(what.rfind("cfg.json: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
    }
  }
}

TEST(ServerConfig, TheShippedConfigurationLoads) {
  const ServerConfig c = LoadServerConfig(std::string(SLOTS_ASSETS_DIR) + "/server/slots-server.json");
  EXPECT_FALSE(c.bundles.empty());
  EXPECT_FALSE(c.creatives.empty());
  // GB, CH, NO, IS and LI are not members of the European Union, so a consent list built from
  // membership alone would fail here.
  for (const char* cc : {"DE", "FR", "GB", "CH", "NO", "IS", "LI"})
    EXPECT_NE(std::find(c.consentCountries.begin(), c.consentCountries.end(), cc), c.consentCountries.end()) << cc;
}

TEST(ServerReplies, SourceAdsReplyPerBundle) {
  const ServerConfig c = ParseServerConfig(R"({"bundles": {
      "a.full": {"sources": [1, 3, 2, 1], "networksOff": ["x", "y"], "keyFromServer": "no", "pelorAppId": "id1",
                 "pelorBanner": "id2", "pelorInterstitial": "id3"},
      "a.bare": {}}})",
                                           "c.json");
  // The four source numbers come first, then named fields. The net field carries its own count:
  // two networks switched off give net|2|x|y, and the next field name follows directly after them.
  EXPECT_EQ(SourceAdsReply(c, "a.full"), "ad|1|3|2|1|net|2|x|y|keyFromServer|no|pelorAppId|id1|pelorBanner|id2|pelorInterstitial|id3");
  // No sources configured: zeros, which leave the game's sources as they are.
  EXPECT_EQ(SourceAdsReply(c, "a.bare"), "ad|0|0|0|0");
  // Unknown bundle: no field separator at all, so nothing changes.
  EXPECT_EQ(SourceAdsReply(c, "other.game").find('|'), std::string::npos);
}

TEST(ServerReplies, CountryFromTheAddress) {
  testing_support::ServerOnLoopback s;
  ASSERT_TRUE(s.started());
  struct Case {
    const char* address;
    const char* reply;
  } local[] = {{"127.0.0.1", "DE|1"}, {"10.1.2.3", "DE|1"}, {"192.168.0.9", "DE|1"},
               {"172.20.0.1", "DE|1"}, {"::1", "DE|1"},     {"::ffff:127.0.0.1", "DE|1"}};
  // DE is the small configuration's default country, given to local addresses without a lookup;
  // the 1 follows from DE being in its consent list.
  for (const auto& c : local) EXPECT_EQ(s.server().CountryReply(c.address), c.reply) << c.address;
  // Neither loopback nor private: looked up; what cannot be placed asks for consent.
  EXPECT_FALSE(IsLocalAddress("172.32.0.1"));
  EXPECT_FALSE(IsLocalAddress("8.8.8.8"));
  EXPECT_FALSE(IsLocalAddress("not an address"));
  EXPECT_EQ(s.server().CountryReply("not an address"), "--|1");
  CountryLookup geo("/usr/share/GeoIP/GeoIP.dat", "/usr/share/GeoIP/GeoIPv6.dat");
  // The skip stands after the checks that need no database, so those run on every machine.
  if (!geo.available()) GTEST_SKIP() << "GeoIP country database not installed";
  const std::string us = geo.CountryOf("8.8.8.8");
  EXPECT_EQ(us, "US");
  // US is not in the small configuration's consent list, hence the 0.
  EXPECT_EQ(s.server().CountryReply("8.8.8.8"), "US|0");
}

TEST(ServerReplies, HouseAdsFollowFillRatesAndTheNetworksSwitchedOff) {
  testing_support::ServerOnLoopback s;
  ASSERT_TRUE(s.started());
  eng::CurlHttpClient http;
  const std::string ad = s.base() + "/slots/house/ad?";
  struct Case {
    const char* query;
    int status;
    const char* reply;
  } cases[] = {
      {"sdk=pelor&kind=banner", 200, "fill|pelor|one|Play One|#102030"},
      {"sdk=video&kind=video", 200, "nofill"},  // fill rate 0
      // lumina never fills, harbor does; with harbor off, quill is next.
      {"sdk=mediation&kind=interstitial", 200, "fill|harbor|one|Play One|#102030"},
      {"sdk=mediation&kind=interstitial&off=harbor", 200, "fill|quill|one|Play One|#102030"},
      {"sdk=mediation&kind=video&off=harbor,quill", 200, "nofill"},
      {"sdk=mediation&kind=poster", 400, ""},
      {"sdk=nobody&kind=banner", 400, ""},
  };
  // With harbor and quill both off, only lumina remains in the mediation order, and its rate of 0
  // leads to nofill. An unknown kind or sdk is a bad request and not a nofill, so a caller's
  // mistake stays distinct from an empty result.
  for (const auto& c : cases) {
    const eng::HttpReply r = Fetch(http, ad + c.query);
    EXPECT_EQ(r.status, c.status) << c.query;
    // Only successful replies have their text pinned; for a 400 the wording is free to change.
    if (c.status == 200) {
      EXPECT_EQ(r.text, c.reply) << c.query;
    }
  }
}

TEST(ServerReplies, CreativesByIdOnlyAndBadRequestsGetShortTexts) {
  testing_support::ServerOnLoopback s;
  ASSERT_TRUE(s.started());
  eng::CurlHttpClient http;
  EXPECT_NE(Fetch(http, s.base() + "/slots/house/creative/one.svg").text.find("<svg"), std::string::npos);
  // The encoded %2F decodes to a slash, so the second path asks for ../one.svg, a name built on a
  // file that does exist. The last path has an empty id.
  for (const char* path : {"/slots/house/creative/two.svg", "/slots/house/creative/..%2Fone.svg",
                           "/slots/house/creative/../../etc/passwd", "/slots/house/creative/.svg"})
    EXPECT_EQ(Fetch(http, s.base() + path).status, 404) << path;
  // In order: no bundle, an empty one, one holding the | that separates reply fields, and one
  // holding a path. A well-formed but unknown name is no error and gets the text none below.
  for (const char* query : {"", "?bundle=", "?bundle=a%7Cb", "?bundle=..%2F"})
    EXPECT_EQ(Fetch(http, s.base() + "/slots/sourceads.php" + query).status, 400) << query;
  EXPECT_EQ(Fetch(http, s.base() + "/slots/sourceads.php?bundle=no.such.game").text, "none");

  // The access log names the path but never the query (which may carry ids).
  Fetch(http, s.base() + "/slots/house/ad?sdk=pelor&kind=banner&unit=pl-app-pub-1111111111111111/2222222222");
  // log() returns a copy, and a line appended after the call would be missing from it, so the
  // server is stopped first.
  s.Stop();
  bool sawAd = false;
  for (const auto& line : s.log()) {
    EXPECT_EQ(line.find("pl-app-pub"), std::string::npos) << line;
    EXPECT_EQ(line.find("bundle="), std::string::npos) << line;
    if (line.find("GET /slots/house/ad 200") != std::string::npos) sawAd = true;
  }
  EXPECT_TRUE(sawAd);
}

TEST(ServerExecutable, ServesOnAFreePortAndStopsOnSigterm) {
  const std::string bin = std::string(SLOTS_BINARY_DIR) + "/slots-server";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // The child becomes the real executable with its standard output going into the pipe; the parent
  // reads the chosen port from there, sends a request, then asks the child to stop.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl(bin.c_str(), bin.c_str(), "--listen", "127.0.0.1:0", static_cast<char*>(nullptr));
    // Runs only if execl failed. _exit skips the exit handlers and buffered output that the child
    // copied from the test process.
    _exit(127);
  }
  // The parent must drop its own write end, or fgets would never see the end of the stream if the
  // child died before printing a port.
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  std::array<char, 512> line{};
  int port = 0;
  while (port == 0 && fgets(line.data(), line.size(), f)) {
    const std::string l = line.data();
    if (auto at = l.find("listening on 127.0.0.1:"); at != std::string::npos) port = std::stoi(l.substr(at + 23));
  }
  ASSERT_GT(port, 0);
  eng::CurlHttpClient http;
  EXPECT_EQ(Fetch(http, "http://127.0.0.1:" + std::to_string(port) + "/slots/sourceads.php?bundle=com.dravolk.slots").text.substr(0, 3),
            "ad|");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // The read end stays open until the child is gone, so anything it prints while shutting down
  // cannot hit a closed pipe.
  fclose(f);
  // False if the signal itself ended the process, so the server has to catch SIGTERM and leave by
  // a normal exit.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Wrong arguments are expected to give 2, but a well-formed command line whose configuration file
// cannot be read gives 1.
TEST(ServerExecutable, BadArgumentsGetOneLineAndExitTwo) {
  const std::string bin = std::string(SLOTS_BINARY_DIR) + "/slots-server";
  struct Case {
    const char* args;
    int code;
    const char* says;
  } cases[] = {
      {"--listen nonsense", 2, "HOST:PORT"},
      {"--listen 127.0.0.1:70000", 2, "HOST:PORT"},
      {"--bogus", 2, "slots-server:"},
      {"--config /no/such/file.json", 1, "cannot be read"},
  };
  for (const auto& c : cases) {
    // popen captures standard output only, so the shell also redirects the error stream into it.
    FILE* p = popen((bin + " " + c.args + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    std::array<char, 512> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) text.append(buf.data(), n);
    const int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.args << ": " << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    // Exactly one line break means one complete line, with no usage text after it.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
}
