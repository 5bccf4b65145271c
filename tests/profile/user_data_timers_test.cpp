// The payout boosts running down in the profile, and the free coin bonus.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "profile/ticks.hpp"
#include "profile_fixture.hpp"

namespace {

using profile_test::Launch;

// Stands in for the slot's "SlotCamera": counts the collect-bonus message.
class CollectBonusProbe : public eng::Behaviour {
 public:
  int shown = 0;
  void ShowCollectBonus() { ++shown; }
  const eng::Operations* operations() const override {
    static const eng::Operations ops = eng::Operations().Add("ShowCollectBonus", &CollectBonusProbe::ShowCollectBonus);
    return &ops;
  }
};

TEST(UserDataBoosts, DoublePayoutRunsOutOnItsTimer) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  launch.run.RunFrames(1);
  p.SetDoubleWinPayout();
  EXPECT_TRUE(launch.capture.Contains("DoubleWinPayout set"));
  EXPECT_EQ(p.doubleWinPayoutTimer, 300);
  launch.run.RunSeconds(299.9);
  EXPECT_TRUE(p.doubleWinPayout);
  launch.run.RunSeconds(0.2);
  EXPECT_FALSE(p.doubleWinPayout);
  EXPECT_TRUE(launch.capture.Contains("DoubleWinPayout reset"));
  EXPECT_LE(p.doubleWinPayoutTimer, 0);  // the reset leaves the timer
}

// Triple payout suspends the double one (the slot switches it off every
// frame); when triple ends, double resumes only if it has time left.
TEST(UserDataBoosts, TriplePayoutEndResumesDoubleOnlyWithTimeLeft) {
  struct Case {
    double doubleLeft;
    bool resumes;
  };
  for (Case c : {Case{100, true}, Case{0.25, true}, Case{0, false}, Case{-0.5, false}}) {
    SCOPED_TRACE(c.doubleLeft);
    Launch launch;
    slots::UserData& p = launch.Profile();
    launch.run.RunFrames(1);
    p.SetDoubleWinPayout();
    p.doubleWinPayoutTimer = c.doubleLeft;
    p.SetTripleWinPayout();
    p.ResetDoubleWinPayout();  // what the slot's frame does while triple runs
    EXPECT_EQ(p.tripleWinPayoutTimer, 60);

    launch.run.RunSeconds(59.9);
    EXPECT_TRUE(p.tripleWinPayout);
    EXPECT_FALSE(p.doubleWinPayout);
    EXPECT_EQ(p.doubleWinPayoutTimer, c.doubleLeft);  // paused

    launch.run.RunSeconds(0.15);
    EXPECT_FALSE(p.tripleWinPayout);
    EXPECT_TRUE(launch.capture.Contains("TripleWinPayout reset"));
    EXPECT_EQ(p.doubleWinPayout, c.resumes);
    if (c.resumes) {
      launch.run.RunSeconds(1);
      const bool stillOn = c.doubleLeft > 1;
      EXPECT_EQ(p.doubleWinPayout, stillOn);
      if (stillOn) {
        EXPECT_NEAR(p.doubleWinPayoutTimer, c.doubleLeft - 1.05, 0.05);
      }
    } else {
      EXPECT_EQ(p.doubleWinPayoutTimer, c.doubleLeft);
    }
  }
}

eng::SettingsCache StoreWithLastBonus(double secondsBeforeLaunch) {
  Launch setup;
  setup.Profile();
  eng::SettingsCache stored = setup.store->cache;
  const auto when = eng::DateTime::FromTicks(
      profile_test::kLaunch.Ticks() - static_cast<std::int64_t>(secondsBeforeLaunch * eng::kTicksPerSecond),
      eng::DateTimeKind::Utc);
  stored.Set("LastFreeBonus", slots::EncodeTimeText(*when, setup.engine.clock()));
  return stored;
}

// Checks come every 5 s; the bonus is due once 10800 s have passed since the
// last collection, whatever the device's zone does meanwhile.
TEST(UserDataFreeBonus, BecomesCollectableAfterThreeHoursAsAnInstant) {
  struct Case {
    const char* name;
    int newZoneMinutes;  // the zone switched to while waiting
  };
  for (Case c : {Case{"same zone", profile_test::kZoneMinutes}, Case{"east +14h", 14 * 60},
                 Case{"west -12h", -12 * 60}}) {
    SCOPED_TRACE(c.name);
    Launch launch(StoreWithLastBonus(10800 - 20));
    auto& camera = launch.engine.CreateGameObject("SlotCamera").AddComponent<CollectBonusProbe>();
    slots::UserData& p = launch.Profile();
    launch.run.SetStep(0.1);
    launch.Play(6);
    launch.engine.clock().SetZone(eng::TimeZone::FixedMinutes(c.newZoneMinutes));
    launch.Play(12);
    EXPECT_FALSE(p.freeBonusActive);
    EXPECT_EQ(camera.shown, 0);
    launch.Play(8);  // 20 s gone: the next check finds it due
    EXPECT_TRUE(p.freeBonusActive);
    EXPECT_EQ(camera.shown, 1);
    launch.Play(30);
    EXPECT_EQ(camera.shown, 1);  // no more checks while it waits to be collected
  }
}

// The boundary itself, with the wall clock held still: a check a tenth of a
// second short of the three hours finds nothing; one a tenth past finds it due.
TEST(UserDataFreeBonus, TheThreeHoursAreJudgedToATenthOfASecond) {
  struct Case {
    double secondsSinceCollected;
    bool due;
  };
  for (Case c : {Case{10799.9, false}, Case{10800.1, true}}) {
    SCOPED_TRACE(c.secondsSinceCollected);
    Launch launch(StoreWithLastBonus(c.secondsSinceCollected));
    auto& camera = launch.engine.CreateGameObject("SlotCamera").AddComponent<CollectBonusProbe>();
    slots::UserData& p = launch.Profile();
    launch.run.RunSeconds(11);  // two checks, both at the launch's instant
    EXPECT_EQ(p.freeBonusActive, c.due);
    EXPECT_EQ(camera.shown, c.due ? 1 : 0);
    if (c.due) continue;
    // The clock passes the boundary by a tenth of a second: the next check has it.
    launch.engine.clock().Advance(10800.1 - c.secondsSinceCollected);
    launch.run.RunSeconds(5.5);
    EXPECT_TRUE(p.freeBonusActive);
  }
}

// The time compared is the one in lastFreeBonusDate, also when it is written
// there directly rather than through setLastFreeBonus.
TEST(UserDataFreeBonus, ATimeWrittenIntoTheFieldIsTheOneCompared) {
  Launch launch(StoreWithLastBonus(20000));  // due at the first check...
  slots::UserData& p = launch.Profile();
  eng::LocalClock& clock = launch.engine.clock();
  p.lastFreeBonusDate = clock.Now();  // ...but collected just now
  launch.run.SetStep(0.1);             // frames as long as the engine allows
  launch.Play(6);
  EXPECT_FALSE(p.freeBonusActive);

  const auto longAgo = eng::DateTime::FromTicks(clock.Now().Ticks() - 10801 * eng::kTicksPerSecond,
                                                eng::DateTimeKind::Local);
  p.lastFreeBonusDate = *longAgo;
  launch.Play(6);
  EXPECT_TRUE(p.freeBonusActive);
}

TEST(UserDataFreeBonus, StaysCollectableAcrossRestartsUntilCollected) {
  eng::SettingsCache stored;
  {
    Launch launch(StoreWithLastBonus(20000));
    slots::UserData& p = launch.Profile();
    launch.run.RunFrames(30);  // the first check comes at 0.4 s
    ASSERT_TRUE(p.freeBonusActive);
    EXPECT_TRUE(launch.capture.Contains("20000"));  // the elapsed seconds are logged
    launch.engine.SendApplicationQuit();
    stored = launch.store->cache;
  }
  EXPECT_EQ(stored.GetInt("FreeBonusActive", -1), 1);

  Launch next(stored);
  slots::UserData& p = next.Profile();
  EXPECT_TRUE(p.freeBonusActive);
  // Collecting (the slot's CollectBonus) restarts the three hours from now.
  p.setLastFreeBonus();
  p.freeBonusActive = false;
  next.run.SetStep(0.1);
  next.engine.clock().Advance(10790);  // the checks compare wall-clock time
  next.Play(6);                        // checks at 10790.5 and 10795.6 s
  EXPECT_FALSE(p.freeBonusActive);
  next.Play(10);  // the check at 10800.7 s finds it due
  EXPECT_TRUE(p.freeBonusActive);
}

}  // namespace
