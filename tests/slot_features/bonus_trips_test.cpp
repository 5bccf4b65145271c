// The trips from the slot to the scenes of the bonus games, the card gamble
// and the leaderboard, and the credits the slot's start takes back. The
// other scenes are stand-ins: an empty scene the test leaves again after
// writing what the game would have written.
#include <gtest/gtest.h>

#include <string>

#include "bonus_fixture.hpp"
#include "profile/find_profile.hpp"
#include "profile/handoff.hpp"
#include "profile/handoff_trip.hpp"
#include "slot_features/bonus_trips.hpp"

namespace slots::testing {
namespace {

struct TripCase {
  const char* name;
  const char* scene;
  eng::Routine (*routine)(OrventSlots&);
  double* value;
  bool UserData::*flag;
};

const TripCase kTrips[] = {
    {"Wheel", "demo", [](OrventSlots& s) { return s.Wheel(); }, &WheelScore::coins, &UserData::isWheelScene},
    {"Memory", "memorygame_qx", [](OrventSlots& s) { return s.Memory(); }, &MemoryScore::coins, &UserData::isMemoryScene},
    {"Dice", "demoDice", [](OrventSlots& s) { return s.Dice(); }, &MemoryScore::coins, &UserData::isMemoryScene},
    {"HorceRace", "HorseRaceGame", [](OrventSlots& s) { return s.HorceRace(); }, &BetScore::coins, &UserData::isHorceRace},
};

class BonusTrips : public BonusStage {
 protected:
  void SetUp() override {
    BonusStage::SetUp();
    if (HasFatalFailure()) return;
    WheelScore::coins = MemoryScore::coins = BetScore::coins = Score::coins = 0;
  }

  void AddStandIn(const char* scene) {
    engine.RegisterScene(scene, [](eng::Engine& e) { e.CreateGameObject("StandIn"); });
  }
  void AddAllStandIns() {
    for (const TripCase& t : kTrips) AddStandIn(t.scene);
    AddStandIn("Blackjack");
    AddStandIn("LeaderBoardSampleScene");
  }

  // The other scene exits to the slot; the new machine's start routine runs.
  void BackToTheSlot() {
    ASSERT_TRUE(engine.ExitScene(kPlomvaleSceneName));
    run.RunFrames(2);
    ASSERT_EQ(engine.activeScene(), kPlomvaleSceneName);
    m = engine.FindObjectOfType<OrventSlots>();
    ASSERT_NE(m, nullptr);
  }

  bool Shown(const char* name) {
    eng::GameObject* go = FindAny(name);
    return go && go->activeInHierarchy();
  }
};

TEST_F(BonusTrips, ATripIsDroppedUnderTurningReelsOrInsideABonusGame) {
  AddAllStandIns();
  for (const TripCase& t : kTrips) {
    for (bool spinning : {true, false}) {
      SCOPED_TRACE(std::string(t.name) + (spinning ? " while spinning" : " in a bonus game"));
      *t.value = 7;
      m->spinning = spinning;
      u->inBonusGame = !spinning;
      m->tempBonusState = 3;
      u->dataSaved = false;
      m->StartCoroutine(t.routine(*m));
      run.RunSeconds(5);
      EXPECT_EQ(engine.activeScene(), kPlomvaleSceneName);
      EXPECT_EQ(*t.value, 7);
      EXPECT_FALSE(u->*t.flag);
      EXPECT_FALSE(u->inExternalBonusGame);
      EXPECT_FALSE(u->dataSaved);
      EXPECT_EQ(m->tempBonusState, 0);  // free spins never wait on a trip that does not go
      m->spinning = false;
      u->inBonusGame = false;
    }
  }
}

TEST_F(BonusTrips, EachTripAnnouncesForFourSecondsThenResetsItsValueSetsItsFlagAndLoads) {
  AddAllStandIns();
  for (const TripCase& t : kTrips) {
    SCOPED_TRACE(t.name);
    *t.value = 123;
    BetScore::isBetGame = true;
    u->dataSaved = false;
    m->tempBonusState = 3;
    m->StartCoroutine(t.routine(*m));
    run.RunFrames(1);
    EXPECT_TRUE(u->inBonusGame);
    EXPECT_TRUE(u->inExternalBonusGame);
    EXPECT_EQ(m->tempBonusState, 3);
    run.RunSeconds(3.5);
    EXPECT_EQ(m->tempBonusState, 0);  // cleared as the announcement ends
    EXPECT_EQ(*t.value, 123);
    EXPECT_FALSE(u->*t.flag);
    EXPECT_TRUE(Shown("CoinInfo"));
    EXPECT_EQ(engine.activeScene(), kPlomvaleSceneName);
    ASSERT_TRUE(run.RunUntil([&] { return engine.activeScene() == t.scene; }, 1));
    EXPECT_EQ(*t.value, 0);
    EXPECT_TRUE(u->*t.flag);
    EXPECT_TRUE(u->dataSaved);
    if (t.value == &BetScore::coins) {
      EXPECT_FALSE(BetScore::isBetGame);
    }
    for (const char* display : {"CoinInfo", "ExpInfo", "LevelInfo"}) EXPECT_FALSE(Shown(display)) << display;

    const double before = u->coins;
    *t.value = 250;  // what the game won
    BackToTheSlot();
    EXPECT_DOUBLE_EQ(u->coins, before + 250);
    EXPECT_DOUBLE_EQ(m->totalPayout, 250);
    EXPECT_FALSE(u->*t.flag);
    EXPECT_FALSE(u->inBonusGame);
    EXPECT_FALSE(u->inExternalBonusGame);
    for (const char* display : {"CoinInfo", "ExpInfo", "LevelInfo"}) EXPECT_TRUE(Shown(display)) << display;
  }
  // One interstitial per return from a bonus trip.
  EXPECT_EQ(ads->interstitials, 4);
}

TEST_F(BonusTrips, ATripToASceneTheGameLacksIsRefusedWithNothingChanged) {
  // No scene but the slot is registered.
  for (const TripCase& t : kTrips) {
    SCOPED_TRACE(t.name);
    eng::LogCapture log(engine.log());
    *t.value = 9;
    m->tempBonusState = 2;
    m->StartCoroutine(t.routine(*m));
    EXPECT_TRUE(log.ContainsSubstring(std::string(t.name) + ": the trip to \"" + t.scene + "\" is refused"));
    EXPECT_FALSE(u->inBonusGame);
    EXPECT_FALSE(u->inExternalBonusGame);
    EXPECT_EQ(m->tempBonusState, 0);
    run.RunSeconds(5);
    EXPECT_EQ(engine.activeScene(), kPlomvaleSceneName);
    EXPECT_EQ(*t.value, 9);
    EXPECT_FALSE(u->*t.flag);
  }
  // The gamble takes no stake and sets nothing.
  u->winDoubleBet = true;
  m->totalPayout = 500;
  const double coins = u->coins;
  m->Double();
  EXPECT_DOUBLE_EQ(u->coins, coins);
  EXPECT_TRUE(u->winDoubleBet);
  EXPECT_FALSE(u->isDoubleWinScene);
  m->LeaderBoard();
  run.RunFrames(2);
  EXPECT_EQ(engine.activeScene(), kPlomvaleSceneName);
  // And the slot plays on.
  m->Spin(m->GetTotalBet());
  EXPECT_TRUE(m->spinning);
}

TEST_F(BonusTrips, FreeSpinsRunningWhenTheTripStartedGoOnAfterTheReturn) {
  AddStandIn("demo");
  u->scattersLeft = 4;
  u->scatterSpinning = true;
  m->scatterTimer = 1.5f;  // as a stop that calls the rotation leaves it
  const double coins = u->coins;
  m->StartCoroutine(m->Wheel());
  ASSERT_TRUE(run.RunUntil([&] { return engine.activeScene() == std::string("demo"); }, 5));
  EXPECT_EQ(u->scattersLeft, 4);  // nothing was played during the announcement
  BackToTheSlot();
  EXPECT_TRUE(m->freeSpinfire->activeSelf());
  // The series goes on by itself, one free spin after another.
  ASSERT_TRUE(run.RunUntil([&] { return u->scattersLeft == 2; }, 20));
  EXPECT_GE(u->coins, coins);  // free spins take no stake
}

TEST_F(BonusTrips, AGambleTakesItsStakeAtOnceAndEveryThirdReturnShowsAnInterstitial) {
  AddStandIn("Blackjack");
  struct Return {
    double gambleWrites;  // 0: lost
    int interstitials;    // requested so far
  };
  const Return returns[] = {{0, 0}, {1000, 0}, {0, 1}};
  for (const Return& r : returns) {
    SCOPED_TRACE(r.gambleWrites);
    u->winDoubleBet = true;
    m->totalPayout = 500;
    const double before = u->coins;
    m->Double();
    EXPECT_DOUBLE_EQ(u->coins, before - 500);
    EXPECT_DOUBLE_EQ(Score::coins, before);
    EXPECT_DOUBLE_EQ(BetScore::coins, 500);
    EXPECT_TRUE(u->isDoubleWinScene);
    EXPECT_FALSE(u->winDoubleBet);
    run.RunFrames(1);
    ASSERT_EQ(engine.activeScene(), std::string("Blackjack"));
    BetScore::coins = r.gambleWrites;
    BackToTheSlot();
    run.RunSeconds(0.5);
    EXPECT_DOUBLE_EQ(u->coins, before - 500 + r.gambleWrites);
    EXPECT_FALSE(u->isDoubleWinScene);
    EXPECT_EQ(ads->interstitials, r.interstitials);
  }
  // Without a standing offer the values are written but the slot stays.
  m->totalPayout = 80;
  const double coins = u->coins;
  m->Double();
  run.RunFrames(1);
  EXPECT_EQ(engine.activeScene(), kPlomvaleSceneName);
  EXPECT_DOUBLE_EQ(BetScore::coins, 80);
  EXPECT_DOUBLE_EQ(u->coins, coins);
}

TEST_F(BonusTrips, EveryExitOfAScenePutsInOneLoadRequest) {
  AddAllStandIns();
  const int loads = engine.sceneLoads();
  // The gamble's button and a bonus trip's load in one frame, then another exit next frame.
  u->winDoubleBet = true;
  m->totalPayout = 10;
  m->Double();
  EXPECT_FALSE(engine.ExitScene("demo"));
  run.RunFrames(1);
  EXPECT_EQ(engine.activeScene(), std::string("Blackjack"));
  EXPECT_EQ(engine.sceneLoads(), loads + 1);
  // The new scene's exit is its own: a back key and a button together load once.
  EXPECT_TRUE(engine.ExitScene(kPlomvaleSceneName));
  EXPECT_FALSE(engine.ExitScene(kPlomvaleSceneName));
  EXPECT_FALSE(engine.ExitScene("demo"));
  run.RunFrames(1);
  EXPECT_EQ(engine.activeScene(), kPlomvaleSceneName);
  EXPECT_EQ(engine.sceneLoads(), loads + 2);
  // An exit whose load fails leaves the scene free to exit again.
  engine.RegisterPreparedScene("Broken", [](eng::Engine&) -> eng::SceneBuilder { throw std::runtime_error("bad file"); });
  EXPECT_TRUE(engine.ExitScene("Broken"));
  run.RunFrames(1);
  EXPECT_EQ(engine.activeScene(), kPlomvaleSceneName);
  EXPECT_TRUE(engine.ExitScene("demo"));
  run.RunFrames(1);
  EXPECT_EQ(engine.activeScene(), std::string("demo"));
}

int RowsFor(const eng::Settings& s, const std::string& kind, int64_t play) {
  int n = 0;
  for (const eng::LedgerRow& r : s.ledger().Rows()) n += r.kind == kind && r.play == play;
  return n;
}

// The gamble's stake, its stored result and its return all carry the trip's
// id, and the trip is closed with the return; a second return pays nothing.
TEST_F(BonusTrips, AGambleIsStoredFromItsStakeToItsReturnUnderOneTripId) {
  AddStandIn("Blackjack");
  u->winDoubleBet = true;
  m->totalPayout = 500;
  const double before = u->coins;
  m->Double();
  ASSERT_TRUE(u->trip);
  const int64_t play = u->trip->play;
  EXPECT_EQ(u->OpenTripPlay(), play);
  EXPECT_EQ(RowsFor(engine.settings(), "gamble stake", play), 1);
  EXPECT_EQ(engine.settings().GetString(kTripKey), std::to_string(play) + "|Blackjack|500||open");
  run.RunFrames(1);
  ASSERT_EQ(engine.activeScene(), std::string("Blackjack"));
  BetScore::coins = 1000;  // the guess is won
  KeepTripResult(engine);
  EXPECT_EQ(engine.settings().GetString(kTripKey), std::to_string(play) + "|Blackjack|500|1000|open");
  BackToTheSlot();
  EXPECT_DOUBLE_EQ(u->coins, before + 500);
  EXPECT_EQ(RowsFor(engine.settings(), "gamble return", play), 1);
  EXPECT_EQ(engine.settings().GetString(kTripKey), std::to_string(play) + "|Blackjack|500|1000|closed");
  // Were the trip still open (its closing write lost), the ledger's row
  // keeps a second return from paying.
  u->trip->closed = false;
  m->CreditTrip(1000, CoinKind::GambleReturn);
  EXPECT_DOUBLE_EQ(u->coins, before + 500);
  EXPECT_EQ(RowsFor(engine.settings(), "gamble return", play), 1);
  EXPECT_EQ(u->OpenTripPlay(), 0);
}

// A bonus game the last run left before its result: the slot's start goes
// back into it under the same trip, and its result is credited once.
TEST_F(BonusTrips, ABonusGameLeftBeforeItsResultIsPlayedAgainFromTheSlotsStart) {
  AddStandIn("demo");
  AddStandIn("LeaderBoardSampleScene");
  const int64_t play = u->BeginTrip("demo", 0);
  u->tripToResume = "demo";  // as the profile's start finds it after a kill
  ASSERT_TRUE(engine.ExitScene("LeaderBoardSampleScene"));
  run.RunFrames(1);
  ASSERT_TRUE(engine.ExitScene(kPlomvaleSceneName));
  ASSERT_TRUE(run.RunUntil([&] { return engine.activeScene() == std::string("demo"); }, 1));
  EXPECT_TRUE(u->isWheelScene);
  EXPECT_TRUE(u->inBonusGame);
  EXPECT_EQ(u->OpenTripPlay(), play);
  const double coins = u->coins;
  WheelScore::coins = 120;
  KeepTripResult(engine);
  BackToTheSlot();
  EXPECT_DOUBLE_EQ(u->coins, coins + 120);
  EXPECT_EQ(RowsFor(engine.settings(), "trip credit", play), 1);
  EXPECT_EQ(u->OpenTripPlay(), 0);
  EXPECT_EQ(engine.activeScene(), kPlomvaleSceneName);
}

// What `slots play --scene NAME` does: a fresh run starts in the bonus scene
// with the profile a trip would have left, and the way back credits it.
TEST(TripStart, AGameStartedInABonusSceneHasTheTripsProfileAndReturnsToTheSlot) {
  eng::Engine e;
  eng::HeadlessRunner r{e};
  RegisterPlomvaleScene(e);
  e.RegisterScene("demo", [](eng::Engine& en) { en.CreateGameObject("StandIn"); });
  WheelScore::coins = 55;
  LeaveProfileAsATripTo(e, "demo");
  UserData* u = FindProfile(e);
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->isWheelScene);
  EXPECT_TRUE(u->inBonusGame);
  EXPECT_TRUE(u->inExternalBonusGame);
  EXPECT_EQ(WheelScore::coins, 0);
  EXPECT_EQ(e.Find("CoinInfo"), nullptr);  // the profile's displays hide for the trip
  e.LoadSceneNow("demo");
  r.RunFrames(1);
  ASSERT_EQ(FindProfile(e), u);
  const double coins = u->coins;
  WheelScore::coins = 300;
  ASSERT_TRUE(e.ExitScene(kPlomvaleSceneName));
  r.RunFrames(2);
  EXPECT_DOUBLE_EQ(u->coins, coins + 300);
  EXPECT_FALSE(u->isWheelScene);
  EXPECT_FALSE(u->inBonusGame);
  // ... and show again in the slot, as after a trip that began there, where
  // the slot's own profile has them.
  eng::Engine viaSlot;
  eng::HeadlessRunner slotRun{viaSlot};
  RegisterPlomvaleScene(viaSlot);
  viaSlot.LoadSceneNow(kPlomvaleSceneName);
  slotRun.RunFrames(1);
  for (const char* display : {"CoinInfo", "ExpInfo", "LevelInfo"}) {
    SCOPED_TRACE(display);
    const eng::GameObject* shown = e.Find(display);
    const eng::GameObject* own = viaSlot.Find(display);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(shown->transform().position(), own->transform().position());
  }

  // Other scenes get the profile alone.
  eng::Engine plain;
  LeaveProfileAsATripTo(plain, "GDPR");
  ASSERT_NE(FindProfile(plain), nullptr);
  EXPECT_FALSE(FindProfile(plain)->inBonusGame);
}

}  // namespace
}  // namespace slots::testing
