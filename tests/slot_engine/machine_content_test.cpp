// The machine of the scene: the shipped Plomvale table and the messages a
// malformed machine file gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/engine/json_content.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "support/temp_dir.hpp"

namespace slots {
namespace {

using rules::IconType;
using nlohmann::json;

// The machine file of the shipped scene.
json Plomvale() { return MachineDocument(eng::LoadJsonFile(DefaultSceneContentPath())); }

// Pins the table entries that are looked up by number: the scatter at 7 and the wild from 9 on.
// The rest is checked as ranges, so multipliers and the number of pieces can be tuned without
// touching this test.
TEST(MachineContent, PlomvaleMeetsTheMachinesFixedPositions) {
  const MachineContent c = LoadMachineContent(DefaultSceneContentPath());
  // Must be fatal: the lines below index entries as high as 13 with no bounds check of their own,
  // and reading past the end of a vector is undefined.
  ASSERT_GE(c.iconInfo.size(), 15u);
  EXPECT_EQ(c.iconInfo[7].iconType, IconType::Scatter);
  EXPECT_EQ(c.WildIconID(), 9);
  const int pieces = c.iconInfo[9].numOfWilds;
  EXPECT_GE(pieces, 2);
  // A wild of several pieces takes consecutive entries. With 3 pieces, entries 9, 10 and 11 must
  // all be Wild.
  for (int p = 0; p < pieces; ++p) EXPECT_EQ(c.iconInfo[static_cast<size_t>(9 + p)].iconType, IconType::Wild);
  // Entry 13 also limits the wild: five pieces would fill entries 9 to 13 and make it Wild instead
  // of Normal.
  for (int i : {3, 2, 13, 6}) {
    EXPECT_EQ(c.iconInfo[static_cast<size_t>(i)].iconType, IconType::Normal) << i;
    EXPECT_GT(c.iconInfo[static_cast<size_t>(i)].xThree, 0) << i;
  }
  EXPECT_GE(c.BonusIconID(), 0);
  // Rows 0.85 apart lie at 1.7, 0.85, 0 and -0.85, which are the heights the line tabs are held to
  // further down. A change of symbol height moves those limits too.
  EXPECT_FLOAT_EQ(c.DrawnSymbolHeight(), 0.85f);
  // maxBet is the last index into the bet table, not its length, so the shipped 12 bets go with
  // maxBet 11.
  EXPECT_EQ(c.betAmounts.size(), static_cast<size_t>(c.maxBet) + 1);
  ASSERT_EQ(c.lines.size(), 40u);
  bool left = false, right = false;
  // A set keeps equal heights once. Forty tabs need at least 20 different heights, which leaves
  // room for a left and a right tab to share one.
  std::set<float> heights;
  for (const auto& l : c.lines) {
    (l.lineBoxPosition[0] < 0 ? left : right) = true;
    heights.insert(l.lineBoxPosition[1]);
  }
  EXPECT_TRUE(left && right);
  EXPECT_GE(heights.size(), 20u);
  // Tabs spread from the top row (1.7) to the bottom row (-0.85).
  EXPECT_GE(*heights.rbegin(), 1.7f);
  EXPECT_LE(*heights.begin(), -0.85f);
  EXPECT_GE(c.audioInfo.size(), 8u);
  for (const auto& icon : c.iconInfo) EXPECT_FALSE(icon.sprite.empty());
}

// The extra key sits beside "machine" in an otherwise valid document, so a throw here can only
// come from the unknown key.
TEST(MachineContent, UnknownTopLevelKeysAreIgnored) {
  json doc = Plomvale();
  doc["objects"] = json::array({1, 2, 3});
  EXPECT_NO_THROW(ParseMachineContent(doc, "plomvale.json"));
}

// One edit that spoils a valid document, with the full error text it must cause. An empty message
// means that only the start of the text is checked.
struct BadCase {
  const char* name;
  std::function<void(json&)> edit;
  std::string message;
};

// Each case changes one thing in the shipped table, so the error has to come from that change.
// Expected texts are compared whole, including the field path, the allowed range and the value
// found.
TEST(MachineContent, MalformedFieldsNameFileFieldAndExpectation) {
  // Some texts depend on the shipped data and must be updated with it: the list of 12 bets, the
  // limit of 10 wild pieces, and the 2.47 free spins at 10.7 % scatters. The piece limit fits a
  // table of 20 entries, where pieces may fill 9 to 18 and entry 19 stays free.
  const BadCase cases[] = {
      {"text multiplier", [](json& d) { d["machine"]["iconInfo"][3]["xFive"] = "abc"; },
       "plomvale.json: machine.iconInfo[3].xFive: expected a number from 0 to 1000, got \"abc\""},
      {"multiplier out of range", [](json& d) { d["machine"]["iconInfo"][0]["xTwo"] = 6; },
       "plomvale.json: machine.iconInfo[0].xTwo: expected a number from 0 to 5, got 6"},
      {"strip too short", [](json& d) { d["machine"]["iconsPerReel"] = 2; },
       "plomvale.json: machine.iconsPerReel: expected an integer from 5 to 100, got 2"},
      // Four positions are only the carried face: reel 0 would never change.
      {"first reel without new positions", [](json& d) { d["machine"]["iconsPerReel"] = 4; },
       "plomvale.json: machine.iconsPerReel: expected an integer from 5 to 100, got 4"},
      {"three rows asked of a four-row strip", [](json& d) { d["machine"]["iconsPerReel"] = 3; },
       "plomvale.json: machine.iconsPerReel: expected an integer from 5 to 100, got 3"},
      {"fractional count", [](json& d) { d["machine"]["reboundSpeed"] = 2.5; },
       "plomvale.json: machine.reboundSpeed: expected an integer from 0 to 50, got 2.5"},
      {"missing field", [](json& d) { d["machine"].erase("spinSpeed"); },
       "plomvale.json: machine.spinSpeed: missing (expected a field \"spinSpeed\")"},
      {"no machine", [](json& d) { d.erase("machine"); },
       "plomvale.json: machine: missing (expected a field \"machine\")"},
      {"bet table size", [](json& d) { d["machine"]["maxBet"] = 3; },
       "plomvale.json: machine.betAmounts: expected 4 line bets (maxBet 3 + 1), got [1,2,3,4,5,10,15,20,25,50,75,100]"},
      {"scatter moved", [](json& d) { d["machine"]["iconInfo"][7]["iconType"] = "Normal"; },
       "plomvale.json: machine.iconInfo[7].iconType: expected \"Scatter\" (the scatter symbol is entry 7), got \"Normal\""},
      {"unknown type", [](json& d) { d["machine"]["iconInfo"][1]["iconType"] = "Joker"; },
       "plomvale.json: machine.iconInfo[1].iconType: expected one of \"Normal\" (0), \"Bonus\" (1), \"Scatter\" (2), \"Wild\" (3), got \"Joker\""},
      {"too few symbols", [](json& d) { d["machine"]["iconInfo"] = json(std::vector<json>(d["machine"]["iconInfo"].begin(), d["machine"]["iconInfo"].begin() + 14)); },
       ""},
      {"duplicate line", [](json& d) { d["machine"]["linesInfo"]["lineInfo"][5]["LineNumbers"] = d["machine"]["linesInfo"]["lineInfo"][0]["LineNumbers"]; },
       "plomvale.json: machine.linesInfo.lineInfo[5].LineNumbers: the same rows as an earlier line (lines must differ)"},
      {"39 lines", [](json& d) { d["machine"]["linesInfo"]["lineInfo"].erase(39); }, ""},
      {"row out of range", [](json& d) { d["machine"]["linesInfo"]["lineInfo"][2]["LineNumbers"][4] = 4; },
       "plomvale.json: machine.linesInfo.lineInfo[2].LineNumbers[4]: expected one of \"Top\" (0), \"MiddleTop\" (1), \"MiddleBottom\" (2), \"Bottom\" (3), got 4"},
      {"colour", [](json& d) { d["machine"]["linesInfo"]["lineInfo"][0]["thisColor"] = json::array({1, 0, 0}); },
       "plomvale.json: machine.linesInfo.lineInfo[0].thisColor: expected [r, g, b, a] each from 0 to 1, got [1,0,0]"},
      {"wild pieces into the last entry", [](json& d) { d["machine"]["iconInfo"][9]["numOfWilds"] = 11; },
       "plomvale.json: machine.iconInfo[9].numOfWilds: expected at most 10 pieces (entries 9 onward, before the last entry), got 11"},
      {"volume", [](json& d) { d["machine"]["audioInfo"][1]["audioVolume"] = -1; },
       "plomvale.json: machine.audioInfo[1].audioVolume: expected a number from 0 to 1, got -1"},
      {"scatter type on a common symbol", [](json& d) { d["machine"]["iconInfo"][0]["iconType"] = "Scatter"; },
       "plomvale.json: machine.iconInfo: free-spin series would never end: a free spin is expected to win 2.47 free "
       "spins (scatters on 10.7 % of the cells); it must win fewer than 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded anew for each case, so that one edit does not leak into the next.
    json doc = Plomvale();
    c.edit(doc);
    try {
      ParseMachineContent(doc, "plomvale.json");
      // Reached only when the parser did not throw. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const eng::ContentError& e) {
      const std::string what = e.what();
      if (!c.message.empty()) {
        EXPECT_EQ(what, c.message);
      }
      // rfind with position 0 tests for a prefix. It is the only check on the text for cases with
      // an empty message, such as the one that cuts the symbols to 14.
      EXPECT_EQ(what.rfind("plomvale.json: machine", 0), 0u) << what;
    }
  }
}

TEST(MachineContent, UnreadableFilesAreNamed) {
  const testing_support::TempDir folder("slots-content");
  const std::string dir = folder.path().string();
  const std::string bad = dir + "/bad_machine.json";
  { std::ofstream(bad) << "{\"machine\": {\"payoutOrder\": 0,,}}"; }
  try {
    LoadMachineContent(bad);
    ADD_FAILURE() << "accepted";
  } catch (const eng::ContentError& e) {
    // Compares only up to "parse error", because the details after it are worded by the JSON
    // library and may change with it. The path must appear in full, as it was passed in.
    EXPECT_EQ(std::string(e.what()).rfind(bad + ": not valid JSON: parse error", 0), 0u) << e.what();
  }
  // A missing file has to raise the same exception type as a malformed one, so callers need a
  // single handler.
  EXPECT_THROW(LoadMachineContent(dir + "/no_such_file.json"), eng::ContentError);
}

}  // namespace
}  // namespace slots
