// The leaderboard service of slots-server: the same suite runs on the SQLite
// store and on the Redis store (a redis-server of the test's own on a free
// loopback port), then the HTTP side: codes, names, bodies, routes, budget.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "http/server_fixture.hpp"
#include "server/leaderboard_service.hpp"
#include "server/leaderboard_store.hpp"
#include "support/redis_server.hpp"
#include "support/temp_dir.hpp"

using namespace slots::server;
using nlohmann::json;

namespace {

// The two codes must differ, because the configuration refuses a board whose public and private
// codes are equal.
constexpr const char* kReadCode = "read-code-123";
constexpr const char* kWriteCode = "write-code-456";
// Player tokens stand for the owner of a name. They are long because the service answers 400 to
// one as short as "short".
constexpr const char* kAlice = "alice-token-0000000001";
constexpr const char* kBob = "bob-token-00000000000002";

// Numbers the key prefixes (test0:, test1: and so on), so tests that share one Redis never see
// each other's entries.
std::atomic<int> redisPrefixes{0};

enum class StoreKind { Sqlite, Redis };

// One redis-server for the whole test program, started when first needed.
testing_support::RedisOnLoopback* sharedRedis = nullptr;
// Started on first use, so a run that touches only SQLite starts no Redis. There is no lock: call
// it from the test's main thread, not from worker threads.
testing_support::RedisOnLoopback& SharedRedis() {
  if (!sharedRedis) sharedRedis = new testing_support::RedisOnLoopback();
  return *sharedRedis;
}
// GoogleTest tears environments down after the tests have run, when no fixture holds a connection
// any more. If Redis was never needed the pointer is null and the delete does nothing.
struct StopRedisAtExit : ::testing::Environment {
  void TearDown() override {
    delete sharedRedis;
    sharedRedis = nullptr;
  }
};
// The variable exists only so that registration runs during static initialisation, before the
// tests start. GoogleTest owns the environment and deletes it, so nothing here may.
[[maybe_unused]] const auto* const stopRedis = ::testing::AddGlobalTestEnvironment(new StopRedisAtExit);

// The store a test runs on: a fresh SQLite file, or fresh keys on the shared Redis.
class StoreMaker {
 public:
  // A SQLite maker takes a number as well, so the Redis prefixes may skip some. They need only be
  // unique.
  explicit StoreMaker(StoreKind kind) : kind_(kind), prefix_("test" + std::to_string(redisPrefixes++) + ":") {}
  // Skip reason when the store cannot be had.
  std::string Unavailable() {
    // An empty string means the store can be used. The word FAIL is a marker for NEED_STORE: a
    // Redis that is not installed skips the test, while one that is installed but does not run
    // fails it.
    if (kind_ == StoreKind::Sqlite) return {};
    if (!SharedRedis().installed()) return "redis-server is not installed (scripts/setup installs it)";
    if (!SharedRedis().running()) return "FAIL";
    return {};
  }
  // Each call on one maker leads to the same file or the same key prefix, so a store opened later
  // sees what an earlier one wrote.
  std::unique_ptr<LeaderboardStore> Open() {
    if (kind_ == StoreKind::Sqlite) return OpenSqliteBoard((dir_.path() / "board.db").string());
    return OpenRedisBoard("127.0.0.1", SharedRedis().port(), prefix_);
  }

 private:
  StoreKind kind_;
  std::string prefix_;
  testing_support::TempDir dir_{"board"};
};

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they are
// written in. Inside SetUp they leave before the store is opened, and GoogleTest then does not run
// the test body.
#define NEED_STORE(maker)                                                            \
  do {                                                                               \
    const std::string why = (maker).Unavailable();                                   \
    if (why == "FAIL") FAIL() << "redis-server did not start on a free loopback port"; \
    if (!why.empty()) GTEST_SKIP() << why;                                           \
  } while (false)

class BoardStores : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    NEED_STORE(maker_);
    store_ = maker_.Open();
  }
  // Declared before store_: members are destroyed in reverse order, so the store is closed before
  // the maker and its temporary folder go.
  StoreMaker maker_{GetParam()};
  std::unique_ptr<LeaderboardStore> store_;
};

// Puts order, score and rank into one string, so a single comparison covers all three. Bea with
// 300 points in second place reads Bea=300#2, and an empty list gives an empty string.
std::string Names(const std::vector<BoardEntry>& list) {
  std::string s;
  for (const auto& e : list) s += (s.empty() ? "" : ",") + e.name + "=" + std::to_string(e.score) + "#" + std::to_string(e.rank);
  return s;
}

}  // namespace

TEST_P(BoardStores, AddsRaisesKeepsAndRefusesAnotherPlayersName) {
  EXPECT_EQ(store_->Add("Alice", kAlice, 500), AddResult::Added);
  EXPECT_EQ(store_->Add("Alice", kAlice, 900), AddResult::Raised);
  EXPECT_EQ(store_->Add("Alice", kAlice, 100), AddResult::Kept);  // a lower balance never lowers the entry
  // The token decides who owns the name, not the score: 5000 would beat 900, yet the entry stays
  // as it was.
  EXPECT_EQ(store_->Add("Alice", kBob, 5000), AddResult::NameTaken);
  EXPECT_EQ(store_->Add("Bob", kBob, 5000), AddResult::Added);
  // Alice keeps the 900 from the raise and is second, because Bob came in above her with 5000.
  EXPECT_EQ(store_->Find("Alice"), (BoardEntry{"Alice", 900, 2}));
  EXPECT_EQ(store_->Find("Bob"), (BoardEntry{"Bob", 5000, 1}));
  EXPECT_EQ(store_->Find("Nobody"), std::nullopt);
  EXPECT_EQ(store_->Find("alice"), std::nullopt);  // names are exact
}

TEST_P(BoardStores, OrdersByScoreThenNameWithTheSameRanksEverywhere) {
  // Cid goes in before Bea with the same 300 points, so a store that kept ties in the order they
  // were added would fail. The tie is broken by name, and the two still get separate ranks, 2 and
  // 3.
  store_->Add("Cid", "cid-token-0000000000003", 300);
  store_->Add("Bea", "bea-token-0000000000002", 300);
  store_->Add("Ann", "ann-token-0000000000001", 100);
  // The highest score allowed has 16 digits and must come back digit for digit.
  store_->Add("Dan", "dan-token-0000000000004", kMaxBoardScore);
  // Zero is a valid score and gets a place on the board.
  store_->Add("Eve", "eve-token-0000000000005", 0);
  EXPECT_EQ(Names(store_->Top(10)), "Dan=1000000000000000#1,Bea=300#2,Cid=300#3,Ann=100#4,Eve=0#5");
  EXPECT_EQ(Names(store_->Top(2)), "Dan=1000000000000000#1,Bea=300#2");
  // Find works out a rank for one name, Top for a whole list. Each entry must come out the same
  // both ways.
  for (const auto& e : store_->Top(10)) EXPECT_EQ(store_->Find(e.name), e) << e.name;
}

// Twelve threads race for one free name, each with its own token. A store that first looked the
// name up and then wrote it in a separate step could report Added to two of them.
TEST_P(BoardStores, ConcurrentAddsOfOneNewNameLetExactlyOnePlayerWin) {
  constexpr int kPlayers = 12;
  std::atomic<int> added{0}, taken{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kPlayers; ++i)
    threads.emplace_back([&, i] {
      // Starting from 1000000 gives each token the same length, whatever the thread's number.
      const std::string token = "racer-token-" + std::to_string(1000000 + i);
      // The scores run from 100 to 111, but a higher one does not help: whoever comes first holds
      // the name.
      const AddResult r = store_->Add("Racer", token, 100 + i);
      (r == AddResult::Added ? added : taken)++;
      EXPECT_TRUE(r == AddResult::Added || r == AddResult::NameTaken);
    });
  // The counters and the board are read only after each thread has ended.
  for (auto& t : threads) t.join();
  EXPECT_EQ(added.load(), 1);
  EXPECT_EQ(taken.load(), kPlayers - 1);
  EXPECT_EQ(store_->Top(10).size(), 1u);
}

TEST_P(BoardStores, TheBoardOutlivesItsStoreObject) {
  store_->Add("Keeper", kAlice, 77);
  // Open runs before the assignment drops the old store, so for a moment both are open on the same
  // data. The new one must find the entry in the file or in Redis, not in memory.
  store_ = maker_.Open();
  EXPECT_EQ(store_->Find("Keeper"), (BoardEntry{"Keeper", 77, 1}));
}

// The lambda names the runs Sqlite and Redis in place of plain numbers. GoogleTest accepts only
// unique names made of letters, digits and underscores here.
INSTANTIATE_TEST_SUITE_P(BothStores, BoardStores, ::testing::Values(StoreKind::Sqlite, StoreKind::Redis),
                         [](const auto& info) { return info.param == StoreKind::Sqlite ? "Sqlite" : "Redis"; });

TEST(BoardStoreOpening, BadStoreSettingsGetOneLine) {
  testing_support::TempDir dir{"board"};
  // In turn: an unknown scheme, no host, port 0, a port above 65535, a blank in the host, and
  // sqlite: with nothing after the colon.
  for (const char* spec : {"mysql://x", "redis://", "redis://host:0", "redis://host:99999", "redis://a b:1", "sqlite:"}) {
    try {
      OpenBoard(spec, dir.path().string());
      // Reached only when OpenBoard did not throw. An exception of another type than StoreError is
      // not caught below and fails the test as well.
      ADD_FAILURE() << "accepted " << spec;
    } catch (const StoreError& e) {
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
  }
  // Nothing listens there: a clear refusal, no hang.
  const int port = testing_support::FreeLoopbackPort();
  EXPECT_THROW(OpenBoard("redis://127.0.0.1:" + std::to_string(port), "."), StoreError);
  // SQLite creates a missing file but not a missing folder, so opening has to fail.
  EXPECT_THROW(OpenSqliteBoard((dir.path() / "no-such-folder" / "b.db").string()), StoreError);
  // The bare word sqlite, unlike the form with a colon refused above, puts the file leaderboard.db
  // into the folder given as the second argument.
  EXPECT_NE(OpenBoard("sqlite", dir.path().string()), nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "leaderboard.db"));
}

// --- the HTTP side ------------------------------------------------------------

namespace {

// Adds a board to the plain ad configuration. The default budget of 1000 is far above what one
// test sends, so no 429 gets in the way of the status a test looks for.
std::string ConfigWithBoard(double perSecond = 1000, double burst = 1000) {
  json c = json::parse(testing_support::kSmallServerConfig);
  c["leaderboard"] = {{"publicCode", kReadCode}, {"privateCode", kWriteCode}, {"requestsPerSecond", perSecond}, {"burst", burst}};
  return c.dump();
}

class BoardServer : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    NEED_STORE(maker_);
    // The server takes the store over, while the maker stays with the fixture and keeps the folder
    // behind it alive.
    server_ = std::make_unique<testing_support::ServerOnLoopback>(ConfigWithBoard(), maker_.Open());
    ASSERT_TRUE(server_->started());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->server().port());
  }
  // A null code sends no header at all, which the server answers differently (401) from a wrong
  // code (403).
  httplib::Result Get(const std::string& path, const char* code = kReadCode) {
    httplib::Headers h;
    if (code) h.emplace(kLeaderboardCodeHeader, code);
    return client_->Get(path, h);
  }
  httplib::Result Post(const std::string& body, const char* code = kWriteCode) {
    httplib::Headers h;
    if (code) h.emplace(kLeaderboardCodeHeader, code);
    return client_->Post("/slots/leaderboard/scores", h, body, "application/json");
  }
  // Only builds the JSON body of an add; Post sends it.
  static std::string Add(const std::string& name, int64_t score, const std::string& player = kAlice) {
    return json{{"name", name}, {"score", score}, {"player", player}}.dump();
  }

  // The order matters at the end of a test: the client goes first, then the server with its store,
  // and the maker's folder last.
  StoreMaker maker_{GetParam()};
  std::unique_ptr<testing_support::ServerOnLoopback> server_;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace

TEST_P(BoardServer, AddReadTopAndOnePlayerWithItsRank) {
  auto r = Post(Add("  Alice ", 1234));
  // A Result is empty when no reply came at all, so it is checked before it is dereferenced.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The blanks around the name are cut before it is stored, so the lookups for plain Alice further
  // down find this entry.
  EXPECT_EQ(json::parse(r->body)["entry"], (json{{"rank", 1}, {"name", "Alice"}, {"score", 1234}}));  // trimmed
  ASSERT_EQ(Post(Add("Bob", 9999, kBob))->status, 200);
  r = Get("/slots/leaderboard/top?count=5");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(json::parse(r->body)["entries"].size(), 2u);
  EXPECT_EQ(json::parse(r->body)["entries"][0]["name"], "Bob");
  r = Get("/slots/leaderboard/player?name=Alice");
  EXPECT_EQ(json::parse(r->body)["entry"]["rank"], 2);
  r = Get("/slots/leaderboard/player?name=Carol");
  // A name that is not on the board is no error: the reply is a 200 whose entry is null.
  EXPECT_EQ(r->status, 200);
  EXPECT_TRUE(json::parse(r->body)["entry"].is_null());
  // Another player's add under a held name.
  r = Post(Add("Alice", 50000, kBob));
  // The store's NameTaken reaches the client as 409. The 50000 points would have raised Alice's
  // 1234, but the token is not hers.
  EXPECT_EQ(r->status, 409);
  EXPECT_EQ(json::parse(Get("/slots/leaderboard/player?name=Alice")->body)["entry"]["score"], 1234);
}

// A missing code gets 401 and a wrong one 403. The private code may read too, but the public one
// may not write. The wrong read code is the right one without its last character, so comparing
// only a prefix would let it in.
TEST_P(BoardServer, CodesAreRequiredAndThePublicOneNeverWrites) {
  struct Case {
    const char* what;
    std::function<httplib::Result()> call;
    int status;
  } cases[] = {
      {"read without a code", [&] { return Get("/slots/leaderboard/top", nullptr); }, 401},
      {"read with a wrong code", [&] { return Get("/slots/leaderboard/top", "read-code-12"); }, 403},
      {"read with the private code", [&] { return Get("/slots/leaderboard/top", kWriteCode); }, 200},
      {"write without a code", [&] { return Post(Add("Alice", 1), nullptr); }, 401},
      {"write with the public code", [&] { return Post(Add("Alice", 1), kReadCode); }, 403},
      {"code in the address instead", [&] { return Get(std::string("/slots/leaderboard/top?code=") + kReadCode, nullptr); }, 401},
  };
  for (auto& c : cases) {
    auto r = c.call();
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what;
  }
  // The two refused writes must have left nothing behind.
  EXPECT_TRUE(json::parse(Get("/slots/leaderboard/top")->body)["entries"].empty());
  // The access log names paths only: no code, no query, no player token.
  for (const auto& line : server_->log()) {
    EXPECT_EQ(line.find(kReadCode), std::string::npos) << line;
    EXPECT_EQ(line.find(kWriteCode), std::string::npos) << line;
    EXPECT_EQ(line.find(kAlice), std::string::npos) << line;
  }
}

TEST_P(BoardServer, BadNamesScoresBodiesAndRoutesGet4xx) {
  // Names of 2 and 17 characters are refused, while Bob with 3 passes elsewhere. A score must be a
  // whole JSON number from 0 to kMaxBoardScore, so 12.5 and the string "12" both fail. The last
  // two bodies get 413 instead of 400, which shows that size is judged before content: 70 KiB of
  // blanks is not valid JSON either.
  struct Case {
    std::string body;
    int status;
  } posts[] = {
      {Add("Al", 1), 400},
      {Add("Seventeen-chars-x", 1), 400},
      {Add("<color=red>X", 1), 400},
      {Add("Tab\there", 1), 400},
      {Add("Ünïcode", 1), 400},
      {Add("   ", 1), 400},
      {Add("Okay", -1), 400},
      {Add("Okay", kMaxBoardScore + 1), 400},
      {R"({"name": "Okay", "score": 12.5, "player": "alice-token-0000000001"})", 400},
      {R"({"name": "Okay", "score": "12", "player": "alice-token-0000000001"})", 400},
      {R"({"name": "Okay", "score": 12})", 400},
      {R"({"name": "Okay", "score": 12, "player": "short"})", 400},
      {"{not json", 400},
      {"[1, 2]", 400},
      {"", 400},
      {Add(std::string(2000, 'a'), 1), 413},
      {std::string(70 * 1024, ' '), 413},
  };
  for (const auto& c : posts) {
    auto r = Post(c.body);
    // Only the first 80 characters go into the message, because two of the bodies are very long.
    ASSERT_TRUE(r) << c.body.substr(0, 80);
    EXPECT_EQ(r->status, c.status) << c.body.substr(0, 80);
  }
  // A count may go up to 100, so 100 passes while 0, 101 and abc do not. The name in a lookup
  // follows the same rules as in an add: %3Cb%3E decodes to a tag and is refused. The scores route
  // takes adds only, so reading it gives 404.
  struct GetCase {
    const char* path;
    int status;
  } gets[] = {
      {"/slots/leaderboard/top?count=0", 400},     {"/slots/leaderboard/top?count=101", 400},
      {"/slots/leaderboard/top?count=abc", 400},   {"/slots/leaderboard/top?count=100", 200},
      {"/slots/leaderboard/player", 400},          {"/slots/leaderboard/player?name=x", 400},
      {"/slots/leaderboard/player?name=%3Cb%3E", 400}, {"/slots/leaderboard/nowhere", 404},
      {"/slots/leaderboard/scores", 404},
  };
  for (const auto& g : gets) {
    auto r = Get(g.path);
    ASSERT_TRUE(r) << g.path;
    EXPECT_EQ(r->status, g.status) << g.path;
  }
  // Not one of the refused posts may have stored an entry.
  EXPECT_TRUE(json::parse(Get("/slots/leaderboard/top")->body)["entries"].empty());
}

INSTANTIATE_TEST_SUITE_P(BothStores, BoardServer, ::testing::Values(StoreKind::Sqlite, StoreKind::Redis),
                         [](const auto& info) { return info.param == StoreKind::Sqlite ? "Sqlite" : "Redis"; });

TEST(BoardBudget, EachAddressHasItsOwnRequestBudget) {
  testing_support::TempDir dir{"board"};
  // Two requests per second, with a burst of three.
  LeaderboardConfig config{kReadCode, kWriteCode, 2, 3};
  LeaderboardService service(config, OpenSqliteBoard((dir.path() / "b.db").string()));
  auto now = LeaderboardService::Clock::now();
  // The service reads the time through this lambda, and now is captured by reference, so adding to
  // it moves the clock without any sleeping.
  service.SetClock([&] { return now; });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(service.Top("10.0.0.1", kReadCode, false, "").status, 200) << i;
  // The first three requests used up the burst and the clock has stood still, so the fourth finds
  // nothing left.
  EXPECT_EQ(service.Top("10.0.0.1", kReadCode, false, "").status, 429);
  EXPECT_EQ(service.Top("10.0.0.2", kReadCode, false, "").status, 200);  // another address is not held up
  now += std::chrono::milliseconds(500);                                  // two per second: one more
  EXPECT_EQ(service.Top("10.0.0.1", kReadCode, false, "").status, 200);
  // Half a second at two per second gave back one request, not the whole burst, and the line above
  // spent it.
  EXPECT_EQ(service.Top("10.0.0.1", kReadCode, false, "").status, 429);
  // A refused request costs budget too, so guessing codes is slow.
  EXPECT_EQ(service.Add("10.0.0.3", "guess-0001", "{}").status, 403);
}

TEST(BoardBudget, AServerWithoutCodesOrStoreAnswers503) {
  // With no codes and no store the board is switched off, and even a read that carries a code gets
  // 503.
  LeaderboardService off({}, nullptr);
  EXPECT_EQ(off.Top("10.0.0.1", kReadCode, false, "").status, 503);
  testing_support::ServerOnLoopback plain;  // the ad configuration has no leaderboard
  ASSERT_TRUE(plain.started());
  httplib::Client c("127.0.0.1", plain.server().port());
  auto r = c.Get("/slots/leaderboard/top", {{kLeaderboardCodeHeader, kReadCode}});
  ASSERT_TRUE(r);
  // The route is still there on such a server: the answer is 503, neither a 404 nor a complaint
  // about the code.
  EXPECT_EQ(r->status, 503);
}

TEST(BoardConfig, CodesAreCheckedWithoutShowingThem) {
  // mentions is the part of the message that names the setting at fault, so whoever edits the file
  // can find it. The cases are a missing code, one that is too short, two equal ones and a burst
  // of zero.
  struct Case {
    const char* board;
    const char* mentions;
  } cases[] = {
      {R"({"publicCode": "abcdefgh"})", "leaderboard.privateCode"},
      {R"({"publicCode": "short", "privateCode": "abcdefghij"})", "leaderboard.publicCode"},
      {R"({"publicCode": "same-code-1", "privateCode": "same-code-1"})", "must differ"},
      {R"({"publicCode": "abcdefgh", "privateCode": "abcdefghi", "burst": 0})", "leaderboard.burst"},
  };
  for (const auto& c : cases) {
    json cfg = json::parse(testing_support::kSmallServerConfig);
    cfg["leaderboard"] = json::parse(c.board);
    try {
      ParseServerConfig(cfg.dump(), "cfg.json");
      // Reached only when the configuration was accepted.
      ADD_FAILURE() << c.board;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
      // Checked for each case, though only the one with equal codes could let this value slip into
      // its message.
      EXPECT_EQ(std::string(e.what()).find("same-code-1"), std::string::npos) << e.what();
    }
  }
  // The configuration that ships with the assets has to pass the same checks and have its board
  // switched on.
  const ServerConfig shipped = LoadServerConfig(std::string(SLOTS_ASSETS_DIR) + "/server/slots-server.json");
  EXPECT_TRUE(shipped.leaderboard.enabled());
}
