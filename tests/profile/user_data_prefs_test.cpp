// The profile's stored settings: first run, save and load orders, bad stored
// values, the point-in-time text across zones, pause/resume and the reminder.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "profile/profile_services.hpp"
#include "profile/ticks.hpp"
#include "profile_fixture.hpp"

namespace {

using eng::SettingValue;
using profile_test::Launch;
using profile_test::kLaunch;

// The stored text of a UTC instant: ticks since 0001-01-01 with the top bits 1, 0.
std::string TickText(const eng::DateTime& utc) {
  // Setting bit 63 is enough to make the top pair 1, 0, since the ticks of dates up to the year
  // 9999 stay below 2^62. Read as a signed number, the result is negative, and that is the text
  // stored.
  const auto ticks = static_cast<std::uint64_t>(utc.Ticks());
  return std::to_string(static_cast<std::int64_t>(ticks | (std::uint64_t{1} << 63)));
}

TEST(UserDataPrefs, FirstRunQuitAtOnceLeavesExactlyTheFirstRunStore) {
  Launch launch;
  slots::UserData& profile = launch.Profile();
  launch.run.RunFrames(1);
  // Quitting makes the single save counted below; the first-run values themselves are already in
  // the store by then.
  launch.engine.SendApplicationQuit();

  // The whole map is compared, so an extra key fails the test just as a missing one does. The
  // values carry their kind: 1000.0 for a key held as a float, 4 for one held as an integer.
  const std::map<std::string, SettingValue, std::less<>> expected = {
      {"Coins", 1000.0},
      {"CurrentBet", 0.0},
      {"BonusGame", 4},
      {"TripleXBr", 0},
      {"JokerBr", 1},
      {"Level", 1},
      {"Experience", 0.0},
      {"LastLevelExperience", 0.0},
      {"ExperienceToLevel", 1000.0},
      {"InterstitialCounter", 0},
      {"interstitialBonusCounter", 0},
      {"ReviewCounter", 2},
      {"rateUsCounter", 1},
      {"FreeBonusActive", 0},
      {"DoubleWinPayout", 0},
      {"DoubleWinPayoutTimer", 0.0},
      {"IsMoreBonus", 0},
      {"TripleWinPayout", 0},
      {"TripleWinPayoutTimer", 0.0},
      {"IsTripleX", 0},
      {"TempBonusFrequency", 0},
      {"MoreBonusTimer", 0.0},
      {"IsMoreScatter", 0},
      {"TempScatterFrequency", 0},
      {"MoreScatterTimer", 0.0},
      {"LastFreeBonus", TickText(kLaunch)},
  };
  EXPECT_EQ(launch.store->cache.values(), expected);
  EXPECT_EQ(launch.store->saves, 1);

  // The launch time, in the device's zone (UTC+2).
  EXPECT_EQ(profile.lastFreeBonusDate, *eng::DateTime::Make(2026, 6, 1, 14, 0, 0, 0, eng::DateTimeKind::Local));
  EXPECT_EQ(profile.coinText->text, "1000");
  EXPECT_EQ(profile.levelText->text, "1");
  EXPECT_EQ(profile.expText->text, "0 / 1000");
  // The full log in order. The reminder is set once when the profile is created and again on
  // quitting, there only after the values are saved.
  const std::vector<std::string> order = {"UserData Awake", "User prefs loaded", "Rate Us 1", "1", "Notification set",
                                          "UserData variable", "OnApplicationQuit", "User prefs saved",
                                          "Notification set"};
  EXPECT_EQ(launch.capture.lines(), order);
}

TEST(UserDataPrefs, SaveAndLoadTouchTheKeysInTheirOrder) {
  Launch launch;
  slots::UserData& profile = launch.Profile();

  // Drops the writes made while the profile was created, so that the list holds those of SavePrefs
  // alone.
  launch.store->writes.clear();
  profile.SavePrefs();
  // Experience, its two level bounds and LastFreeBonus are not among these keys. AddExperience and
  // setLastFreeBonus store what they change themselves, so SavePrefs is not what keeps them.
  const std::vector<std::string> saved = {
      "Coins", "CurrentBet", "BonusGame", "TripleXBr", "JokerBr", "Level", "InterstitialCounter",
      "interstitialBonusCounter", "FreeBonusActive", "DoubleWinPayout", "DoubleWinPayoutTimer", "IsMoreBonus",
      "TripleWinPayout", "TripleWinPayoutTimer", "IsTripleX", "TempBonusFrequency", "MoreBonusTimer",
      "IsMoreScatter", "TempScatterFrequency", "MoreScatterTimer"};
  EXPECT_EQ(launch.store->writes, saved);

  launch.store->reads.clear();
  launch.store->writes.clear();
  profile.LoadPrefs();
  // Not the saving order: both payout timers are read before their flags, and JokerBr comes near
  // the end. Level is missing although SavePrefs writes it, so this call does not bring the level
  // back from the store.
  const std::vector<std::string> loaded = {
      "Coins", "CurrentBet", "BonusGame", "TripleXBr", "InterstitialCounter", "interstitialBonusCounter",
      "FreeBonusActive", "DoubleWinPayoutTimer", "DoubleWinPayout", "IsMoreBonus", "TripleWinPayoutTimer",
      "TripleWinPayout", "TempBonusFrequency", "MoreBonusTimer", "IsMoreScatter", "IsTripleX", "JokerBr",
      "TempScatterFrequency", "MoreScatterTimer"};
  EXPECT_EQ(launch.store->reads, loaded);
  // With its keys present and in range, loading must leave the store untouched.
  EXPECT_TRUE(launch.store->writes.empty());
}

TEST(UserDataPrefs, StoredValuesAreReadAndBadOnesKeptInRange) {
  eng::SettingsCache stored;
  stored.Set("Coins", 123456789.25);  // beyond a float's whole-coin range
  stored.Set("CurrentBet", 25.7);
  stored.Set("BonusGame", 9);
  stored.Set("TripleXBr", 2);
  stored.Set("JokerBr", 0);
  stored.Set("FreeBonusActive", 2);   // only 1 reads true
  stored.Set("DoubleWinPayout", 1);
  stored.Set("DoubleWinPayoutTimer", 42.5);
  stored.Set("TripleWinPayout", 2);
  stored.Set("IsMoreBonus", -1);
  stored.Set("IsMoreScatter", 1);
  stored.Set("TempBonusFrequency", 7);
  stored.Set("TempScatterFrequency", -2);
  stored.Set("LastFreeBonus", std::string("12abc"));
  // These four values agree with one another: level 3 runs from 4000 to 7000 and 4500 lies
  // between, so they come through without correction.
  stored.Set("Level", 3);
  stored.Set("Experience", 4500.0);
  stored.Set("LastLevelExperience", 4000.0);
  stored.Set("ExperienceToLevel", 7000.0);

  Launch launch(stored);
  slots::UserData& p = launch.Profile();

  EXPECT_EQ(p.coins, 123456789.25);
  EXPECT_EQ(p.fluxCoins, 123456789.25);
  EXPECT_EQ(p.jokerBr, 0);  // present, so not the first-run 1
  EXPECT_EQ(p.TripleXBr, 2);
  EXPECT_FALSE(p.freeBonusActive);
  EXPECT_TRUE(p.doubleWinPayout);
  EXPECT_EQ(p.doubleWinPayoutTimer, 42.5);
  EXPECT_FALSE(p.tripleWinPayout);
  EXPECT_FALSE(p.isMoreBonus);
  EXPECT_TRUE(p.isMoreScatter);
  EXPECT_EQ(p.level, 3);
  EXPECT_EQ(p.expText->text, "4500 / 7000");

  // A bad bonus game falls back to 4 and is not moved to the nearest valid number, which would be
  // 5. The two frequencies below are moved to the nearest limit instead: 7 becomes 3 and -2
  // becomes 0.
  EXPECT_EQ(p.bonusGame, 4);
  EXPECT_TRUE(launch.capture.Contains("warning: Stored BonusGame 9 is not a bonus game (1..5); using 4"));
  EXPECT_EQ(p.tempBonusFrequency, 3);
  EXPECT_EQ(p.tempScatterFrequency, 0);
  EXPECT_TRUE(launch.capture.ContainsSubstring("TempBonusFrequency 7 is not a symbol frequency"));

  // An unreadable time is started again from now, and the new text stored.
  EXPECT_TRUE(launch.capture.Contains(
      "warning: Stored LastFreeBonus \"12abc\" is not a point in time; starting it again from now"));
  EXPECT_EQ(p.lastFreeBonus, TickText(kLaunch));
  EXPECT_EQ(launch.store->cache.GetString("LastFreeBonus", ""), TickText(kLaunch));

  // The bet index is truncated and kept within the machine's table.
  struct Case {
    float stored;
    int maxBet;
    int index;
  };
  // The fraction is dropped, not rounded, so 2.9 gives 2, and -3 gives 0. 1e30 does not fit an
  // int, and converting it directly would be undefined behaviour, so the limit has to be applied
  // before the conversion.
  for (Case c : {Case{25.7f, 17, 17}, Case{2.9f, 17, 2}, Case{-3, 5, 0}, Case{1e30f, 3, 3}, Case{4, 3, 3}}) {
    SCOPED_TRACE(c.stored);
    p.currentBet = c.stored;
    EXPECT_EQ(p.BetIndex(c.maxBet), c.index);
  }
  p.currentBet = 25.7f;
  // This call changes the field itself, where BetIndex hands back an index: 25.7 becomes 17, the
  // highest index allowed.
  p.KeepBetWithin(17);
  EXPECT_EQ(p.currentBet, 17.0f);
}

// "JokerBr" is the one key besides "Coins" tested for absence: a store that
// has coins but no jokers gets its joker, and nothing else of a first run.
TEST(UserDataPrefs, AMissingJokerIsStoredWithoutTheOtherFirstRunValues) {
  // "Coins" is present, which is what keeps the first-run branch from being taken.
  eng::SettingsCache stored;
  stored.Set("Coins", 250.0);
  stored.Set("BonusGame", 2);
  Launch launch(stored);
  slots::UserData& p = launch.Profile();
  EXPECT_EQ(p.jokerBr, 1);
  EXPECT_EQ(launch.store->cache.GetInt("JokerBr", -1), 1);
  EXPECT_EQ(p.coins, 250);
  EXPECT_EQ(p.bonusGame, 2);
  // A first run would have stored this key, so its absence shows that only the joker was filled
  // in.
  EXPECT_FALSE(launch.store->cache.Has("ExperienceToLevel"));
  EXPECT_EQ(launch.store->cache.GetInt("ReviewCounter", -1), 1);  // 0 read, 1 written back
}

TEST(UserDataPrefs, BooleanEncoding) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  for (auto [stored, reads] : std::vector<std::pair<int, bool>>{{1, true}, {0, false}, {2, false}, {-1, false}}) {
    // Written as a raw integer because SetBoolPrefs stores just 0 or 1 and could not produce 2 or
    // -1.
    launch.store->SetInt("AgreeBool", stored);
    EXPECT_EQ(p.GetBoolPrefs("AgreeBool"), reads) << stored;
  }
  EXPECT_FALSE(p.GetBoolPrefs("NeverWritten"));
  p.SetBoolPrefs("AgreeBool", true);
  // The default -9 is neither encoding, so a write that never happened can't look like a stored 0
  // or 1.
  EXPECT_EQ(launch.store->cache.GetInt("AgreeBool", -9), 1);
  p.SetBoolPrefs("AgreeBool", false);
  EXPECT_EQ(launch.store->cache.GetInt("AgreeBool", -9), 0);
}

TEST(UserDataPrefs, LastFreeBonusWrittenInOneZoneIsTheSameInstantInAnother) {
  eng::SettingsCache stored;
  {
    // The inner scope ends this launch before the next begins; the copied cache is all that passes
    // between them.
    Launch first({}, 120);  // UTC+2
    first.Profile();
    first.engine.SendApplicationQuit();
    stored = first.store->cache;
  }
  const std::string text = stored.GetString("LastFreeBonus", "");
  ASSERT_EQ(text, TickText(kLaunch));

  // Next day, travelling at UTC-5.
  Launch second(stored, -300, profile_test::Utc(2026, 6, 2, 12, 0, 0));
  slots::UserData& p = second.Profile();
  // The launch was at 12:00 UTC, shown as 14:00 in the first zone; at UTC-5 the same instant reads
  // 07:00 on the same day.
  EXPECT_EQ(p.lastFreeBonusDate, *eng::DateTime::Make(2026, 6, 1, 7, 0, 0, 0, eng::DateTimeKind::Local));
  EXPECT_EQ(p.lastFreeBonus, text);
  EXPECT_EQ(second.store->cache.GetString("LastFreeBonus", ""), text);  // read, not rewritten

  // Collecting now stores the new instant.
  p.setLastFreeBonus();
  EXPECT_EQ(second.store->cache.GetString("LastFreeBonus", ""), TickText(profile_test::Utc(2026, 6, 2, 12, 0, 0)));
  EXPECT_EQ(p.lastFreeBonusDate, *eng::DateTime::Make(2026, 6, 2, 7, 0, 0, 0, eng::DateTimeKind::Local));
}

TEST(UserDataPrefs, PauseAndResumeRestoreTheDoublePayoutTimeSavedAtThePause) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  launch.run.RunFrames(1);
  p.SetDoubleWinPayout();
  launch.run.RunSeconds(10);
  const double atPause = p.doubleWinPayoutTimer;
  // 300 s less the 10 s played. The small margin allows for the run ending on a whole frame.
  ASSERT_NEAR(atPause, 290, 0.05);

  launch.engine.SendApplicationPause(true);
  EXPECT_EQ(launch.store->cache.GetInt("DoubleWinPayout", -1), 1);
  EXPECT_EQ(launch.store->cache.GetFloat("DoubleWinPayoutTimer", -1), atPause);
  EXPECT_TRUE(launch.capture.Contains("User on pause True save prefs"));

  // Ten minutes away: no frames run, the wall clock moves on.
  launch.engine.clock().Advance(600);
  p.doubleWinPayout = false;  // whatever happened in memory, the store wins
  p.doubleWinPayoutTimer = -5;
  launch.engine.SendApplicationPause(false);
  EXPECT_TRUE(launch.capture.Contains("User on pause False load prefs"));
  EXPECT_TRUE(p.doubleWinPayout);
  EXPECT_EQ(p.doubleWinPayoutTimer, atPause);

  launch.run.RunSeconds(1);
  EXPECT_NEAR(p.doubleWinPayoutTimer, atPause - 1, 1e-3);
  EXPECT_TRUE(p.doubleWinPayout);
}

TEST(UserDataPrefs, ReminderIsRescheduledOnCreationPauseResumeAndQuit) {
  Launch launch;
  launch.Profile();
  launch.engine.SendApplicationPause(true);
  launch.engine.SendApplicationPause(false);
  launch.engine.SendApplicationQuit();

  std::vector<std::string> expected;
  // Four events, namely creation, pause, resume and quit, each cancel the old reminder before
  // scheduling the new one under the same id.
  for (int i = 0; i < 4; ++i) {
    expected.push_back("cancel 1");
    expected.push_back("schedule 1");
  }
  EXPECT_EQ(launch.notes.calls(), expected);

  eng::NotificationRequest want;
  want.id = 1;
  // 172800 s is 48 hours: the reminder first comes two days after the last reschedule and then
  // repeats at the same interval.
  want.delaySeconds = 172800;
  want.repeatSeconds = 172800;
  want.title = "Dravolk Slots";
  want.text = "Your bonus is ready, click here to collect";
  want.colour = {255, 68, 68, 255};
  want.sound = want.vibration = want.lights = true;
  want.smallIcon = "notify_icon_small";
  want.largeIcon = "app_icon";
  ASSERT_EQ(launch.notes.scheduled().size(), 1u);  // each call replaced the last
  EXPECT_EQ(launch.notes.scheduled()[0], want);
  EXPECT_EQ(launch.capture.lines().back(), "Notification set");
}

TEST(UserDataPrefs, WithoutANotificationServiceTheReminderIsNotClaimed) {
  Launch launch;
  slots::UserDataTemplateConfig config;  // no service, none registered
  slots::FindOrCreateProfile(launch.engine, slots::UserDataTemplate(config));
  EXPECT_TRUE(launch.capture.Contains("warning: No notification service: the reminder is not scheduled"));
  EXPECT_FALSE(launch.capture.Contains("Notification set"));

  // The app's registration is used when the template names none.
  eng::MemoryNotifications registered;
  slots::profileServices().notifications = &registered;
  Launch other;
  slots::FindOrCreateProfile(other.engine, slots::UserDataTemplate(config));
  // The registration is shared by the whole process and points at a local object, so it must be
  // cleared before the test returns or later tests would reach a dead one.
  slots::profileServices().notifications = nullptr;
  EXPECT_EQ(registered.scheduled().size(), 1u);
}

// The prompt is due on the third launch, then every fifth launch after it;
// choosing to rate (+10) keeps it from coming back.
TEST(UserDataPrefs, RatePromptLaunchCounting) {
  eng::SettingsCache stored;
  std::vector<int> dueOn;
  // Fourteen launches go past the 13th, where the prompt would be due again after 3 and 8 if
  // rating had not pushed the counter on.
  for (int n = 1; n <= 14; ++n) {
    // Takes over the previous launch's store. No frame runs and no quit is sent, so the counting
    // has to be stored while the profile is being created.
    Launch launch(stored);
    slots::UserData& p = launch.Profile();
    if (p.review) dueOn.push_back(n);
    // Must come before the cache is copied below, or the next launch would not see the rating.
    if (n == 8) launch.store->SetInt("rateUsCounter", p.counterrateUs + 10);  // the player rated
    stored = launch.store->cache;
  }
  EXPECT_EQ(dueOn, (std::vector<int>{3, 8}));
}

}  // namespace
