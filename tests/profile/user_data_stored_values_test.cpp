// Stored values the game cannot take as they are: read as their number when
// they are one, kept aside when they are not, held within what the game can
// use; every correction logged once.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "profile_fixture.hpp"

namespace {

using profile_test::Launch;

// Feeds the profile stored values of the wrong kind, without a usable number or out of range, and
// checks what it makes of them. A row of the table puts one such value into an otherwise ordinary
// store, starts a Launch on it and compares the field read with the expected number, the warnings
// logged and whether the original was kept aside. The last test covers a store that holds nothing
// but its coins.
struct Case {
  const char* name;
  const char* key;
  eng::SettingValue stored;
  std::function<double(const slots::UserData&)> field;
  double expected;
  const char* logged;  // a part of the warning; empty: none
  bool keptAside;
};

// Counts lines, not occurrences: the comparison adds 1 for a line that contains the part. An empty
// part would match every line, so callers must pass some text.
int CountContaining(const eng::LogCapture& capture, const std::string& part) {
  int n = 0;
  for (const std::string& line : capture.lines()) n += line.find(part) != std::string::npos;
  return n;
}

TEST(UserDataStoredValues, EachKeyIsReadAsItsNumberKeptAsideOrHeldInRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto coins = [](const slots::UserData& u) { return u.coins; };
  auto level = [](const slots::UserData& u) { return static_cast<double>(u.level); };
  const std::string longText(300, 'x');
  // Three outcomes: a number of another kind or in a text is converted, a value without a finite
  // number gives the first-run 1000 and is kept aside, and one out of range moves to the nearest
  // limit, as 99999 s does to 300. A timer just below 0 is what a last frame leaves behind, so it
  // becomes 0 without a warning.
  const Case cases[] = {
      {"coins as an integer", "Coins", 250, coins, 250, "is an integer (250)", false},
      {"coins as a numeric text", "Coins", std::string("1234.5"), coins, 1234.5, "read as 1234.5", false},
      {"coins as other text", "Coins", longText, coins, 1000, "is not a number", true},
      {"coins not a number", "Coins", nan, coins, 1000, "is not a finite number", true},
      {"coins infinite", "Coins", inf, coins, 1000, "is not a finite number", true},
      {"level 0", "Level", 0, level, 1, "outside 1..1000000", false},
      {"level negative", "Level", -5, level, 1, "outside 1..1000000", false},
      {"level at the int limit", "Level", std::numeric_limits<int>::max(), level, 1000000, "outside", false},
      {"level as a float", "Level", 7.0, level, 7, "is a float", false},
      {"experience below 0", "Experience", -3.0, [](const slots::UserData& u) { return u.experience; }, 0,
       "outside 0..", false},
      {"double payout too long", "DoubleWinPayoutTimer", 99999.0,
       [](const slots::UserData& u) { return u.doubleWinPayoutTimer; }, 300, "outside 0..300", false},
      {"triple payout too long", "TripleWinPayoutTimer", 61.0,
       [](const slots::UserData& u) { return u.tripleWinPayoutTimer; }, 60, "outside 0..60", false},
      {"bonus boost too long", "MoreBonusTimer", 500.0, [](const slots::UserData& u) { return u.moreBonusTimer; }, 120,
       "outside 0..120", false},
      {"scatter boost run a frame past 0", "MoreScatterTimer", -0.01,
       [](const slots::UserData& u) { return u.moreScatterTimer; }, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::SettingsCache stored;
    stored.Set("Coins", 5000.0);
    stored.Set("Level", 3);
    stored.Set("Experience", 7500.0);
    stored.Set("LastLevelExperience", 4000.0);
    stored.Set("ExperienceToLevel", 7000.0 + 1000);
    // Has to come after the ordinary values, as it replaces one of them.
    stored.Set(c.key, c.stored);
    Launch launch(stored);
    slots::UserData& p = launch.Profile();
    EXPECT_EQ(c.field(p), c.expected);
    const std::string stem = std::string("Stored ") + c.key;
    if (*c.logged) {
      EXPECT_EQ(CountContaining(launch.capture, c.logged), 1);
    } else {
      // Searches for the key's own warning, since the row's empty text would match any line.
      EXPECT_EQ(CountContaining(launch.capture, stem), 0);
    }
    EXPECT_EQ(launch.store->keptAside.count(c.key), c.keptAside ? 1u : 0u);
    if (c.keptAside) {
      EXPECT_NE(p.storeNotice.find(c.key), std::string::npos);
      EXPECT_NE(p.storeNotice.find("kept-aside"), std::string::npos);
    }
    // The log quotes a stored text cut to 200 characters.
    for (const std::string& line : launch.capture.lines()) EXPECT_EQ(line.find(longText.substr(0, 201)), std::string::npos);

    // A second load corrects again but tells it only once.
    p.LoadPrefs();
    if (*c.logged) {
      // Still 1 after both loads, not 1 for each.
      EXPECT_EQ(CountContaining(launch.capture, c.logged), 1);
    }
  }
}

TEST(UserDataStoredValues, AProfileLeftAtLevelZeroWithNoThresholdIsMended) {
  eng::SettingsCache stored;
  stored.Set("Coins", 1000.0);  // the first run cut short after its first key
  Launch launch(stored);
  slots::UserData& p = launch.Profile();
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.lastLevelExperience, 0);
  EXPECT_EQ(p.experienceToLevel, 1000);
  // The mended threshold has to work, not just read well: 1000 experience reaches it exactly and
  // gives level 2, which is then stored.
  p.AddExperience(1000);
  EXPECT_EQ(p.level, 2);
  EXPECT_EQ(launch.store->cache.GetInt("Level", 0), 2);
}

}  // namespace
