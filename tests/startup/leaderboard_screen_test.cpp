// The leaderboard screen "LeaderBoardSampleScene" and its client, against a
// scripted service (and, at the end, against slots-server on loopback).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "http/server_fixture.hpp"
#include "platform/http/curl_http_client.hpp"
#include "profile/handoff.hpp"
#include "server/leaderboard_store.hpp"
#include "slot_engine/orvent_slots.hpp"

#include <chrono>
#include <thread>
#include "startup/leaderboard_sample.hpp"
#include "startup_fixture.hpp"

using namespace startup_test;
using nlohmann::json;

namespace {

// Replies are looked up by the full address text, so these builders have to match what the client
// requests down to the query string. Reads are keyed by the bare address, while AddKey puts the
// method in front. Names are joined in unescaped, which suits test names that need no URL
// escaping.
std::string Top() { return std::string(kBoard) + "/slots/leaderboard/top?count=100"; }
std::string Player(const std::string& name) { return std::string(kBoard) + "/slots/leaderboard/player?name=" + name; }
std::string AddKey() { return std::string("POST ") + kBoard + "/slots/leaderboard/scores"; }

// A list of string-and-value pairs becomes a JSON object in nlohmann, so the nested braces give
// {"entry": {"name", "score", "rank"}}.
std::string Entry(const std::string& name, int64_t score, int64_t rank) {
  return json{{"entry", {{"name", name}, {"score", score}, {"rank", rank}}}}.dump();
}
// A null entry is a successful answer meaning that nobody holds the name, so a lookup that gets it
// lets the name through.
std::string NoEntry() { return R"({"entry": null})"; }
// Rows come out already ranked: List(3) gives Player0 with 10000 at rank 1, Player1 with 9999 at
// rank 2 and Player2 with 9998 at rank 3.
std::string List(int n) {
  json list = json::array();
  for (int i = 0; i < n; ++i) list.push_back({{"name", "Player" + std::to_string(i)}, {"score", 10000 - i}, {"rank", i + 1}});
  return json{{"entries", list}}.dump();
}

// The base Game is built first, so settings and the HTTP client exist when this constructor fills
// them. Score::coins outlives a single test, hence it is set on each construction. With storedName
// left null nothing is stored and the screen asks for a name; with a name it submits straight
// away.
struct Screen : Game {
  explicit Screen(double coins = 1234.9, const char* storedName = nullptr) {
    slots::Score::coins = coins;
    if (storedName) settings->SetString("playerName", storedName);
    http.Reply(Top(), List(3));
  }
  // Replies and settings that opening depends on must be in place before this call, because the
  // scene sends its first requests within these two frames.
  void Open() {
    engine.LoadSceneNow(slots::kLeaderBoardSceneName);
    run.RunFrames(2);
  }
  slots::LeaderBoardSample& screen() { return *engine.FindObjectOfType<slots::LeaderBoardSample>(); }
  eng::LeaderboardClient& client() { return *engine.FindObjectOfType<eng::LeaderboardClient>(); }
  // Each comparison adds 0 or 1, so the sum is the number of score submissions made so far;
  // lookups and list fetches are not counted.
  size_t Posts() {
    size_t n = 0;
    for (const auto& c : http.calls()) n += c.method == "POST";
    return n;
  }
  // Needs a drawn frame with exactly one text field. The tap, 5 pixels inside the field's top-left
  // corner, gives it focus. Typed text is added to what the field already holds, so "Dave"
  // followed by "2" leaves "Dave2".
  void EnterName(const std::string& name) {
    auto fields = engine.gui().drawList().All(eng::GuiCommandKind::TextField);
    ASSERT_EQ(fields.size(), 1u);
    TapAt({fields[0]->rect.x + 5, fields[0]->rect.y + 5});
    Type(name);
  }
};

}  // namespace

TEST(LeaderBoardScreen, AStoredNameSubmitsTheWholeBalanceAtOnceAndShowsThePosition) {
  Screen s(1234.9, "Alice");
  s.http.Reply(AddKey(), R"({"result": "added", "entry": {"name": "Alice", "score": 1234, "rank": 2}})");
  s.http.Reply(Player("Alice"), Entry("Alice", 1234, 2));
  s.Open();
  ASSERT_EQ(s.Posts(), 1u);
  // The submission is the first request of all, sent ahead of any fetch, so front() is the add.
  const eng::HttpCall& add = s.http.calls().front();
  const json body = json::parse(add.body);
  EXPECT_EQ(body["name"], "Alice");
  EXPECT_EQ(body["score"], 1234);  // 1234.9 coins, truncated
  EXPECT_EQ(body["player"].get<std::string>().size(), 32u);
  // The write code travels in its header, never in the address.
  ASSERT_EQ(add.headers.size(), 1u);
  EXPECT_EQ(add.headers[0], (std::pair<std::string, std::string>{"X-Leaderboard-Code", kWriteCode}));
  for (const auto& c : s.http.calls()) {
    EXPECT_EQ(c.url.find(kWriteCode), std::string::npos) << c.url;
    EXPECT_EQ(c.url.find(kReadCode), std::string::npos) << c.url;
  }
  // Both the read and the write code contain "code-", so one search of the log covers the two of
  // them.
  for (const auto& line : s.log.lines()) EXPECT_EQ(line.find("code-"), std::string::npos) << line;
  EXPECT_NE(s.Shown("Your position"), nullptr);
  EXPECT_NE(s.Shown("Alice"), nullptr);
  // The player's own row is picked out in yellow, unlike the black heading.
  EXPECT_EQ(s.Shown("Alice")->textColor, eng::Color::Yellow());
  EXPECT_NE(s.Shown("RANK"), nullptr);
  EXPECT_EQ(s.Shown("RANK")->textColor, eng::Color::Black());
  EXPECT_EQ(s.Shown("Total Score: 1234"), nullptr);  // only while a name is asked for
  EXPECT_EQ(s.Shown("(loading...)"), nullptr);
  // The same player token on every add.
  const std::string token = body["player"];
  // The token sent is also the one kept in the settings, which is what lets a later add identify
  // the same player.
  EXPECT_EQ(s.settings->GetString(eng::kLeaderboardPlayerKey), token);
}

TEST(LeaderBoardScreen, ListsAtMostEighteenRowsAndDrawsNamesAsPlainTextInTheirColumn) {
  Screen s(500, "Alice");
  s.http.Reply(Top(), List(25));
  // The balance of 500 is below the 900 already on the board, so the service answers "kept"
  // instead of "added", and the screen must still show the list.
  s.http.Reply(AddKey(), R"({"result": "kept"})");
  s.http.Reply(Player("Alice"), Entry("Alice", 900, 30));
  s.Open();
  EXPECT_NE(s.Shown("Player17"), nullptr);
  EXPECT_EQ(s.Shown("Player18"), nullptr);  // the 19th entry
  // Shown matches the whole text, so "18" can only be the rank cell of Player17; neither a name
  // such as "Player18" nor a score such as 9982 would satisfy it.
  EXPECT_NE(s.Shown("18"), nullptr);
  EXPECT_EQ(s.Shown("19"), nullptr);
  const eng::GuiDrawCommand* name = s.Shown("Player0");
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->richText);
  // The name's cell is its 190-unit column of the 350-wide design, scaled to the screen.
  const float scale = static_cast<float>(s.engine.screen().width) / 350.0f;
  // On a 700-pixel-wide screen, for example, the scale would be 2 and the cell 380 pixels wide.
  EXPECT_NEAR(name->rect.width, 190 * scale, 0.01);
  // Everything lies inside the screen.
  for (const auto& c : s.engine.gui().drawList().commands)
    EXPECT_LE(c.rect.y + c.rect.height, static_cast<float>(s.engine.screen().height) + 0.5f) << c.text;
}

TEST(LeaderBoardScreen, EntriesWhoseNamesBreakTheRuleAreLeftOut) {
  Screen s(500, "Alice");
  s.http.Reply(Top(), R"({"entries": [{"name": "<color=red>Boss</color>", "score": 99999, "rank": 1},
                                       {"name": "Bob", "score": 5, "rank": 2}]})");
  s.http.Reply(AddKey(), R"({"result": "kept"})");
  s.http.Reply(Player("Alice"), Entry("Alice", 1, 3));
  s.Open();
  // The entry with markup is dropped when the reply is read, not merely hidden when drawn. "Bob",
  // at three letters, is just long enough to stay.
  ASSERT_EQ(s.client().ToListHighToLow().size(), 1u);
  EXPECT_EQ(s.client().ToListHighToLow()[0].playerName, "Bob");
  EXPECT_EQ(s.engine.gui().drawList().FindTextContaining("Boss"), nullptr);
}

TEST(LeaderBoardScreen, ANewNameIsCheckedOnceEvenWhenSaveIsPressedTwiceThenKept) {
  Screen s(777);
  s.Open();
  EXPECT_NE(s.Shown("Total Score: 777"), nullptr);
  EXPECT_NE(s.Shown("(loading...)"), nullptr);
  EXPECT_EQ(s.Posts(), 0u);
  s.EnterName("Carol");
  // Holding the replies keeps the first lookup unanswered while the second press arrives; with
  // instant answers the double press would not overlap anything.
  s.http.Hold(true);
  s.http.Reply(Player("Carol"), NoEntry());
  ASSERT_TRUE(s.Tap("Save Score"));
  ASSERT_TRUE(s.Tap("Save Score"));
  EXPECT_EQ(s.client().lookupsStarted(), 1);
  // The name is not stored until the service has answered, so an interrupted check leaves the
  // player unnamed.
  EXPECT_EQ(s.settings->GetString("playerName"), "");
  s.http.Reply(AddKey(), R"({"result": "added"})");
  // Each Release lets through what is waiting, and the frames after it let the screen react and
  // send its next request. That is why releasing and running frames alternate: lookup first, then
  // the add, then what follows it.
  s.http.Release();
  s.run.RunFrames(2);
  s.http.Release();  // the add's own requests
  s.run.RunFrames(2);
  s.http.Release();
  s.run.RunFrames(3);
  EXPECT_EQ(s.Posts(), 1u);
  // Index 2 is the add: one request came from opening the screen and the next was Carol's lookup.
  EXPECT_EQ(json::parse(s.http.calls()[2].body)["score"], 777);
  EXPECT_EQ(s.settings->GetString("playerName"), "Carol");
  EXPECT_EQ(s.screen().gs, slots::LeaderBoardSample::gameState::leaderboard);
}

TEST(LeaderBoardScreen, ATakenNameIsRefusedAndAnotherIsThenAccepted) {
  Screen s(10);
  s.http.Reply(Player("Dave"), Entry("Dave", 5000, 1));
  s.http.Reply(Player("Dave2"), NoEntry());
  s.http.Reply(AddKey(), R"({"result": "added"})");
  s.Open();
  s.EnterName("Dave");
  ASSERT_TRUE(s.Tap("Save Score"));
  s.run.RunFrames(2);
  EXPECT_NE(s.Shown("Player name alredy exist"), nullptr);
  EXPECT_EQ(s.Posts(), 0u);
  EXPECT_EQ(s.settings->GetString("playerName"), "");
  // The refused name is still in the field, so this turns it into "Dave2", the free name scripted
  // above.
  s.EnterName("2");
  ASSERT_TRUE(s.Tap("Save Score"));
  // Enough frames for two steps in a row: the lookup's answer, then the add that it triggers.
  s.run.RunFrames(4);
  EXPECT_EQ(s.Shown("Player name alredy exist"), nullptr);
  EXPECT_EQ(s.Posts(), 1u);
  EXPECT_EQ(s.settings->GetString("playerName"), "Dave2");
}

TEST(LeaderBoardScreen, BadNamesAreRefusedOnScreenWithoutALookup) {
  Screen s(10);
  s.Open();
  // Two characters, one short of the minimum, so the check fails locally and no request is made.
  s.EnterName("ab");
  ASSERT_TRUE(s.Tap("Save Score"));
  EXPECT_NE(s.Shown("A name is 3 to 16 letters, digits, spaces, _ or -"), nullptr);
  EXPECT_EQ(s.client().lookupsStarted(), 0);
  // An empty name does nothing at all.
  Screen empty(10);
  empty.Open();
  ASSERT_TRUE(empty.Tap("Save Score"));
  EXPECT_EQ(empty.client().lookupsStarted(), 0);
  EXPECT_EQ(empty.Shown("A name is 3 to 16 letters, digits, spaces, _ or -"), nullptr);
}

TEST(LeaderBoardScreen, TheBackKeyAndXLeaveWithoutSubmittingWhileANameIsAskedFor) {
  for (const bool backKey : {true, false}) {
    Screen s(10);
    s.Open();
    // A valid name is typed first, so leaving has something it could wrongly submit or store.
    s.EnterName("Erin");
    if (backKey) {
      s.engine.input().InjectKey(eng::Key::Escape);
      s.run.RunFrames(3);
    } else {
      ASSERT_TRUE(s.Tap("X"));
      s.run.RunFrames(1);
    }
    EXPECT_EQ(s.engine.activeScene(), "Plomvale") << backKey;
    EXPECT_EQ(s.Posts(), 0u) << backKey;
    EXPECT_EQ(s.settings->GetString("playerName"), "") << backKey;
  }
}

TEST(LeaderBoardScreen, AFailedServiceShowsTheConnectionText) {
  {
    Screen s(10);
    // Here the lookup itself fails, before any add. The block below has a stored name, which skips
    // the lookup, so there the add is what fails, with status 503. Both paths must end in the same
    // text.
    s.http.Fail(Player("Fred"), "connection refused");
    s.Open();
    s.EnterName("Fred");
    ASSERT_TRUE(s.Tap("Save Score"));
    s.run.RunFrames(2);
    EXPECT_NE(s.Shown("Please check internet connection"), nullptr);
    EXPECT_EQ(s.Shown("Save Score"), nullptr);
  }
  {
    Screen s(10, "Gina");
    s.http.FailStatus(AddKey(), 503);
    s.Open();
    s.run.RunFrames(2);
    EXPECT_NE(s.Shown("Please check internet connection"), nullptr);
    EXPECT_EQ(s.Shown("Your position"), nullptr);
  }
}

TEST(LeaderBoardScreen, MissingCodesAreLoggedByName) {
  Screen s(10);
  // Taken away before the scene loads, so the client never has any codes to work with. The name
  // can still be typed, and the attempt ends like a failed connection.
  s.engine.services().Remove<eng::LeaderboardAccess>();
  s.Open();
  s.EnterName("Hank");
  ASSERT_TRUE(s.Tap("Save Score"));
  EXPECT_TRUE(s.log.ContainsSubstring("You forgot to set the publicCode variable"));
  EXPECT_TRUE(s.log.ContainsSubstring("You forgot to set the privateCode variable"));
  s.run.RunFrames(2);
  EXPECT_NE(s.Shown("Please check internet connection"), nullptr);
}

// The mend: each lookup clears the flag and only the answer for the name
// asked last counts, so an earlier (or refused) name never blocks a later one.
TEST(LeaderboardClientLookups, OnlyTheAnswerForTheNameAskedLastIsDelivered) {
  Screen s(10);
  s.Open();
  eng::LeaderboardClient& c = s.client();
  s.http.Reply(Player("Taken"), Entry("Taken", 50, 1));
  c.GetSingleScore("Taken");
  s.run.RunFrames(2);
  ASSERT_TRUE(c.singleScoreLoaded());
  EXPECT_EQ(c.singleScore().playerName, "Taken");

  // "Taken" asked again, its answer late; "Free1" asked after it and answered first.
  s.http.Hold(true);
  c.GetSingleScore("Taken");
  EXPECT_FALSE(c.singleScoreLoaded());  // cleared as the lookup starts
  // Only requests made from here on are answered at once; the held one for "Taken" waits for
  // Release.
  s.http.Hold(false);
  s.http.Reply(Player("Free1"), NoEntry());
  c.GetSingleScore("Free1");
  s.run.RunFrames(1);
  s.http.Release();  // now the late answer for "Taken"
  s.run.RunFrames(3);
  ASSERT_TRUE(c.singleScoreLoaded());
  // An empty name with no error means "not on the board", which is distinct from a failed lookup.
  EXPECT_EQ(c.singleScore().playerName, "");  // Free1's answer, not Taken's
  EXPECT_FALSE(c.singleScore().error);
  // An answer for another name than the one asked counts as unreadable.
  s.http.Reply(Player("Ivan"), Entry("Somebody", 1, 1));
  c.GetSingleScore("Ivan");
  s.run.RunFrames(2);
  EXPECT_TRUE(c.singleScore().error);
}

TEST(LeaderBoardTrip, TheTrophyButtonReachesTheBoardAndXComesBack) {
  Game g;
  g.http.Reply(Top(), List(2));
  g.engine.LoadSceneNow("Plomvale");
  g.run.RunFrames(3);
  auto* slot = g.engine.FindObjectOfType<slots::OrventSlots>();
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(slot->Invoke("LeaderBoard"));
  g.run.RunFrames(3);
  ASSERT_EQ(g.engine.activeScene(), slots::kLeaderBoardSceneName);
  // The expected total is read back after the trip, since this test sets no balance itself, and is
  // cut to a whole number as the screen shows it.
  EXPECT_NE(g.Shown("Total Score: " + std::to_string(static_cast<int>(slots::Score::coins))), nullptr);
  ASSERT_TRUE(g.Tap("X"));
  g.run.RunFrames(2);
  EXPECT_EQ(g.engine.activeScene(), "Plomvale");
}

TEST(LeaderBoardOnline, TheScreenSubmitsToSlotsServerAndShowsTheRank) {
  // Declared first and so destroyed last, after the server whose database file lies inside it.
  testing_support::TempDir dir{"board"};
  json config = json::parse(testing_support::kSmallServerConfig);
  config["leaderboard"] = {{"publicCode", kReadCode}, {"privateCode", kWriteCode}};
  testing_support::ServerOnLoopback server(config.dump(), slots::server::OpenSqliteBoard((dir.path() / "b.db").string()));
  ASSERT_TRUE(server.started());
  slots::server::LeaderboardStore* board = server.server().leaderboard().store();
  ASSERT_NE(board, nullptr);
  board->Add("Rival", "rival-token-000000001", 5000);

  Game g;
  // The scripted client and its codes are removed before the real ones are added, and all of this
  // precedes the scene load. The codes must equal those in the server's config.
  g.engine.services().Remove<eng::HttpService>();
  g.engine.services().Add<eng::HttpService>(std::make_shared<eng::CurlHttpClient>());
  g.engine.services().Remove<eng::LeaderboardAccess>();
  g.engine.services().Add<eng::LeaderboardAccess>(eng::LeaderboardAccess{server.base(), kReadCode, kWriteCode});
  g.settings->SetString("playerName", "Julia");
  slots::Score::coins = 4321.99;
  g.engine.LoadSceneNow(slots::kLeaderBoardSceneName);
  // Real replies take real time: frames run until they are in (at most 20 s).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The wait covers both texts because the player's position and the list can arrive separately.
  while (std::chrono::steady_clock::now() < until && !(g.Shown("Your position") && g.Shown("Rival"))) {
    g.run.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_NE(g.Shown("Your position"), nullptr);
  ASSERT_NE(g.Shown("Rival"), nullptr);
  EXPECT_NE(g.Shown("Julia"), nullptr);
  EXPECT_NE(g.Shown("4321"), nullptr);
  // Read from the store directly, not from the screen: Rival's 5000 beats Julia's 4321, so she
  // ranks second.
  EXPECT_EQ(board->Find("Julia")->rank, 2);
}
