// The wheel's setup read from its resource, and the free-spin cooldown's
// label and stored start.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/engine/log.hpp"
#include "support/temp_dir.hpp"
#include "wheel/spin_turn_timer.hpp"
#include "wheel/spin_wheel_setup.hpp"

namespace Rondavix {
namespace {

// The type goes into the JSON as it stands, so the caller supplies the quotes around it. Slice i
// gets 100 * (i + 1), which makes the first 100 and the sixteenth 1600, so a test can tell the
// slices apart by quantity.
std::string Rewards(int n, const char* type = "\"Coin\"") {
  std::string s = "[";
  for (int i = 0; i < n; ++i)
    s += std::string(i ? "," : "") + "{\"rewardSprite\": \"wheel_coin\", \"rewardQuantity\": " +
         std::to_string(100 * (i + 1)) + ", \"rewardType\": " + type + "}";
  return s + "]";
}

class WheelSetup : public ::testing::Test {
 protected:
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // following Load reads it. A second call replaces the earlier text.
  void Write(const std::string& text) { std::ofstream(dir.path() / "FortuneWheelSetup.json") << text; }
  SpinWheelSetup Load() { return SpinWheelSetup::Load(resources, log); }
  // Members are built in order of declaration, and resources takes its path from dir, so dir has
  // to stay above it.
  testing_support::TempDir dir;
  eng::Resources resources{dir.path()};
  eng::Log log;
};

TEST_F(WheelSetup, TheResourceGivesTheRewardsThemeSpeedAndButtons) {
  // Theme, speed, cost and both buttons all differ from the default record, so a field that was
  // skipped in reading would show up below.
  Write("{\"rewarItem\": " + Rewards(16) +
        ", \"theme\": \"Theme3\", \"speed\": 4, \"spinTurnCost\": 250, \"freeTurn\": true, \"paidTurn\": true}");
  const SpinWheelSetup s = Load();
  ASSERT_EQ(s.rewarItem.size(), 16u);
  EXPECT_EQ(s.rewarItem[0].rewardQuantity, 100);
  EXPECT_EQ(s.rewarItem[15].rewardQuantity, 1600);
  EXPECT_EQ(s.rewarItem[15].rewardSprite.name, "wheel_coin");
  EXPECT_EQ(s.rewarItem[3].rewardType, RewardType::Coin);
  EXPECT_EQ(s.theme, WheelTheme::Theme3);
  EXPECT_EQ(s.speed, 4);
  EXPECT_EQ(s.spinTurnCost, 250);
  EXPECT_TRUE(s.freeTurn);
  EXPECT_TRUE(s.paidTurn);
}

TEST_F(WheelSetup, AMissingOrMalformedResourceGivesTheDefaultRecordWithALogLine) {
  const std::string cases[] = {
      "",                                                   // missing (nothing written)
      "{\"rewarItem\": ",                                   // cut short
      "{\"rewarItem\": " + Rewards(15) + "}",               // a slice short
      "{\"rewarItem\": " + Rewards(16, "\"Gold\"") + "}",   // no such reward kind
      "{\"rewarItem\": " + Rewards(16) + ", \"speed\": -2}",  // turning backwards
      "[1, 2, 3]",
  };
  bool first = true;
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // The first round must not write at all: writing its empty text would create an empty file,
    // which is a different case from a missing one.
    if (!first) Write(text);
    first = false;
    // A fresh capture in each round means the log line has to come from this load and not from an
    // earlier one.
    eng::LogCapture capture(log);
    const SpinWheelSetup s = Load();
    EXPECT_TRUE(capture.ContainsSubstring("the default setup is used"));
    ASSERT_EQ(s.rewarItem.size(), 16u);
    // The default replaces the whole record, not just the bad field: the text with speed -2 has a
    // valid first reward of 100, yet 0 is expected here.
    EXPECT_EQ(s.rewarItem[0].rewardQuantity, 0);
    EXPECT_EQ(s.theme, WheelTheme::Theme1);
    EXPECT_EQ(s.speed, 0);
    EXPECT_EQ(s.spinTurnCost, 300);
    EXPECT_FALSE(s.freeTurn);
    EXPECT_FALSE(s.paidTurn);
  }
}

TEST(WheelShippedSetup, TheGamesSetupHasSixteenCoinRewards) {
  eng::Log log;
  eng::Resources resources;
  eng::LogCapture capture(log);
  const SpinWheelSetup s = SpinWheelSetup::Load(resources, log);
  // The default record also has sixteen slices, so their number alone would not show that the
  // shipped resource was really read.
  EXPECT_FALSE(capture.ContainsSubstring("default setup"));
  for (const RewardItem& r : s.rewarItem) {
    EXPECT_EQ(r.rewardType, RewardType::Coin);
    EXPECT_GT(r.rewardQuantity, 0);
    EXPECT_FALSE(r.rewardSprite.name.empty());
  }
  EXPECT_GT(s.speed, 0);
}

TEST(TurnTimer, TheLabelShowsHoursMinutesAndSeconds) {
  // Fractions are cut, not rounded: 10861.9 seconds is 3 hours, 1 minute and 1 second. Below zero
  // each part carries its own sign, so -65 splits into 0, -1 and -5.
  const std::pair<double, const char*> cases[] = {
      {29 * 60 + 5, "Next Free Spin: 0:29:05"}, {30 * 60, "Next Free Spin: 0:30:00"},
      {3 * 3600 + 61.9, "Next Free Spin: 3:01:01"}, {0.4, "Next Free Spin: 0:00:00"},
      {-65, "Next Free Spin: 0:-01:-05"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(TurnTimerText(seconds), text) << seconds;
}

TEST(TurnTimer, TheStoredStartIsWrittenInIso8601AndReadInEitherForm) {
  const eng::DateTime when = *eng::DateTime::Make(2026, 3, 14, 21, 30, 5, 0, eng::DateTimeKind::Local);
  EXPECT_EQ(TimerKeyText(when), "2026-03-14T21:30:05");
  const char* same[] = {"2026-03-14T21:30:05", "2026-03-14 21:30:05", "2026-03-14T21:30:05.1234567",
                        "3/14/2026 9:30:05 PM", "3/14/2026 21:30:05", "14.03.2026 21:30:05"};
  // The fraction of a second is dropped, or the third text would not equal a time on the whole
  // second. With slashes the month comes first, with dots the day.
  for (const char* text : same) EXPECT_EQ(ParseTimerKey(text), when) << text;
  // Twelve is the special hour of the 12-hour clock: AM turns it into 0, and PM leaves it at 12
  // where 9 PM becomes 21.
  EXPECT_EQ(ParseTimerKey("3/14/2026 12:00:00 AM").Hour(), 0);
  EXPECT_EQ(ParseTimerKey("3/14/2026 12:00:00 PM").Hour(), 12);
  // Text that does not parse: the earliest date, so the cooldown is over at once.
  const char* bad[] = {"", "soon", "2026-02-30T10:00:00", "2026-03-14T21:30:05Zjunk", "13/14/2026 9:30:05 PM",
                       "3/14/2026 13:30:05 PM", "2026-03-14T21:30"};
  for (const char* text : bad) EXPECT_EQ(ParseTimerKey(text), eng::DateTime{}) << text;
}

}  // namespace
}  // namespace Rondavix
