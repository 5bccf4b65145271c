// The configurable fields of the game's behaviours and records, declared once:
// the scene loader reads, checks and writes them through these tables.
#include "slot_engine/scene_types.hpp"

#include "services/scene_types.hpp"

#include <set>

#include <fmt/format.h>

#include "platform/engine/engine_fields.hpp"
#include "platform/engine/scene_file.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/rules/free_spin_odds.hpp"
#include "slot_features/background_cover.hpp"
#include "slot_features/paytable.hpp"

namespace eng {

using namespace slots;

// Each list pairs the word used in a scene file with the enum's number, and the same list serves
// ReadEnum when reading and EnumName when writing. The numbers are cast straight to the enum, so a
// pair must keep the enumerator's own value.
template <>
const EnumNameList& EnumNames<rules::IconType>() {
  static const EnumNameList n = {{"Normal", 0}, {"Bonus", 1}, {"Scatter", 2}, {"Wild", 3}};
  return n;
}
// The number matters beyond the name: DrawDivisor adds 1 to it to get the divisor of the
// acceptance test. MostCommon gives 1, Rare gives 4, so a Rare entry passes about one attempt in
// four, and a Rare wild of 3 pieces has divisor 4 * 3 = 12.
template <>
const EnumNameList& EnumNames<rules::Frequency>() {
  static const EnumNameList n = {{"MostCommon", 0}, {"Common", 1}, {"LessCommon", 2}, {"Rare", 3}};
  return n;
}
// Rows count from the top down, 0 to 3. The payline codec and the duplicate-line check below both
// go through this list.
template <>
const EnumNameList& EnumNames<rules::Slot>() {
  static const EnumNameList n = {{"Top", 0}, {"MiddleTop", 1}, {"MiddleBottom", 2}, {"Bottom", 3}};
  return n;
}
template <>
const EnumNameList& EnumNames<rules::PayoutOrder>() {
  static const EnumNameList n = {{"fromLeft", 0}, {"fromRight", 1}};
  return n;
}
template <>
const EnumNameList& EnumNames<ButtonInfo::FunctionType>() {
  // Built from FunctionTypeName, so the words in a scene file are the operation names themselves.
  // The loop relies on the values running from 0 without gaps and on HidePayTable (13) being the
  // last; an enumerator added after it is left out until the bound moves.
  static const EnumNameList n = [] {
    EnumNameList out;
    for (int i = 0; i <= static_cast<int>(ButtonInfo::FunctionType::HidePayTable); ++i)
      out.emplace_back(FunctionTypeName(static_cast<ButtonInfo::FunctionType>(i)), i);
    return out;
  }();
  return n;
}
// Written out by hand, unlike the button list, so a new display value needs its own pair here.
template <>
const EnumNameList& EnumNames<DisplayInfo::FunctionType>() {
  static const EnumNameList n = {{"LineCount", 0}, {"BetAmount", 1}, {"TotalBet", 2}, {"TotalWin", 3}};
  return n;
}

// A line's shape: the row it crosses on reels 0 … 4, as a list of five.
template <>
struct Codec<LineNumbersInfo> {
  // The order of the list carries the meaning: entry i is the row on reel i. The length is tested
  // before the loop indexes five entries, and each word is then looked up in the Slot names.
  static ApplyTo<LineNumbersInfo> Read(const JsonField& f, FieldParser&, const FieldOptions&) {
    if (!f.Json().is_array() || f.Json().size() != 5) f.Fail("the 5 rows the line crosses, reel 0 first");
    std::array<rules::Slot, 5> r{};
    for (size_t i = 0; i < 5; ++i)
      r[i] = static_cast<rules::Slot>(fields_detail::ReadEnum(f.At(i), EnumNames<rules::Slot>()));
    LineNumbersInfo v;
    v.firstReel = r[0];
    v.secondReel = r[1];
    v.thirdReel = r[2];
    v.forthReel = r[3];
    v.fifthReel = r[4];
    return fields_detail::Set(v);
  }
  // The inverse of Read: Rows() returns the five members in reel order, so a written line reads
  // back as the same shape.
  static nlohmann::ordered_json Write(const LineNumbersInfo& v, const FieldWriter&) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (rules::Slot s : v.Rows()) out.push_back(fields_detail::EnumName(EnumNames<rules::Slot>(), static_cast<int>(s)));
    return out;
  }
};

template <>
const FieldTable& FieldsOf<IconInfo>() {
  using T = IconInfo;
  // The table is built on the first call and kept for the life of the program, so the returned
  // reference stays valid. The ranges of numOfWilds and xTwo to xFive are repeated as literals in
  // CheckMachineFields, which reads the same values again; a limit changed here has to change
  // there too.
  static const auto t = Fields<T>()
                            .Add("Name", &T::Name, Required())
                            .Add("sprite", &T::sprite, Required())
                            .Add("spriteAnimation", &T::spriteAnimation)
                            .Add("animatedFramesPerSecond", &T::animatedFramesPerSecond, Range(0, 10))
                            .Add("iconType", &T::iconType, Required())
                            .Add("frequency", &T::frequency, Required())
                            .Add("numOfWilds", &T::numOfWilds, Range(1, 100))
                            .Add("xTwo", &T::xTwo, Required(Range(0, 5)))
                            .Add("xThree", &T::xThree, Required(Range(0, 50)))
                            .Add("xFour", &T::xFour, Required(Range(0, 250)))
                            .Add("xFive", &T::xFive, Required(Range(0, 1000)));
  return t;
}

template <>
const FieldTable& FieldsOf<AudioInfo>() {
  using T = AudioInfo;
  // The clip's default depends on another field of the same record, so it is computed from the
  // record and not given as a constant.
  static const auto t = Fields<T>()
                            .Add("clipName", &T::clipName, Required())
                            .Add("audioVolume", &T::audioVolume, Required(Range(0, 1)))
                            .Add("audioClip", &T::audioClip)
                            // The clip of that name, a second long, unless given.
                            .DefaultFrom(+[](const T& a) {
                              // The unary plus turns the captureless lambda into a plain function
                              // pointer. An empty clipName yields an empty clip, not a one-second
                              // clip without a name.
                              return a.clipName.empty() ? eng::AudioClip{} : eng::AudioClip{a.clipName, 1.0f};
                            });
  return t;
}

template <>
const FieldTable& FieldsOf<LineInfo>() {
  using T = LineInfo;
  // Only the configured part of a line is listed. The win state, anchorPositions and lineNumbers
  // are working data of a spin and stay out of the file. Mind the case: LineNumbers is the
  // configured shape, lineNumbers the face indices rebuilt from spin to spin.
  static const auto t = Fields<T>()
                            .Add("LineNumbers", &T::LineNumbers, Required())
                            .Add("lineBoxPosition", &T::lineBoxPosition, Required())
                            .Add("thisColor", &T::thisColor, Required())
                            .Add("lineParent", &T::lineParent);
  return t;
}

template <>
const FieldTable& FieldsOf<LinesInfo>() {
  using T = LinesInfo;
  // The line shapes are the one required entry, since the rest only affects how lines are drawn.
  // How many lines there must be, and that they differ, is checked in CheckMachineFields.
  static const auto t = Fields<T>()
                            .Add("lineInfo", &T::lineInfo, Required())
                            .Add("lineBlock", &T::lineBlock)
                            .Add("lineBoxSize", &T::lineBoxSize, Range(0, 1e6))
                            .Add("lineNumberSize", &T::lineNumberSize, Range(0, 200))
                            .Add("lineShader", &T::lineShader)
                            .Add("lineWidth", &T::lineWidth, Range(0, 1));
  return t;
}

template <>
const FieldTable& FieldsOf<ButtonInfo>() {
  using T = ButtonInfo;
  static const auto t = Fields<T>()
                            .Add("sprite", &T::sprite)
                            .Add("buttonUp", &T::buttonUp)
                            .Add("buttonDown", &T::buttonDown)
                            .Add("functionType", &T::functionType);
  return t;
}

template <>
const FieldTable& FieldsOf<DisplayInfo>() {
  using T = DisplayInfo;
  static const auto t =
      Fields<T>().Add("textObject", &T::textObject).Add("functionType", &T::functionType);
  return t;
}

template <>
const FieldTable& FieldsOf<BonusObjectValue>() {
  using T = BonusObjectValue;
  // Unlike the records around it, this type is a component in its own right, so it is also
  // registered by name in RegisterSlotComponentTypes.
  static const auto t = Fields<T>().Add("Value", &T::Value).Add("displayValue", &T::displayValue);
  return t;
}

template <>
const FieldTable& FieldsOf<BonusItemInfo>() {
  using T = BonusItemInfo;
  static const auto t = Fields<T>().Add("object", &T::object).Add("valueOpacity", &T::valueOpacity, Range(0, 1));
  return t;
}

template <>
const FieldTable& FieldsOf<BonusInfo>() {
  using T = BonusInfo;
  // winningAmounts holds chest multipliers in line bets, and is the only part of this record that
  // belongs to a machine file; the others name objects of the scene.
  static const auto t = Fields<T>()
                            .Add("bonusText", &T::bonusText)
                            .Add("bonusBackground", &T::bonusBackground)
                            .Add("bonusInfoParent", &T::bonusInfoParent)
                            .Add("bonusAmountText", &T::bonusAmountText)
                            .Add("bonusCamera", &T::bonusCamera)
                            .Add("bonusItemInfo", &T::bonusItemInfo)
                            .Add("winningAmounts", &T::winningAmounts, Range(0, 1000))
                            .Add("fadeObjects", &T::fadeObjects);
  return t;
}

template <>
const FieldTable& FieldsOf<OrventSlots>() {
  using T = OrventSlots;
  // The ranges here judge one field at a time; rules that span fields are left to
  // CheckMachineFields, attached at the end of the chain. For example, the range of betAmounts
  // admits 0, and the check then refuses it. A machine field added here must also be named in
  // MachineFieldNames to count as part of a machine.
  static const auto t =
      Fields<T>()
          // The machine.
          .Add("payoutOrder", &T::payoutOrder, Required())
          // Reel 0's strip is iconsPerReel long and its first four positions carry
          // the last face: below 5 the reel has no new position and never changes.
          .Add("iconsPerReel", &T::iconsPerReel, Required(Range(5, 100)))
          .Add("iconsPerReelDifference", &T::iconsPerReelDifference, Required(Range(3, 20)))
          .Add("iconSize", &T::iconSize, Required(Range(0, 5)))
          .Add("spinSpeed", &T::spinSpeed, Required(Range(50, 200)))
          .Add("reboundAmount", &T::reboundAmount, Required(Range(0, 5)))
          .Add("reboundSpeed", &T::reboundSpeed, Required(Range(0, 50)))
          .Add("maxBet", &T::maxBet, Required(Range(3, 17)))
          .Add("betAmounts", &T::betAmounts, Required(Range(0, 1e6)))
          .Add("iconInfo", &T::iconInfo, Required())
          .Add("linesInfo", &T::linesInfo, Required())
          .Add("audioInfo", &T::audioInfo, Required())
          // The screen around it.
          .Add("buttonInfo", &T::buttonInfo)
          .Add("displayInfo", &T::displayInfo)
          .Add("bonusInfo", &T::bonusInfo)
          .Add("prefabUserData", &T::prefabUserData)
          .Add("coinShower", &T::coinShower)
          .Add("sendDiamonds", &T::sendDiamonds)
          .Add("specialAudio", &T::specialAudio)
          .Add("bonusSymbolAudio", &T::bonusSymbolAudio)
          .Add("BonusSpinPanel", &T::BonusSpinPanel)
          .Add("scatterObject", &T::scatterObject)
          .Add("scatterCountObject", &T::scatterCountObject)
          .Add("doubleWinIdicator", &T::doubleWinIdicator)
          .Add("tripleWinIdicator", &T::tripleWinIdicator)
          .Add("nextLevel", &T::nextLevel)
          .Add("winBetButtonUpLight", &T::winBetButtonUpLight)
          .Add("collectBonusButtonUpLight", &T::collectBonusButtonUpLight)
          .Add("openChest", &T::openChest)
          .Add("closedChest", &T::closedChest)
          .Add("bigFreeSpins", &T::bigFreeSpins)
          .Add("numOfSpins", &T::numOfSpins)
          .Add("fiveOfKind", &T::fiveOfKind)
          .Add("bigWin", &T::bigWin)
          .Add("bigWinText", &T::bigWinText)
          .Add("backgroundSpinAudio", &T::backgroundSpinAudio)
          .Add("freeSpinAudioClip", &T::freeSpinAudioClip)
          .Add("freeSpinBackgroundImage", &T::freeSpinBackgroundImage)
          .Add("bonusTimerObject", &T::bonusTimerObject)
          .Add("scatterTimerObject", &T::scatterTimerObject)
          .Add("freeSpinfire", &T::freeSpinfire)
          .Add("infoWord", &T::infoWord)
          .Add("ButtonsMenu", &T::ButtonsMenu)
          .Add("QuitPanel", &T::QuitPanel)
          .Add("NoInternetPanel", &T::NoInternetPanel)
          .Add("RateUsPanel", &T::RateUsPanel)
          .Add("isOutofMoney", &T::isOutofMoney)
          .Add("DoubleWinPanel", &T::DoubleWinPanel)
          .Add("boostPanel", &T::boostPanel)
          .Add("MenuPanel", &T::MenuPanel)
          .Add("InfoPanel", &T::InfoPanel)
          .Add("HistoryPanel", &T::HistoryPanel)
          .Add("TriplePayoutPanel", &T::TriplePayoutPanel)
          .Add("TripleX", &T::TripleX)
          .Add("TripleTimerText", &T::TripleTimerText)
          .Add("TriplexTimer", &T::TriplexTimer)
          .Add("TripleButtonImage", &T::TripleButtonImage)
          .Add("TripleXButton", &T::TripleXButton)
          .Add("TripleBrText", &T::TripleBrText)
          .Add("animatorTripleX", &T::animatorTripleX)
          .Add("OnOffText", &T::OnOffText)
          .Add("OnOff", &T::OnOff)
          .Add("ONOFF", &T::ONOFF)
          .Check(CheckMachineFields);
  return t;
}

template <>
const FieldTable& FieldsOf<Paytable>() {
  using T = Paytable;
  static const auto t = Fields<T>()
                            .Add("wildText", &T::wildText)
                            .Add("scatterText", &T::scatterText)
                            .Add("bonusText", &T::bonusText)
                            .Add("paylines", &T::paylines, Range(1, 1000))
                            .Add("paytableBack", &T::paytableBack)
                            .Add("pageOne", &T::pageOne)
                            .Add("pageTwo", &T::pageTwo)
                            .Add("pageCaption", &T::pageCaption);
  return t;
}

template <>
const FieldTable& FieldsOf<BackgroundCover>() {
  static const auto t = Fields<BackgroundCover>().Add("source", &BackgroundCover::source);
  return t;
}

template <>
const FieldTable& FieldsOf<UserData>() {
  using T = UserData;
  static const auto t = Fields<T>()
                            .Add("coinText", &T::coinText)
                            .Add("levelText", &T::levelText)
                            .Add("expText", &T::expText)
                            .Add("expBar", &T::expBar)
                            .Add("audioInfo", &T::audioInfo)
                            .Add("freeBonusPeriod", &T::freeBonusPeriod, Range(0, 1e9))
                            .Add("notificationPeriod", &T::notificationPeriod, Range(0, 1e9));
  return t;
}

}  // namespace eng

namespace slots {

using eng::JsonField;

void RegisterSlotComponentTypes() {
  // The static's initialiser runs on the first call only, which makes repeated calls harmless. The
  // strings are the type names scene files use, so renaming one breaks the files that mention it.
  static const bool once = [] {
    auto& types = eng::ComponentTypes::Global();
    types.Register<OrventSlots>("OrventSlots");
    types.Register<Paytable>("Paytable");
    types.Register<BackgroundCover>("BackgroundCover");
    types.Register<UserData>("UserData");
    types.Register<BonusObjectValue>("BonusObjectValue");
    // The consent gate lives in the slot's scene.
    RegisterServiceComponentTypes();
    return true;
  }();
  (void)once;
}

// These must match the names given in FieldsOf<OrventSlots> letter for letter. They are its twelve
// required fields plus bonusInfo, which is optional there.
const std::vector<std::string>& MachineFieldNames() {
  static const std::vector<std::string> names = {"payoutOrder", "iconsPerReel", "iconsPerReelDifference",
                                                 "iconSize",    "spinSpeed",    "reboundAmount",
                                                 "reboundSpeed", "maxBet",      "betAmounts",
                                                 "iconInfo",    "linesInfo",    "audioInfo",
                                                 "bonusInfo"};
  return names;
}

namespace {

// Gives the enum's number, not the enum, so callers cast the enumerator they compare with.
int IconTypeOf(const JsonField& icon) {
  return eng::fields_detail::ReadEnum(icon["iconType"], eng::EnumNames<rules::IconType>());
}

}  // namespace

// Works on the JSON fields, not on a filled OrventSlots, so that a complaint is raised on the very
// entry at fault. The order matters: the symbol count is checked before the scatter entry is
// indexed, and the wild's position and pieces are settled before the free-spin odds are computed
// from them.
void CheckMachineFields(const JsonField& m) {
  const int maxBet = m["maxBet"].Int(3, 17);
  const JsonField bets = m["betAmounts"];
  // One amount more than maxBet makes maxBet itself the last valid index: maxBet 3 needs four
  // amounts, at 0 to 3.
  if (bets.Size() != static_cast<size_t>(maxBet) + 1)
    bets.Fail(fmt::format("{} line bets (maxBet {} + 1)", maxBet + 1, maxBet));
  for (size_t i = 0; i < bets.Size(); ++i)
    if (!(bets.At(i).Json().get<double>() > 0)) bets.At(i).Fail("a line bet above 0");

  const JsonField icons = m["iconInfo"];
  // The scatter entry is indexed further down without another size test, so kMinSymbols has to
  // stay above kScatterIndex.
  if (icons.Size() < kMinSymbols) icons.Fail(fmt::format("at least {} symbols", kMinSymbols));
  // Stays -1 when the table has no wild, a value FindWildRange also takes as "no wild".
  int wild = -1;
  for (size_t i = 0; i < icons.Size(); ++i) {
    const JsonField icon = icons.At(i);
    const JsonField sprite = icon["sprite"];
    const nlohmann::json& s = sprite.Json();
    // The art may be given as a bare string or as an object with a name, and either must be
    // non-empty. contains() has to come first, because operator[] on a const json object requires
    // the key to exist.
    const bool named = s.is_string() ? !s.get_ref<const std::string&>().empty()
                                     : s.is_object() && s.contains("name") && s["name"].is_string() &&
                                           !s["name"].get_ref<const std::string&>().empty();
    if (!named) sprite.Fail("the name of the symbol's art");
    // Only the first Wild entry counts, the same choice FirstOfType makes; later Wild entries are
    // taken as its further pieces or ignored here.
    if (wild < 0 && IconTypeOf(icon) == static_cast<int>(rules::IconType::Wild)) wild = static_cast<int>(i);
  }
  if (IconTypeOf(icons.At(kScatterIndex)) != static_cast<int>(rules::IconType::Scatter))
    icons.At(kScatterIndex)["iconType"].Fail("\"Scatter\" (the scatter symbol is entry 7)");
  if (wild >= 0) {
    const JsonField w = icons.At(static_cast<size_t>(wild));
    // An absent count reads as 1, the default of IconInfo::numOfWilds.
    const int pieces = w.Has("numOfWilds") ? w["numOfWilds"].Int(1, 100) : 1;
    // The pieces are drawn from entries wild .. wild + pieces - 1; the last
    // entry is never drawn, so they must end before it.
    const int last = static_cast<int>(icons.Size()) - 1;
    // With 12 entries, last is 11. A wild at 8 may have 3 pieces (8, 9, 10), as 8 + 3 = 11 passes,
    // while 4 pieces give 12 and are refused. A wild in the last entry fails even with one piece.
    // Within this limit the clamp in FindWildRange has nothing to cut.
    if (wild + pieces > last)
      w["numOfWilds"].Fail(
          fmt::format("at most {} pieces (entries {} onward, before the last entry)", last - wild, wild));
  }

  // A table whose free spins are expected to win as many free spins as they
  // play, or more, gives series that need never end.
  std::vector<rules::SymbolRule> table;
  // Entries are copied in file order, so an index in this table is the symbol's index in iconInfo
  // and wild stays valid for both.
  for (size_t i = 0; i < icons.Size(); ++i) {
    const JsonField icon = icons.At(i);
    // The initialiser is positional: type, frequency, pieces, then the pays for two to five of a
    // kind. Reordering the members of SymbolRule would mix up the values, and swapped pays would
    // still compile.
    table.push_back({static_cast<rules::IconType>(IconTypeOf(icon)),
                     static_cast<rules::Frequency>(
                         eng::fields_detail::ReadEnum(icon["frequency"], eng::EnumNames<rules::Frequency>())),
                     icon.Has("numOfWilds") ? icon["numOfWilds"].Int(1, 100) : 1, icon["xTwo"].Float(0, 5),
                     icon["xThree"].Float(0, 50), icon["xFour"].Float(0, 250), icon["xFive"].Float(0, 1000)});
  }
  const rules::FreeSpinOdds odds = rules::ExpectedFreeSpins(table, wild);
  // If each free spin wins r more on average, a series started with n spins lasts n / (1 - r) on
  // average: 10 spins at r = 0.5 become 20. At r = 1 the sum no longer converges, so exactly 1 is
  // refused as well.
  if (odds.freeSpinsPerSpin >= 1)
    icons.Reject(fmt::format(
        "free-spin series would never end: a free spin is expected to win {:.2f} free spins (scatters on {:.1f} % of "
        "the cells); it must win fewer than 1",
        odds.freeSpinsPerSpin, 100 * odds.scatterCellShare));

  const JsonField lineInfo = m["linesInfo"]["lineInfo"];
  if (lineInfo.Size() != kMachineLines) lineInfo.Fail(fmt::format("exactly {} lines", kMachineLines));
  // Holds the row lists of the lines already passed, each as five numbers in reel order.
  std::set<std::vector<int>> seen;
  for (size_t i = 0; i < lineInfo.Size(); ++i) {
    const JsonField rows = lineInfo.At(i)["LineNumbers"];
    std::vector<int> key;
    for (size_t r = 0; r < rows.Size(); ++r)
      key.push_back(eng::fields_detail::ReadEnum(rows.At(r), eng::EnumNames<rules::Slot>()));
    // insert() reports false when the key is already present, so the later of two equal lines is
    // the one named. Only a full match counts: 0,1,2,1,0 and 0,1,2,1,1 are different lines.
    if (!seen.insert(key).second) rows.Reject("the same rows as an earlier line (lines must differ)");
  }

  const JsonField audio = m["audioInfo"];
  // Only a lower limit: further sounds are accepted.
  if (audio.Size() < 3) audio.Fail("at least 3 sounds (1 reel stop and 2 free spins are always used)");
}

}  // namespace slots
