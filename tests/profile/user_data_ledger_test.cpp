// Every coin movement through the ledger; the first run written whole; the
// game going on while the store takes nothing, and catching up after.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/store/sqlite_settings.hpp"
#include "profile_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

using profile_test::Launch;

// The store's own view: the chain holds and it ends on the stored "Coins".
void ExpectLedgerMatchesCoins(const eng::Settings& s) {
  const auto rows = s.ledger().Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(eng::CheckLedgerChain(rows), "");
  EXPECT_EQ(rows.back().balance, s.GetFloat("Coins", -1));
}

TEST(UserDataLedger, EveryMovementIsARowOfItsKindEndingOnTheStoredCoins) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  p.AddCoins(500, false, 2, slots::CoinKind::Gift);
  p.MoveCoins(-40, slots::CoinKind::Stake, 7);
  p.AddCoins(12.5, true, 1, slots::CoinKind::LineWin, 7);
  p.MoveCoins(0, slots::CoinKind::LineWin, 7);  // nothing moved: no row

  const auto rows = launch.store->ledgerRows.Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].kind, "opening");
  EXPECT_EQ(rows[0].amount, 1000);
  EXPECT_EQ(rows[1].kind, "gift");
  EXPECT_EQ(rows[2].kind, "stake");
  EXPECT_EQ(rows[2].play, 7);
  EXPECT_EQ(rows[3].kind, "line win");
  EXPECT_EQ(rows[3].balance, 1472.5);
  ExpectLedgerMatchesCoins(*launch.store);
}

TEST(UserDataLedger, AProfileFromBeforeTheLedgerOpensItWithItsBalance) {
  eng::SettingsCache stored;
  stored.Set("Coins", 250.0);
  stored.Set("Level", 3);
  Launch launch(stored);
  slots::UserData& p = launch.Profile();
  EXPECT_EQ(p.coins, 250);
  const auto rows = launch.store->ledgerRows.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].kind, "opening");
  ExpectLedgerMatchesCoins(*launch.store);

  // A second start adds nothing.
  Launch again(launch.store->cache);
  again.store->ledgerRows = launch.store->ledgerRows;
  again.Profile();
  EXPECT_EQ(again.store->ledgerRows.Count(), 1);
}

// A store that takes nothing (full disk, read-only folder) from some point.
struct FailingLaunch : Launch {
  FailingLaunch() {
    auto s = std::make_unique<eng::MemorySettings>();
    mem = s.get();
    engine.SetSettings(std::move(s));
  }
  eng::MemorySettings* mem = nullptr;
};

TEST(UserDataLedger, WhileTheStoreFailsTheGameGoesOnAndCatchesUpWithNothingLost) {
  FailingLaunch launch;
  slots::UserData& p = launch.Profile();
  launch.run.RunFrames(1);
  launch.mem->SetFailWrites(true);
  p.AddCoins(500, false, 1, slots::CoinKind::Gift);
  p.MoveCoins(-40, slots::CoinKind::Stake, 1);
  EXPECT_EQ(p.coins, 1460);
  EXPECT_TRUE(p.storeFailing());
  EXPECT_NE(p.storeNotice.find("cannot be saved"), std::string::npos);
  EXPECT_EQ(launch.mem->GetFloat("Coins"), 1000);  // what is stored stays as it was
  EXPECT_EQ(launch.mem->ledger().Count(), 1);
  EXPECT_TRUE(launch.capture.ContainsSubstring("the game goes on in memory"));

  // Pausing does not take the store's older values back.
  p.OnApplicationPause(false);
  EXPECT_EQ(p.coins, 1460);

  launch.mem->SetFailWrites(false);
  launch.Play(6);  // the retry
  EXPECT_FALSE(p.storeFailing());
  EXPECT_EQ(launch.mem->GetFloat("Coins"), 1460);
  EXPECT_EQ(launch.mem->ledger().Count(), 3);
  ExpectLedgerMatchesCoins(*launch.mem);
}

TEST(UserDataLedger, AFirstRunTheStoreRefusesGoesOnInMemoryAndIsWrittenWhole) {
  FailingLaunch launch;
  launch.mem->SetFailWrites(true);
  slots::UserData& p = launch.Profile();
  EXPECT_EQ(p.coins, slots::UserData::kFirstRunCoins);
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.experienceToLevel, 1000);
  EXPECT_FALSE(launch.mem->HasKey("Coins"));
  launch.mem->SetFailWrites(false);
  launch.Play(6);
  EXPECT_EQ(launch.mem->GetFloat("Coins"), 1000);
  EXPECT_EQ(launch.mem->GetInt("Level"), 1);
  EXPECT_EQ(launch.mem->GetFloat("ExperienceToLevel"), 1000);
  EXPECT_EQ(launch.mem->GetInt("BonusGame"), slots::UserData::kFirstRunBonusGame);
  ExpectLedgerMatchesCoins(*launch.mem);
}

// A kill after each single write of the first run: the next start finds
// either no first run at all or all of it, never "Coins" alone.
TEST(UserDataLedger, AKillAtAnyInstantOfTheFirstRunLeavesAllOfItOrNone) {
  for (int killAt = 1; killAt <= 12; ++killAt) {
    SCOPED_TRACE("killed after write " + std::to_string(killAt));
    testing_support::TempDir dir("dravolk-firstrun");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Launch child;
      std::string error;
      auto s = eng::SqliteSettings::Open(dir.path(), child.engine.log(), &error);
      if (!s) ::_exit(3);
      int writes = 0;
      s->afterWrite = [&](std::string_view) {
        if (++writes == killAt) ::raise(SIGKILL);
      };
      child.engine.SetSettings(std::move(s));
      child.Profile();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;

    eng::Log log;
    std::string error;
    {
      auto s = eng::SqliteSettings::Open(dir.path(), log, &error);
      ASSERT_TRUE(s) << error;
      if (s->HasKey("Coins")) {
        EXPECT_EQ(s->GetInt("Level"), 1);
        EXPECT_EQ(s->GetFloat("ExperienceToLevel"), 1000);
        ExpectLedgerMatchesCoins(*s);
      } else {
        EXPECT_EQ(s->ledger().Count(), 0);
      }
    }
    Launch next;
    auto s = eng::SqliteSettings::Open(dir.path(), next.engine.log(), &error);
    ASSERT_TRUE(s) << error;
    eng::SqliteSettings* store = s.get();
    next.engine.SetSettings(std::move(s));
    slots::UserData& p = next.Profile();
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.experienceToLevel, 1000);
    EXPECT_EQ(p.coins, 1000);
    ExpectLedgerMatchesCoins(*store);
  }
}

}  // namespace
