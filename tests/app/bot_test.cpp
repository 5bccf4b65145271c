// The bot: it plays the slot through the pointer, replays a seed exactly, and
// stops with the frame, the scene and its last actions when a rule breaks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/bot.hpp"
#include "app/game_session.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/ledger.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/user_data.hpp"

namespace {

// Settings kept in memory leave no stored game for a later session to pick up, so two sessions
// opened with one seed start alike. The replay comparison depends on that.
slots::Session OpenGame(uint64_t seed) {
  slots::SessionOptions so;
  so.seed = seed;
  so.inMemorySettings = true;
  so.startScene = "Plomvale";
  std::string error;
  auto s = slots::OpenSession(so, &error);
  if (!s) ADD_FAILURE() << error;
  return std::move(*s);
}

// Takes the first UserData found on any object, or null when there is none. The engine's object
// owns it, so the pointer must not outlive the session.
slots::UserData* Profile(eng::Engine& e) {
  for (eng::GameObject* go : e.AllObjects())
    if (auto* u = go->GetComponent<slots::UserData>()) return u;
  return nullptr;
}

// What is kept of a run after its session is gone, for comparing two runs.
struct Played {
  std::vector<std::string> actions;
  std::vector<eng::LedgerRow> rows;
  std::optional<slots::BotFailure> failure;
};

// One seed feeds both the session and the bot, so it fixes the game's outcomes as well as the
// bot's choices. The limit is in the engine's own time, not wall-clock time.
Played Play(uint64_t seed, double seconds) {
  slots::Session s = OpenGame(seed);
  eng::Engine& e = *s.engine;
  slots::Bot bot(e, seed);
  eng::HeadlessRunner run(e);
  Played p;
  while (e.time().time < seconds && !e.application().quitRequested()) {
    // The bot acts and checks before the frame runs, and a failure leaves the loop without running
    // another. Each pass overwrites the field, so it stays empty when no step failed.
    if ((p.failure = bot.Step())) break;
    run.RunFrames(1);
  }
  // Copied out here because the bot and the engine are destroyed on return.
  p.actions.assign(bot.lastActions().begin(), bot.lastActions().end());
  p.rows = e.settings().ledger().Rows();
  return p;
}

}  // namespace

TEST(Bot, PlaysTheSlotThroughThePointerAndASeedReplaysTheSameGame) {
  const Played a = Play(11, 90);
  ASSERT_FALSE(a.failure) << a.failure->Describe();
  // It spun: stakes in the ledger, pressed on the slot's own controls.
  const auto stakes = std::count_if(a.rows.begin(), a.rows.end(), [](const eng::LedgerRow& r) { return r.kind == "stake"; });
  EXPECT_GE(stakes, 3);
  const bool pressedSpin = std::any_of(a.actions.begin(), a.actions.end(),
                                       [](const std::string& s) { return s.find("taps object \"Spin Button\"") != std::string::npos; });
  EXPECT_TRUE(pressedSpin);
  const Played b = Play(11, 90);
  EXPECT_EQ(a.actions, b.actions);
  // Must stop the test on a mismatch, since the loop below indexes both lists by the first one's
  // size.
  ASSERT_EQ(a.rows.size(), b.rows.size());
  for (size_t i = 0; i < a.rows.size(); ++i) EXPECT_EQ(a.rows[i].balance, b.rows[i].balance) << "row " << i;
  // A different seed has to give different actions; otherwise the equality above would also hold
  // for a bot that ignores its seed.
  const Played c = Play(12, 90);
  EXPECT_NE(a.actions, c.actions);
}

// Each rule the bot keeps, broken on purpose in the running slot.
TEST(Bot, EachBrokenMoneyRuleStopsTheRunWithWhatHappened) {
  // breakIt is a plain function pointer, so the lambdas below cannot capture anything. rule is a
  // piece of the expected failure text, not the whole of it.
  struct Case {
    const char* name;
    void (*breakIt)(eng::Engine&, slots::UserData&);
    const char* rule;
  };
  const Case cases[] = {
      {"negative balance", [](eng::Engine&, slots::UserData& u) { u.coins = -5; }, "below 0"},
      {"not a number", [](eng::Engine&, slots::UserData& u) { u.coins = std::numeric_limits<double>::quiet_NaN(); },
       "not a number"},
      {"store behind the ledger",
       [](eng::Engine& e, slots::UserData& u) {
         // The row is appended first because its balance is worked out from the coins before the
         // gift: 100 coins give a row ending at 110, then the coins become 110 too. Ledger and
         // profile agree, leaving the stored value as the one that lags.
         e.settings().ledger().Append({0, "gift", 10, u.coins + 10, 0});
         u.coins += 10;
       },
       "stored \"Coins\""},
      {"broken chain",
       [](eng::Engine& e, slots::UserData& u) {
         // The amount and the balance disagree: from 100 coins a gift of 10 should end at 110, but
         // the row says 199.
         e.settings().ledger().Append({0, "gift", 10, u.coins + 99, 0});
       },
       "does not chain"},
      {"credit without a trip",
       [](eng::Engine& e, slots::UserData& u) {
         u.MoveCoins(500, slots::CoinKind::TripCredit, 0);
         (void)e;
       },
       "credited twice"},
      {"a spin left unsettled behind a newer one",
       [](eng::Engine& e, slots::UserData& u) {
         // The ids are drawn in order, so cut is the older play. Only the newer play gets a stake,
         // which leaves the older one open behind it.
         const int64_t cut = u.NextPlayId(), next = u.NextPlayId();
         u.StorePlay({cut, "cut off", false});
         u.StorePlay({next, "the next spin", false});
         u.MoveCoins(-1, slots::CoinKind::Stake, next);
         (void)e;
       },
       "left unsettled behind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh session for each case, so that one broken rule cannot show up in the next.
    slots::Session s = OpenGame(3);
    eng::Engine& e = *s.engine;
    slots::Bot bot(e, 3);
    eng::HeadlessRunner run(e);
    // The bot must find nothing wrong over 120 frames before the break. This also gives it a
    // history, which the frame and action checks below rely on.
    for (int i = 0; i < 120; ++i) {
      ASSERT_FALSE(bot.Step());
      run.RunFrames(1);
    }
    slots::UserData* u = Profile(e);
    ASSERT_NE(u, nullptr);
    c.breakIt(e, *u);
    // Checks at once, without another frame in which the game could change the broken state.
    const auto f = bot.CheckNow();
    ASSERT_TRUE(f);
    EXPECT_NE(f->rule.find(c.rule), std::string::npos) << f->rule;
    EXPECT_EQ(f->scene, "Plomvale");
    EXPECT_GT(f->frame, 100u);
    EXPECT_FALSE(f->actions.empty());
    EXPECT_LE(f->actions.size(), slots::Bot::kActionsKept);
    EXPECT_NE(f->Describe().find("last"), std::string::npos);
  }
}

// Two small scenes: a room with one button that leads to the hall, and a
// hall whose button leads back; the room leaves a stray object behind when
// asked, and the hall can lose its button.
TEST(Bot, ALeftBehindObjectAndAScreenWithoutAWayOutAreFound) {
  // The scene builders read both flags whenever a scene is built, so a change takes effect at the
  // next visit, not in the scene already open.
  static bool leak = false;
  static bool dropHallButton = false;
  auto button = [](eng::Engine& e, const char* name, const char* to) {
    eng::GameObject& go = e.CreateGameObject(name);
    go.AddComponent<eng::RectTransformData>().sizeDelta = {200, 80};
    auto& b = go.AddComponent<eng::Button>();
    // The listener runs long after this call, so it holds its own copy of the target name.
    std::string target = to;
    b.onClick.AddListener([&e, target] { e.ExitScene(target); });
  };
  eng::Engine e;
  e.RegisterScene("Room", [&](eng::Engine& en) {
    button(en, "ToHall", "Hall");
    if (leak) en.DontDestroyOnLoad(en.CreateGameObject("Stray"));
  });
  e.RegisterScene("Hall", [&](eng::Engine& en) {
    if (!dropHallButton) button(en, "ToRoom", "Room");
  });
  eng::HeadlessRunner run(e);
  e.LoadSceneNow("Room");
  slots::Bot bot(e, 5);
  auto playFor = [&](double seconds) -> std::optional<slots::BotFailure> {
    // Counted from the present time, so the helper can be called again on the same running engine.
    const double end = e.time().time + seconds;
    while (e.time().time < end) {
      if (auto f = bot.Step()) return f;
      run.RunFrames(1);
    }
    return std::nullopt;
  };
  // The unbroken pair of scenes must pass first, with at least two visits to each, or the failures
  // below would prove little.
  ASSERT_FALSE(playFor(60));
  EXPECT_GE(bot.sceneVisits().at("Hall"), 2);
  EXPECT_GE(bot.sceneVisits().at("Room"), 2);

  leak = true;  // from now on every visit of the room leaves one more object
  auto f = playFor(60);
  ASSERT_TRUE(f);
  EXPECT_NE(f->rule.find("left behind"), std::string::npos) << f->rule;

  leak = false;
  dropHallButton = true;
  // A new bot carries none of the first one's record, although the stray objects kept across scene
  // loads are still there.
  slots::Bot second(e, 6);
  // Starts from a known scene, since the first bot may have stopped in either one.
  e.LoadSceneNow("Room");
  // The extra 30 seconds leave time to press the room's button and reach the hall before the stuck
  // period runs out.
  const double end = e.time().time + slots::Bot::kStuckSeconds + 30;
  std::optional<slots::BotFailure> stuck;
  while (!stuck && e.time().time < end) {
    stuck = second.Step();
    run.RunFrames(1);
  }
  ASSERT_TRUE(stuck);
  EXPECT_EQ(stuck->scene, "Hall");
  EXPECT_NE(stuck->rule.find("without a way out"), std::string::npos) << stuck->rule;
}
