// A spin's stake, face and result stored before the reels move; a spin or a
// free-spin series cut off by a kill finished at the next start, paid once.
#include <array>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/play_record.hpp"
#include "slot_engine/plomvale_scene.hpp"
#include "slot_scene_fixture.hpp"

namespace {

using slots::testing::kScatter;

// One start of the game on a store that outlives it.
struct GameStart {
  explicit GameStart(const eng::MemorySettings& stored, uint64_t seed = 7) : capture(engine.log()) {
    engine.SetSettings(std::make_unique<eng::MemorySettings>(stored));
    engine.random().Seed(seed);
    slots::RegisterPlomvaleScene(engine);
    engine.LoadSceneNow(slots::kPlomvaleSceneName);
    run.RunFrames(1);
    m = engine.FindObjectOfType<slots::OrventSlots>();
    u = m ? m->userData.get() : nullptr;
  }
  // What a kill at this instant leaves: the store as committed.
  eng::MemorySettings Killed() { return store(); }
  eng::MemorySettings& store() { return static_cast<eng::MemorySettings&>(engine.settings()); }
  bool Settle() {
    const uint64_t before = m->settledSpins();
    return run.RunUntil([&] { return m->settledSpins() != before; }, 20);
  }
  int Rows(const std::string& kind, int64_t play) {
    int n = 0;
    for (const eng::LedgerRow& r : store().ledger().Rows()) n += r.kind == kind && r.play == play;
    return n;
  }
  void ExpectLedgerOnCoins() {
    const auto rows = store().ledger().Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(eng::CheckLedgerChain(rows), "");
    EXPECT_EQ(rows.back().balance, store().GetFloat("Coins"));
  }

  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  eng::LogCapture capture;
  slots::OrventSlots* m = nullptr;
  slots::UserData* u = nullptr;
};

TEST(SpinPersistence, AWinningSpinKilledWhileTheReelsTurnIsSettledOnceAtTheNextStart) {
  eng::MemorySettings killed;
  eng::PlayRecord pending;
  std::optional<slots::SpinRecord> spin;
  {
    GameStart first(eng::MemorySettings{});
    ASSERT_NE(first.u, nullptr);
    for (int i = 0; i < 60 && !(spin && spin->win > 0); ++i) {
      const double before = first.u->coins;
      first.m->Spin(first.m->GetTotalBet());
      ASSERT_TRUE(first.m->spinning);
      // Fixed and stored before anything moves: the stake and the record.
      const auto plays = first.store().ledger().RecentPlays(1);
      ASSERT_EQ(plays.size(), 1u);
      pending = plays[0];
      EXPECT_FALSE(pending.settled);
      spin = slots::DecodeSpinRecord(pending.data);
      ASSERT_TRUE(spin);
      EXPECT_EQ(spin->stake, first.m->GetTotalBet());
      EXPECT_EQ(first.store().GetFloat("Coins"), before - spin->stake);
      EXPECT_EQ(first.Rows("stake", pending.id), 1);
      if (spin->win > 0) break;
      ASSERT_TRUE(first.Settle());
    }
    ASSERT_TRUE(spin && spin->win > 0) << "no winning spin drawn";
    first.run.RunSeconds(0.3);  // the reels are turning
    ASSERT_TRUE(first.m->spinning);
    killed = first.Killed();
  }
  const double coinsAtKill = killed.GetFloat("Coins");

  GameStart second(killed, 99);
  ASSERT_NE(second.u, nullptr);
  EXPECT_TRUE(second.capture.ContainsSubstring("Settling the spin left unfinished by the last run: play " +
                                               std::to_string(pending.id)));
  EXPECT_EQ(second.m->faceIcons, spin->face);
  EXPECT_TRUE(second.m->displayWinningLine);  // its lines are presented
  EXPECT_EQ(second.u->coins, coinsAtKill + spin->win);
  EXPECT_EQ(second.Rows("line win", pending.id), 1);
  EXPECT_TRUE(second.store().ledger().RecentPlays(1).at(0).settled);
  second.ExpectLedgerOnCoins();

  // A later start finds nothing to settle and pays nothing again.
  GameStart third(second.Killed(), 5);
  EXPECT_FALSE(third.capture.ContainsSubstring("Settling the spin"));
  EXPECT_EQ(third.u->coins, coinsAtKill + spin->win);
  EXPECT_EQ(third.Rows("line win", pending.id), 1);
}

// The menu opens the lobby at any moment, reels turning or not: the spin
// left behind is settled when the slot opens again, before another can start.
TEST(SpinPersistence, ASpinWhoseSlotIsLeftWhileTheReelsTurnIsSettledOnceWhenTheSlotOpensAgain) {
  GameStart game(eng::MemorySettings{});
  ASSERT_NE(game.u, nullptr);
  std::optional<slots::SpinRecord> spin;
  int64_t play = 0;
  for (int i = 0; i < 60; ++i) {
    game.m->Spin(game.m->GetTotalBet());
    ASSERT_TRUE(game.m->spinning);
    const auto plays = game.store().ledger().RecentPlays(1);
    ASSERT_EQ(plays.size(), 1u);
    play = plays[0].id;
    spin = slots::DecodeSpinRecord(plays[0].data);
    ASSERT_TRUE(spin);
    if (spin->win > 0) break;
    ASSERT_TRUE(game.Settle());
  }
  ASSERT_TRUE(spin && spin->win > 0) << "no winning spin drawn";
  game.run.RunSeconds(0.3);
  ASSERT_TRUE(game.m->spinning);
  const double coinsWhenLeft = game.u->coins;

  // Left and opened again in the same run: the profile lives on, the machine is new.
  game.engine.LoadSceneNow(slots::kPlomvaleSceneName);
  game.run.RunFrames(1);
  slots::OrventSlots* again = game.engine.FindObjectOfType<slots::OrventSlots>();
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->userData.get(), game.u);
  EXPECT_TRUE(game.capture.ContainsSubstring("Settling the spin left unfinished by the last run: play " +
                                             std::to_string(play)));
  EXPECT_EQ(game.u->coins, coinsWhenLeft + spin->win);
  EXPECT_EQ(game.Rows("line win", play), 1);
  ASSERT_FALSE(game.store().ledger().RecentPlays(1).empty());
  EXPECT_TRUE(game.store().ledger().RecentPlays(1).at(0).settled);

  // The next spin is a new play and finds nothing left to settle.
  game.m = again;
  ASSERT_TRUE(game.run.RunUntil([&] { return !again->spinning; }, 20));
  again->Spin(again->GetTotalBet());
  ASSERT_TRUE(again->spinning);
  EXPECT_GT(game.store().ledger().RecentPlays(1).at(0).id, play);
  ASSERT_TRUE(game.Settle());
  for (const eng::PlayRecord& p : game.store().ledger().RecentPlays(10)) EXPECT_TRUE(p.settled) << p.id;
  EXPECT_EQ(game.Rows("line win", play), 1);
  game.ExpectLedgerOnCoins();
}

TEST(SpinPersistence, AFreeSpinSeriesCutOffByAKillGoesOnWithItsSpinsAndItsWinnings) {
  eng::MemorySettings killed;
  int leftAtKill = 0;
  double coinsAtKill = 0;
  {
    GameStart first(eng::MemorySettings{});
    ASSERT_NE(first.u, nullptr);
    first.m->Spin(first.m->GetTotalBet());
    std::array<int, 20> award{};
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 4; ++k) award[static_cast<size_t>(r * 4 + k)] = r;  // no paying run
    award[0] = award[4] = award[8] = kScatter;
    first.m->faceIcons.assign(award.begin(), award.end());
    first.m->tempScatter = 0;
    first.m->CalculatePayout();
    ASSERT_TRUE(first.Settle());
    ASSERT_EQ(first.u->scattersLeft, 3);
    // Into the second free spin.
    ASSERT_TRUE(first.run.RunUntil([&] { return first.m->spinning && first.u->scattersLeft == 1; }, 30));
    first.run.RunSeconds(0.2);
    ASSERT_TRUE(first.m->spinning);
    leftAtKill = first.u->scattersLeft;
    killed = first.Killed();
    coinsAtKill = killed.GetFloat("Coins");
    EXPECT_EQ(killed.GetInt("FreeSpinsLeft"), leftAtKill);
    EXPECT_EQ(killed.GetInt("FreeSpinsActive"), 1);
  }
  const double wonBefore = killed.GetFloat("FreeSpinsWon");

  GameStart second(killed, 11);
  ASSERT_NE(second.u, nullptr);
  EXPECT_TRUE(second.u->scatterSpinning);
  // The next free spin may already have started in the first frame.
  EXPECT_EQ(second.u->scattersLeft + (second.m->spinning ? 1 : 0), leftAtKill);
  EXPECT_GE(second.u->totalFreeCoins, wonBefore);
  EXPECT_EQ(second.u->coins, coinsAtKill);  // a series pays when it ends
  ASSERT_TRUE(second.run.RunUntil([&] { return !second.u->scatterSpinning && !second.m->spinning; }, 120));
  const auto rows = second.store().ledger().Rows();
  double series = 0;
  for (const eng::LedgerRow& r : rows)
    if (r.kind == "free-spin series total") series += r.amount;
  EXPECT_GE(series, wonBefore);
  EXPECT_EQ(second.u->coins, coinsAtKill + series);
  EXPECT_EQ(second.store().GetInt("FreeSpinsActive"), 0);
  EXPECT_EQ(second.store().GetFloat("FreeSpinsWon"), 0);
  second.ExpectLedgerOnCoins();
}

TEST(SpinPersistence, AStoreThatFailsMidSpinLosesNoCoinOnceItWorksAgain) {
  GameStart run(eng::MemorySettings{});
  ASSERT_NE(run.u, nullptr);
  run.store().SetFailWrites(true);
  for (int i = 0; i < 3; ++i) {
    run.m->Spin(run.m->GetTotalBet());
    ASSERT_TRUE(run.Settle());
  }
  EXPECT_TRUE(run.u->storeFailing());
  EXPECT_FALSE(run.u->storeNotice.empty());
  run.store().SetFailWrites(false);
  run.run.RunSeconds(6);
  EXPECT_FALSE(run.u->storeFailing());
  EXPECT_EQ(run.store().GetFloat("Coins"), run.u->coins);
  run.ExpectLedgerOnCoins();
  int stakes = 0;
  for (const eng::LedgerRow& r : run.store().ledger().Rows()) stakes += r.kind == "stake";
  EXPECT_EQ(stakes, 3);
}

}  // namespace
