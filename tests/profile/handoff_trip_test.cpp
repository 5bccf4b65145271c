// A trip's record across a kill: the stored text, and what the next launch
// makes of a trip the last run left open (credit once, refund a gamble not
// yet decided, play a bonus game again that had no result).
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "profile/handoff.hpp"
#include "profile/handoff_trip.hpp"
#include "profile_fixture.hpp"

namespace {

using profile_test::Launch;
using slots::TripRecord;

TEST(TripRecord, EveryStateReadsBackAsWritten) {
  const TripRecord cases[] = {
      {12, "Blackjack", 500, std::nullopt, false},
      {12, "Blackjack", 500, 1000.0, false},
      {3, "demo", 0, 0.1 + 0.2, true},  // not a short decimal: kept exactly
      {9007199254740993, "HorseRaceGame", 0, 0.0, false},
      {7, "demoDice", 0, std::nullopt, true},
  };
  for (const TripRecord& r : cases) {
    const std::string text = slots::EncodeTripRecord(r);
    SCOPED_TRACE(text);
    std::string why;
    const std::optional<TripRecord> back = slots::DecodeTripRecord(text, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->play, r.play);
    EXPECT_EQ(back->scene, r.scene);
    EXPECT_EQ(back->stake, r.stake);
    EXPECT_EQ(back->result, r.result);
    EXPECT_EQ(back->closed, r.closed);
  }
  EXPECT_EQ(slots::EncodeTripRecord({12, "Blackjack", 500, std::nullopt, false}), "12|Blackjack|500||open");
}

TEST(TripRecord, TextsThatAreNoTripSayWhy) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"", "fields"},
      {"12|Blackjack|500|", "fields"},
      {"12|Blackjack|500||open|x", "fields"},
      {"0|demo|0||open", "trip id"},
      {"-4|demo|0||open", "trip id"},
      {"1e3|demo|0||open", "trip id"},
      {"99999999999999999999|demo|0||open", "trip id"},
      {"5|Plomvale|0||open", "scene"},
      {"5|demo|-1||open", "stake"},
      {"5|demo|nan||open", "stake"},
      {"5|demo|0|inf|open", "result"},
      {"5|demo|0|12 coins|open", "result"},
      {"5|demo|0|1e999|open", "result"},
      {"5|demo|0||done", "state"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    EXPECT_FALSE(slots::DecodeTripRecord(c.text, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// A launch after a kill: the store as the killed run left it.
struct Relaunch : Launch {
  explicit Relaunch(const Launch& killed) : Launch(killed.store->cache) { store->ledgerRows = killed.store->ledgerRows; }
};

int RowsOf(const eng::Ledger& ledger, const std::string& kind, int64_t play) {
  int n = 0;
  for (const eng::LedgerRow& r : ledger.Rows()) n += r.kind == kind && r.play == play;
  return n;
}

TEST(TripAcrossAKill, TheNextLaunchPaysWhatWasDecidedOnceOrPlaysTheGameAgain) {
  const struct Case {
    const char* name;
    const char* scene;
    double stake;                 // the gamble's, out of the balance
    std::optional<double> wrote;  // what the scene stored before the kill
    double paid;                  // coins the next launch adds
    const char* kind;             // its ledger row's kind; none when nothing is paid
    const char* resumes;          // the bonus scene played again
  } cases[] = {
      {"gamble with its stake out", "Blackjack", 500, std::nullopt, 500, "gamble return", ""},
      {"gamble won", "Blackjack", 500, 2000, 2000, "gamble return", ""},
      {"gamble lost", "Blackjack", 500, 0, 0, nullptr, ""},
      {"wheel result stored", "demo", 0, 350, 350, "trip credit", ""},
      {"race result stored", "HorseRaceGame", 0, 80, 80, "trip credit", ""},
      {"memory game left before its result", "memorygame_qx", 0, std::nullopt, 0, nullptr, "memorygame_qx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t play = 0;
    double before = 0;
    Launch killed;
    {
      slots::UserData& p = killed.Profile();
      {
        slots::UserData::StoreBatch batch(p);
        play = p.BeginTrip(c.scene, c.stake);
        p.MoveCoins(-c.stake, slots::CoinKind::GambleStake, play);
      }
      before = p.coins;
      if (c.wrote) {
        slots::HandoffCoins(*slots::HandoffValueOfScene(c.scene)) = *c.wrote;
        p.KeepTripResult();
      }
    }
    slots::WheelScore::coins = slots::MemoryScore::coins = slots::BetScore::coins = 0;  // a new process

    Relaunch next(killed);
    slots::UserData& p = next.Profile();
    EXPECT_EQ(p.coins, before + c.paid);
    EXPECT_EQ(next.store->GetFloat("Coins"), p.coins);
    EXPECT_EQ(next.store->ledgerRows.Rows().back().balance, p.coins);
    if (c.kind) {
      EXPECT_EQ(RowsOf(next.store->ledgerRows, c.kind, play), 1);
    }
    EXPECT_EQ(p.tripToResume, c.resumes);
    ASSERT_TRUE(p.trip);
    EXPECT_EQ(p.trip->closed, *c.resumes == '\0');
    EXPECT_EQ(p.OpenTripPlay() != 0, *c.resumes != '\0');
    // The trip keeps its id: the next spin or trip takes a new one.
    EXPECT_GT(p.NextPlayId(), play);

    // Killed again before anything else happened: nothing is paid twice.
    Relaunch third(static_cast<const Launch&>(next));
    EXPECT_EQ(third.Profile().coins, p.coins);
    EXPECT_EQ(third.store->ledgerRows.Count(), next.store->ledgerRows.Count());
  }
}

TEST(TripAcrossAKill, AResultTheLedgerAlreadyHoldsIsNotPaidAgain) {
  // The store took the credit's row but the record stayed open (its write
  // was lost with a failing store).
  Launch killed;
  slots::UserData& p = killed.Profile();
  const int64_t play = p.BeginTrip("demo", 0);
  slots::WheelScore::coins = 300;
  p.KeepTripResult();
  const std::string open = killed.store->GetString(slots::kTripKey);
  p.MoveCoins(300, slots::CoinKind::TripCredit, play);
  killed.store->SetString(slots::kTripKey, open);
  slots::WheelScore::coins = 0;

  Relaunch next(killed);
  slots::UserData& q = next.Profile();
  EXPECT_EQ(q.coins, 1300);
  EXPECT_EQ(RowsOf(next.store->ledgerRows, "trip credit", play), 1);
  EXPECT_TRUE(q.trip && q.trip->closed);
  EXPECT_TRUE(next.capture.ContainsSubstring("is already credited in the ledger"));
}

TEST(TripAcrossAKill, ABadStoredTripIsToldKeptAsideAndTheGameGoesOn) {
  const eng::SettingValue bad[] = {std::string("12|Blackjack|lots||open"), std::string("nonsense"), 7};
  for (const eng::SettingValue& v : bad) {
    eng::SettingsCache stored;
    stored.Set("Coins", 640.0);
    stored.Set(slots::kTripKey, v);
    Launch launch(stored);
    slots::UserData& p = launch.Profile();
    EXPECT_EQ(p.coins, 640);
    EXPECT_FALSE(p.trip);
    EXPECT_TRUE(p.tripToResume.empty());
    EXPECT_TRUE(launch.capture.ContainsSubstring("Stored BonusTrip"));
    EXPECT_TRUE(launch.capture.ContainsSubstring("cannot be read"));
    EXPECT_EQ(launch.store->keptAside.count(slots::kTripKey), 1u);
    EXPECT_FALSE(launch.store->HasKey(slots::kTripKey));
    // A trip after it is stored as usual.
    EXPECT_GT(p.BeginTrip("demo", 0), 0);
    EXPECT_TRUE(launch.store->HasKey(slots::kTripKey));
  }
}

TEST(TripAcrossAKill, ANewTripSettlesOneStillOpenFirst) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  int64_t gamble = 0;
  {
    slots::UserData::StoreBatch batch(p);
    gamble = p.BeginTrip("Blackjack", 200);
    p.MoveCoins(-200, slots::CoinKind::GambleStake, gamble);
  }
  const int64_t wheel = p.BeginTrip("demo", 0);
  EXPECT_GT(wheel, gamble);
  EXPECT_EQ(p.coins, 1000);  // the open gamble's stake came back first
  EXPECT_EQ(RowsOf(launch.store->ledgerRows, "gamble return", gamble), 1);
  EXPECT_EQ(p.OpenTripPlay(), wheel);
}

}  // namespace
