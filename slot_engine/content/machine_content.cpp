#include "slot_engine/content/machine_content.hpp"

#include <set>

#include <fmt/format.h>

#include "platform/engine/json_content.hpp"
#include "slot_engine/rules/free_spin_odds.hpp"

namespace slots {

using eng::JsonField;
using namespace rules;

std::vector<SymbolRule> MachineContent::SymbolRules() const {
  std::vector<SymbolRule> out;
  out.reserve(iconInfo.size());
  for (const auto& i : iconInfo)
    out.push_back({i.iconType, i.frequency, i.numOfWilds, i.xTwo, i.xThree, i.xFour, i.xFive});
  return out;
}

std::vector<LineRows> MachineContent::LineShapes() const {
  std::vector<LineRows> out;
  out.reserve(lines.size());
  for (const auto& l : lines) out.push_back(l.rows);
  return out;
}

namespace {
int FirstOf(const std::vector<IconContent>& icons, IconType t) {
  for (size_t i = 0; i < icons.size(); ++i)
    if (icons[i].iconType == t) return static_cast<int>(i);
  return -1;
}
}  // namespace

int MachineContent::WildIconID() const { return FirstOf(iconInfo, IconType::Wild); }
int MachineContent::BonusIconID() const { return FirstOf(iconInfo, IconType::Bonus); }

std::string DefaultSceneContentPath() { return std::string(SLOTS_ASSETS_DIR) + "/scenes/plomvale.json"; }

namespace {

constexpr float kHuge = 1e6f;

IconType ReadIconType(const JsonField& f) {
  return static_cast<IconType>(
      f.Enum({{"Normal", 0}, {"Bonus", 1}, {"Scatter", 2}, {"Wild", 3}}));
}
Frequency ReadFrequency(const JsonField& f) {
  return static_cast<Frequency>(
      f.Enum({{"MostCommon", 0}, {"Common", 1}, {"LessCommon", 2}, {"Rare", 3}}));
}
Slot ReadSlot(const JsonField& f) {
  return static_cast<Slot>(
      f.Enum({{"Top", 0}, {"MiddleTop", 1}, {"MiddleBottom", 2}, {"Bottom", 3}}));
}

template <size_t N>
std::array<float, N> ReadVector(const JsonField& f, float lo, float hi, const char* what) {
  if (!f.Json().is_array() || f.Json().size() != N) f.Fail(what);
  std::array<float, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = f.At(i).Float(lo, hi);
  return out;
}

IconContent ReadIcon(const JsonField& f) {
  IconContent c;
  c.Name = f["Name"].String();
  c.sprite = f["sprite"].String();
  if (c.sprite.empty()) f["sprite"].Fail("the name of the symbol's art");
  if (auto anim = f.Optional("spriteAnimation")) {
    for (size_t i = 0; i < anim->Size(); ++i) c.spriteAnimation.push_back(anim->At(i).String());
  }
  if (auto fps = f.Optional("animatedFramesPerSecond")) c.animatedFramesPerSecond = fps->Float(0, 10);
  c.iconType = ReadIconType(f["iconType"]);
  c.frequency = ReadFrequency(f["frequency"]);
  if (auto w = f.Optional("numOfWilds")) c.numOfWilds = w->Int(1, 100);
  c.xTwo = f["xTwo"].Float(0, 5);
  c.xThree = f["xThree"].Float(0, 50);
  c.xFour = f["xFour"].Float(0, 250);
  c.xFive = f["xFive"].Float(0, 1000);
  return c;
}

// A table whose free spins are expected to win as many free spins as they
// play, or more, gives series that need never end.
void RefuseEndlessFreeSpins(const MachineContent& c, const JsonField& icons) {
  const rules::FreeSpinOdds odds = rules::ExpectedFreeSpins(c.SymbolRules(), c.WildIconID());
  if (odds.freeSpinsPerSpin < 1) return;
  icons.Reject(fmt::format(
      "free-spin series would never end: a free spin is expected to win {:.2f} free spins (scatters on {:.1f} % of "
      "the cells); it must win fewer than 1",
      odds.freeSpinsPerSpin, 100 * odds.scatterCellShare));
}

}  // namespace

MachineContent ParseMachineContent(const nlohmann::json& document, const std::string& fileName) {
  const JsonField root(document, fileName, "");
  if (!document.is_object()) root.Fail("an object with a \"machine\" field");
  const JsonField m = root["machine"];
  MachineContent c;
  c.payoutOrder = static_cast<PayoutOrder>(m["payoutOrder"].Enum({{"fromLeft", 0}, {"fromRight", 1}}));
  // Reel 0's strip is iconsPerReel long and its first four positions carry
  // the last face: below 5 the reel has no new position and never changes.
  c.iconsPerReel = m["iconsPerReel"].Int(5, 100);
  c.iconsPerReelDifference = m["iconsPerReelDifference"].Int(3, 20);
  c.iconSize = m["iconSize"].Float(0, 5);
  if (auto art = m.Optional("symbolArtSize"))
    c.symbolArtSize = ReadVector<2>(*art, 0.01f, 100, "[width, height] in world units");
  c.spinSpeed = m["spinSpeed"].Float(50, 200);
  c.reboundAmount = m["reboundAmount"].Int(0, 5);
  c.reboundSpeed = m["reboundSpeed"].Int(0, 50);
  c.maxBet = m["maxBet"].Int(3, 17);

  const JsonField bets = m["betAmounts"];
  if (bets.Size() != static_cast<size_t>(c.maxBet) + 1)
    bets.Fail(fmt::format("{} line bets (maxBet {} + 1)", c.maxBet + 1, c.maxBet));
  for (size_t i = 0; i < bets.Size(); ++i) {
    const JsonField b = bets.At(i);
    const float v = b.Float(0, kHuge);
    if (!(v > 0)) b.Fail("a line bet above 0");
    c.betAmounts.push_back(v);
  }

  const JsonField icons = m["iconInfo"];
  if (icons.Size() < kMinSymbols)
    icons.Fail(fmt::format("at least {} symbols", kMinSymbols));
  for (size_t i = 0; i < icons.Size(); ++i) c.iconInfo.push_back(ReadIcon(icons.At(i)));
  if (c.iconInfo[kScatterIndex].iconType != IconType::Scatter)
    icons.At(kScatterIndex)["iconType"].Fail("\"Scatter\" (the scatter symbol is entry 7)");
  const int wild = c.WildIconID();
  if (wild >= 0) {
    const int pieces = c.iconInfo[static_cast<size_t>(wild)].numOfWilds;
    // The pieces are drawn from entries wild .. wild + pieces - 1; the last
    // entry is never drawn, so they must end before it.
    if (wild + pieces > static_cast<int>(c.iconInfo.size()) - 1)
      icons.At(static_cast<size_t>(wild))["numOfWilds"].Fail(fmt::format(
          "at most {} pieces (entries {} onward, before the last entry)",
          static_cast<int>(c.iconInfo.size()) - 1 - wild, wild));
  }
  RefuseEndlessFreeSpins(c, icons);

  const JsonField linesInfo = m["linesInfo"];
  const JsonField lineInfo = linesInfo["lineInfo"];
  if (lineInfo.Size() != kMachineLines) lineInfo.Fail(fmt::format("exactly {} lines", kMachineLines));
  std::set<std::array<int, 5>> seen;
  for (size_t i = 0; i < lineInfo.Size(); ++i) {
    const JsonField l = lineInfo.At(i);
    LineContent lc;
    const JsonField rows = l["LineNumbers"];
    if (rows.Size() != 5) rows.Fail("the 5 rows the line crosses, reel 0 first");
    std::array<int, 5> key{};
    for (size_t r = 0; r < 5; ++r) {
      lc.rows[r] = ReadSlot(rows.At(r));
      key[r] = static_cast<int>(lc.rows[r]);
    }
    if (!seen.insert(key).second) rows.Reject("the same rows as an earlier line (lines must differ)");
    lc.lineBoxPosition = ReadVector<3>(l["lineBoxPosition"], -kHuge, kHuge, "[x, y, z]");
    lc.thisColor = ReadVector<4>(l["thisColor"], 0, 1, "[r, g, b, a] each from 0 to 1");
    c.lines.push_back(lc);
  }

  const JsonField audio = m["audioInfo"];
  if (audio.Size() < 3) audio.Fail("at least 3 sounds (1 reel stop and 2 free spins are always used)");
  for (size_t i = 0; i < audio.Size(); ++i) {
    const JsonField a = audio.At(i);
    c.audioInfo.push_back({a["clipName"].String(), a["audioVolume"].Float(0, 1)});
  }
  return c;
}

MachineContent LoadMachineContent(const std::string& path) {
  return ParseMachineContent(eng::LoadJsonFile(path), path);
}

}  // namespace slots
