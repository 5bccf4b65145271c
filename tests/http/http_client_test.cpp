// The GET client: query building, the scripted fake, and libcurl against a
// real server on loopback (replies, errors, the size cap, the timeout, and
// the reply reaching a routine on the frame loop's thread).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "http/server_fixture.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/http/fake_http_client.hpp"
#include "platform/http/http_service.hpp"

using namespace eng;

namespace {

// Waits (outside any frame loop) for a request to finish.
HttpReply Wait(const std::shared_ptr<HttpRequest>& r, double seconds = 15) {
  // steady_clock cannot be set back or forward, so a change of the system's time neither cuts the
  // wait short nor stretches it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!r->Done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Not fatal: past the deadline the caller still gets whatever reply() holds, and the address in
  // the message tells which of several inline calls hung.
  EXPECT_TRUE(r->Done()) << r->url();
  return r->reply();
}

// http and url must be set before Fetch is started, since the routine reads both when it runs.
struct Fetcher final : Behaviour {
  HttpClient* http = nullptr;
  std::string url;
  bool finished = false;
  HttpReply reply;
  std::thread::id resumedOn;
  Routine Fetch() {
    reply = co_await AwaitReply(http->Get(url));
    resumedOn = std::this_thread::get_id();
    // Set last, so a loop that sees finished also finds reply and resumedOn filled in. A plain
    // bool is enough only while the routine resumes on the thread that polls it, which the timeout
    // test checks.
    finished = true;
  }
};

}  // namespace

// Encoding goes byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9, and the line break after
// them becomes %0A.
TEST(HttpQuery, PercentEncodesEverythingButUnreservedCharacters) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"com.dravolk.slots", "com.dravolk.slots"},
      {"a b&c=d", "a%20b%26c%3Dd"},
      {"x?y#z/..", "x%3Fy%23z%2F.."},
      {"~_-", "~_-"},
      {"\xC3\xA9\n", "%C3%A9%0A"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
  // The & inside the value turns into %26, so it cannot be taken for the start of another
  // parameter.
  EXPECT_EQ(WithQuery("http://h/p", {{"bundle", "a&b"}}), "http://h/p?bundle=a%26b");
  // An address that already has a query is continued with & instead of a second question mark, and
  // an empty value keeps its equals sign.
  EXPECT_EQ(WithQuery("http://h/p?x=1", {{"k", "v"}, {"n", ""}}), "http://h/p?x=1&k=v&n=");
}

TEST(FakeHttp, RepliesFailsAndHoldsAsScripted) {
  FakeHttpClient fake;
  fake.Reply("http://s/a", "ad|1");
  // A trailing * scripts a prefix: this entry answers the longer address with a query that is
  // asked for below.
  fake.Reply("http://s/pre*", "prefix");
  fake.Fail("http://s/b", "timed out");

  EXPECT_EQ(Wait(fake.Get("http://s/a")).text, "ad|1");
  EXPECT_EQ(Wait(fake.Get("http://s/prefix?x=1")).text, "prefix");
  EXPECT_EQ(Wait(fake.Get("http://s/b")).error, "timed out");
  // An address nobody scripted ends with an error, so a test with a typo fails instead of waiting
  // out the deadline.
  EXPECT_FALSE(Wait(fake.Get("http://s/unknown")).error.empty());

  fake.Hold(true);
  auto held = fake.Get("http://s/a");
  EXPECT_FALSE(held->Done());
  // Release finishes the held request before it returns, which is why the next line checks Done()
  // without waiting.
  fake.Release();
  ASSERT_TRUE(held->Done());
  EXPECT_EQ(held->reply().text, "ad|1");
  // Four answered requests and the held one make five. The failed and the unscripted address count
  // too, and the address asked for twice counts twice.
  EXPECT_EQ(fake.requested().size(), 5u);
}

TEST(CurlHttp, TalksToTheServerOnLoopback) {
  testing_support::ServerOnLoopback s;
  ASSERT_TRUE(s.started());
  CurlHttpClient http;

  const HttpReply ads = Wait(http.Get(WithQuery(s.base() + "/slots/sourceads.php", {{"bundle", "com.example.game"}})));
  EXPECT_TRUE(ads.ok()) << ads.error;
  EXPECT_EQ(ads.status, 200);
  EXPECT_EQ(ads.text, "ad|2|2|3|2|net|1|harbor|keyFromServer|yes|pelorBanner|pl-app-pub-1111111111111111/2222222222");

  const HttpReply cc = Wait(http.Get(s.base() + "/slots/country-code.php"));
  EXPECT_EQ(cc.text, "DE|1");

  // Errors: a 4xx, an unknown path, nobody listening, a scheme that is not http(s).
  const HttpReply bad = Wait(http.Get(s.base() + "/slots/sourceads.php"));
  EXPECT_FALSE(bad.ok());
  // An HTTP error keeps its status, but its body is not passed on as text.
  EXPECT_EQ(bad.status, 400);
  EXPECT_TRUE(bad.text.empty());
  EXPECT_EQ(Wait(http.Get(s.base() + "/nothing/here")).status, 404);
  // Copied before Stop, so the next request goes to the port that has just been closed.
  const std::string closed = s.base();
  s.Stop();
  const HttpReply refused = Wait(http.Get(closed + "/slots/country-code.php"));
  EXPECT_FALSE(refused.error.empty());
  // Status 0 sets "no HTTP reply at all" apart from an error the server itself sent, such as the
  // 400 above.
  EXPECT_EQ(refused.status, 0);
  // libcurl can read local files by itself, so the client has to turn this scheme down.
  EXPECT_FALSE(Wait(http.Get("file:///etc/passwd")).error.empty());
}

TEST(CurlHttp, ALongerReplyThanTheCapIsAnError) {
  testing_support::ServerOnLoopback s;
  ASSERT_TRUE(s.started());
  // The settings are the timeout in seconds, then the largest body in bytes. A body past 16 bytes
  // gives an error and no text, not the first 16 bytes.
  CurlHttpClient small({10, 16});
  const HttpReply r = Wait(small.Get(s.base() + "/slots/house/creative/one.svg"));
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.text.empty());
  EXPECT_NE(r.error.find("larger than 16"), std::string::npos) << r.error;
  // At the cap exactly it is a reply.
  CurlHttpClient exact({10, 4});
  // The body is 4 characters long, the same as the cap, so only a body strictly longer may be
  // refused.
  EXPECT_EQ(Wait(exact.Get(s.base() + "/slots/country-code.php")).text, "DE|1");
}

TEST(CurlHttp, ASlowServerHitsTheTimeoutWhileFramesGoOn) {
  // The server holds its answer for 1500 ms, five times the client's 0.3 s timeout below, so the
  // timeout comes first.
  testing_support::ServerOnLoopback s(R"({"networks": {"pelor": {"fillRate": 1, "latencyMs": 1500}},
                                         "creatives": [{"id": "one", "file": "one.svg"}]})");
  ASSERT_TRUE(s.started());
  CurlHttpClient http({0.3, 64 * 1024});
  Engine e;
  HeadlessRunner run{e};
  auto& f = e.CreateGameObject("fetch").AddComponent<Fetcher>();
  f.http = &http;
  f.url = s.base() + "/slots/house/ad?sdk=pelor&kind=banner";
  f.StartCoroutine(f.Fetch());
  int frames = 0;
  // An upper bound, so a routine that never resumes fails the test instead of hanging it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!f.finished && std::chrono::steady_clock::now() < until) {
    run.RunFrames(1);
    ++frames;
    // Keeps the loop from spinning. At about 2 ms a frame, the 0.3 s wait leaves room for far more
    // than the 5 frames asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(f.finished);
  EXPECT_GT(frames, 5) << "frames must run while the request waits";
  EXPECT_FALSE(f.reply.error.empty());
  EXPECT_EQ(f.resumedOn, std::this_thread::get_id());
}

TEST(CurlHttp, ClosingTheClientFinishesWhatIsInFlight) {
  testing_support::ServerOnLoopback s(R"({"networks": {"pelor": {"fillRate": 1, "latencyMs": 1500}}})");
  ASSERT_TRUE(s.started());
  std::shared_ptr<HttpRequest> r;
  {
    // The inner scope destroys the client about 50 ms into a request the server would answer after
    // 1500 ms. The request itself lives on through the shared pointer outside.
    CurlHttpClient http;
    r = http.Get(s.base() + "/slots/house/ad?sdk=pelor&kind=banner");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // No Wait here: the client's destructor must have finished the request, with an error, by the
  // time it returns.
  ASSERT_TRUE(r->Done());
  EXPECT_FALSE(r->reply().error.empty());
}

TEST(HttpServiceHook, RepliesReachWaitingRoutinesOnTheFrameTheyComeIn) {
  auto fake = std::make_shared<FakeHttpClient>();
  fake->Reply("http://s/a", "ok");
  fake->Hold(true);
  Engine e;
  HeadlessRunner run{e};
  // The service and the test share one fake, so the test can release the reply while the service
  // waits for it.
  auto& http = e.services().Add<HttpService>(fake);
  struct Waiter final : Behaviour {
    HttpService* http = nullptr;
    std::string text;
    Routine Go() { text = (co_await AwaitReply(http->Get("http://s/a"))).text; }
  };
  auto& w = e.CreateGameObject("w").AddComponent<Waiter>();
  w.http = &http;
  w.StartCoroutine(w.Go());
  // While the reply is held, frames pass and the routine stays suspended, with its request counted
  // as in flight.
  run.RunFrames(3);
  EXPECT_EQ(http.inFlight(), 1u);
  EXPECT_TRUE(w.text.empty());
  fake->Release();
  // Release runs between frames. A single frame afterwards must both resume the routine and take
  // the request off the in-flight count.
  run.RunFrames(1);
  EXPECT_EQ(w.text, "ok");
  EXPECT_EQ(http.inFlight(), 0u);
}
