// The game-mode simulator: the real machine played headless. Its spin log
// must add up (coins, stakes, the report's totals), and every spin it logs
// must be what the rules core alone makes of the same face.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/simulate_game.hpp"
#include "platform/engine/json_content.hpp"
#include "slot_engine/content/chest_content.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/rules/levels.hpp"
#include "slot_engine/rules/payout.hpp"
#include "support/temp_dir.hpp"

namespace slots {
namespace {

using nlohmann::json;

TEST(GameSimulation, SpinLogAddsUpAndAgreesWithTheRulesSpinBySpin) {
  testing_support::TempDir dir("slots-sim-game");
  // Scatters made common and bonus symbols the most common, so free-spin
  // series and chest games show up in a short run.
  json doc = MachineDocument(eng::LoadJsonFile(DefaultSceneContentPath()));
  for (auto& icon : doc["machine"]["iconInfo"]) {
    if (icon["iconType"] == "Scatter") icon["frequency"] = "Common";
    if (icon["iconType"] == "Bonus") icon["frequency"] = "MostCommon";
  }
  const std::vector<float> chestValues = ParseChestValues(doc, "plomvale.json");
  ASSERT_FALSE(chestValues.empty());
  const auto content = dir.path() / "plomvale.json";
  std::ofstream(content) << doc.dump();

  SimOptions o;
  o.spins = 120;
  o.seed = 11;
  o.betIndex = 1;
  o.lines = 30;
  o.contentPath = content.string();
  o.logPath = (dir.path() / "spins.jsonl").string();
  o.progress = false;
  o.trips = TripPayouts{};  // the log is checked against the slot's own wins: no trip pays here
  const SimReport report = SimulateGame(o);

  std::ifstream in(o.logPath);
  std::string text;
  ASSERT_TRUE(std::getline(in, text));
  const json machine = json::parse(text);
  ASSERT_EQ(machine["type"], "machine");
  std::vector<rules::SymbolRule> table;
  for (const json& i : machine["iconInfo"])
    table.push_back({static_cast<rules::IconType>(i["iconType"].get<int>()),
                     static_cast<rules::Frequency>(i["frequency"].get<int>()), i["numOfWilds"].get<int>(),
                     i["xTwo"].get<float>(), i["xThree"].get<float>(), i["xFour"].get<float>(),
                     i["xFive"].get<float>()});
  std::vector<rules::LineRows> shapes;
  for (const json& l : machine["lines"]) {
    rules::LineRows rows{};
    for (size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<rules::Slot>(l[r].get<int>());
    shapes.push_back(rows);
  }
  const auto order = static_cast<rules::PayoutOrder>(machine["payoutOrder"].get<int>());
  const float lineBet = machine["betAmounts"][1].get<float>();

  rules::EvalResult eval;
  double coins = -1, seriesTotal = 0, won = 0, staked = 0;
  int pendingFree = 0, n = 0, paid = 0, free = 0, series = 0;
  bool inSeries = false;
  rules::LevelState levels;
  double owed = 0;
  int levelsGained = 0;
  int chestGames = 0, bonusGames = 0;
  double chestWon = 0;
  while (std::getline(in, text)) {
    const json s = json::parse(text);
    if (s["type"] == "chest") {
      // A chest game after the spin that won it: every opened value is a
      // chest's value at this bet, and all of them are credited.
      SCOPED_TRACE(testing::Message() << "chest game after spin " << n);
      EXPECT_EQ(s["n"], n);
      const int picks = s["picks"];
      EXPECT_GE(picks, 3);
      ASSERT_EQ(s["opened"].size(), static_cast<size_t>(picks));
      double sum = 0;
      for (const json& v : s["opened"]) {
        const double coinsOpened = v;
        bool isChest = false;
        for (float c : chestValues) isChest = isChest || std::abs(c * lineBet - coinsOpened) < 1e-4;
        EXPECT_TRUE(isChest) << coinsOpened;
        sum += coinsOpened;
      }
      EXPECT_NEAR(s["credited"].get<double>(), sum, 1e-6);
      coins += sum;
      won += sum;
      chestWon += sum;
      ++chestGames;
      continue;
    }
    ASSERT_EQ(s["type"], "spin");
    ASSERT_EQ(s["n"], ++n);
    SCOPED_TRACE(testing::Message() << "spin " << n);
    const bool isFree = s["freeSpin"];
    EXPECT_EQ(isFree, pendingFree > 0);
    isFree ? ++free : ++paid;
    if (isFree) --pendingFree;
    EXPECT_EQ(s["lineCount"], 30);
    EXPECT_EQ(s["lineBet"].get<float>(), lineBet);
    const double deduction = s["deduction"];
    EXPECT_EQ(deduction, isFree ? 0.0 : lineBet * 30);
    staked += deduction;

    // The rules core on the logged face.
    rules::Face face{};
    ASSERT_EQ(s["face"].size(), face.size());
    for (size_t i = 0; i < face.size(); ++i) face[i] = s["face"][i].get<int>();
    eval.tempScatter = 0;
    rules::EvaluateFace(face, table, shapes, 30, order, lineBet, s["doubleWinPayout"], s["tripleWinPayout"], eval);
    const double win = s["win"];
    EXPECT_NEAR(win, eval.TotalWin(), 1e-3);
    EXPECT_EQ(s["ifFiveOfKind"].get<bool>(), eval.ifFiveOfKind);
    EXPECT_EQ(s["tempBonusState"].get<int>(), eval.tempBonusState);
    if (eval.scatterCount >= 3) {
      EXPECT_EQ(s["tempScatter"].get<int>(), eval.tempScatter);
    }
    won += win;
    if (s["tempBonusState"].get<int>() > 0) ++bonusGames;

    // Coins: stake off at the start, the win on at the settle, a series'
    // wins together when it ends; a short balance is topped up by 1000s, and
    // a level gained pays its reward when its show runs, between or during spins.
    auto owedReached = [&](double logged) {
      if (owed > 0 && logged == coins + owed) {
        coins += owed;
        owed = 0;
      }
    };
    const double before = s["coinsBefore"];
    if (coins < 0) coins = before;
    owedReached(before);
    if (coins < deduction) coins += 1000 * std::ceil((deduction - coins) / 1000);
    owedReached(before);
    EXPECT_DOUBLE_EQ(before, coins);
    coins = before - deduction;
    if (inSeries) {
      seriesTotal += win;
    } else {
      coins += win;
    }
    const int award = s["tempScatter"];
    if (award > 0 && eval.scatterCount >= 3) {
      if (!inSeries) ++series;
      pendingFree += award;
      inSeries = true;
    }
    if (pendingFree == 0 && inSeries) {
      coins += seriesTotal;
      seriesTotal = 0;
      inSeries = false;
    }
    if (rules::AddExperience(levels, rules::SpinExperience(lineBet, 30))) {
      owed += rules::LevelReward(levels.level);
      ++levelsGained;
    }
    owedReached(s["coinsAfter"].get<double>());
    EXPECT_DOUBLE_EQ(s["coinsAfter"].get<double>(), coins);
    coins = s["coinsAfter"];
  }
  EXPECT_EQ(pendingFree, 0) << "the run stopped inside a series";
  EXPECT_GE(series, 2) << "too few series to judge the free spins";
  EXPECT_GE(levelsGained, 1);
  EXPECT_EQ(static_cast<uint64_t>(paid), o.spins);
  EXPECT_EQ(static_cast<uint64_t>(paid), report.paidSpins);
  EXPECT_EQ(static_cast<uint64_t>(free), report.freeSpins);
  EXPECT_EQ(static_cast<uint64_t>(n), report.spins);
  EXPECT_NEAR(report.totalWon, won, 1e-3 * std::max(1.0, won));
  EXPECT_NEAR(report.totalStaked, staked, 1e-6);
  EXPECT_NEAR(report.Rtp(), 100 * won / staked, 1e-6);
  // The rotation from a new player's 4: the chest game is every fifth bonus, from the second.
  EXPECT_GE(chestGames, 1);
  EXPECT_EQ(chestGames, (bonusGames + 3) / 5);
  EXPECT_EQ(report.chestGames, static_cast<uint64_t>(chestGames));
  EXPECT_NEAR(report.chestWon, chestWon, 1e-6);
  uint64_t started = 0;
  for (uint64_t k : report.rotationTriggers) started += k;
  EXPECT_EQ(started, static_cast<uint64_t>(bonusGames));
}

}  // namespace
}  // namespace slots
