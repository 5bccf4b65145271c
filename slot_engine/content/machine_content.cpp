/*
 * Converts a slot machine's definition between a machine document, the OrventSlots component in a
 * scene document and the plain MachineContent. ParseMachineContent reads through the component's
 * own field table into a temporary OrventSlots, which MachineOf then copies out. MachineDocument
 * takes the machine out of a scene, and ApplyMachineDocument puts one into a scene while keeping
 * the scene's own objects. All of them go by MachineFieldNames, so a new machine field must be
 * listed there and copied in MachineOf.
 */
#include "slot_engine/content/machine_content.hpp"

#include <algorithm>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "platform/engine/json_content.hpp"
#include "platform/engine/scene_file.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/scene_types.hpp"

namespace slots {

using eng::JsonField;
using namespace rules;

// Keeps the order of iconInfo, so an index here names the same symbol as the one WildIconID and
// BonusIconID return.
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
// With several icons of one type the first wins; -1 means there is none, so callers must check
// before using the result as an index.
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

// A machine file names no scene objects and no templates.
class MachineParser final : public eng::FieldParser {
 public:
  int ResolveObject(const JsonField& f, std::string_view) override { f.Reject("a machine file names no scene objects"); }
  int ResolveComponent(const JsonField& f, int, std::string_view, const std::function<bool(const eng::Component&)>&) override {
    f.Reject("a machine file names no scene objects");
  }
  const eng::Component& Prototype(int, int) const override { throw eng::ContentError("no scene objects"); }
  void RequireTemplate(const JsonField& f, const std::string&) override { f.Reject("a machine file names no templates"); }
};

// Answers null to every lookup, which suits a machine file: MachineParser rejects fields that name
// objects or templates.
class NoObjects final : public eng::FieldBuilder {
 public:
  eng::GameObject* Object(int) const override { return nullptr; }
  eng::Component* ComponentOf(int, int) const override { return nullptr; }
  const eng::Template* FindTemplate(std::string_view) const override { return nullptr; }
};

}  // namespace

MachineContent MachineOf(const OrventSlots& m) {
  MachineContent c;
  c.payoutOrder = m.payoutOrder;
  c.iconsPerReel = m.iconsPerReel;
  c.iconsPerReelDifference = m.iconsPerReelDifference;
  c.iconSize = m.iconSize;
  // Only the first icon's sprite gives the art size; without icons the field keeps its default.
  if (!m.iconInfo.empty()) c.symbolArtSize = {m.iconInfo[0].sprite.size.x, m.iconInfo[0].sprite.size.y};
  c.spinSpeed = m.spinSpeed;
  c.reboundAmount = m.reboundAmount;
  c.reboundSpeed = m.reboundSpeed;
  c.maxBet = m.maxBet;
  c.betAmounts = m.betAmounts;
  for (const IconInfo& in : m.iconInfo) {
    IconContent ic;
    ic.Name = in.Name;
    // Sprites and animation frames are reduced to their names, so the result holds no engine
    // objects.
    ic.sprite = in.sprite.name;
    for (const eng::Sprite& frame : in.spriteAnimation) ic.spriteAnimation.push_back(frame.name);
    ic.animatedFramesPerSecond = in.animatedFramesPerSecond;
    ic.iconType = in.iconType;
    ic.frequency = in.frequency;
    ic.numOfWilds = in.numOfWilds;
    ic.xTwo = in.xTwo;
    ic.xThree = in.xThree;
    ic.xFour = in.xFour;
    ic.xFive = in.xFive;
    c.iconInfo.push_back(std::move(ic));
  }
  for (const LineInfo& l : m.linesInfo.lineInfo) {
    LineContent lc;
    lc.rows = l.LineNumbers.Rows();
    lc.lineBoxPosition = {l.lineBoxPosition.x, l.lineBoxPosition.y, l.lineBoxPosition.z};
    lc.thisColor = {l.thisColor.r, l.thisColor.g, l.thisColor.b, l.thisColor.a};
    c.lines.push_back(lc);
  }
  for (const AudioInfo& a : m.audioInfo) c.audioInfo.push_back({a.clipName, a.audioVolume});
  return c;
}

MachineContent ParseMachineContent(const nlohmann::json& document, const std::string& fileName) {
  RegisterSlotComponentTypes();
  const JsonField root(document, fileName, "");
  if (!document.is_object()) root.Fail("an object with a \"machine\" field");
  const JsonField m = root["machine"];
  if (!m.Json().is_object()) m.Fail("an object");
  // Unknown keys are rejected, not ignored, so a misspelt field stops the load instead of silently
  // leaving a default in place.
  const auto& names = MachineFieldNames();
  for (auto it = m.Json().begin(); it != m.Json().end(); ++it)
    if (std::find(names.begin(), names.end(), it.key()) == names.end())
      m[it.key()].Reject("not a field of the machine");
  // Of the chest game, only its values belong to the machine.
  if (const auto bonus = m.Optional("bonusInfo"); bonus && bonus->Json().is_object())
    for (auto it = bonus->Json().begin(); it != bonus->Json().end(); ++it)
      if (it.key() != "winningAmounts") (*bonus)[it.key()].Reject("not a field of the machine");
  // Reading has two steps: Read checks the JSON and returns a function, which then fills the
  // component. The machine here is a local that joins no scene and serves only to carry the values
  // to MachineOf.
  MachineParser parser;
  const eng::Apply apply = eng::FieldsOf<OrventSlots>().Read(m, parser);
  OrventSlots machine;
  apply(&machine, NoObjects());
  return MachineOf(machine);
}

// Absent fields stay absent in the result, so ApplyMachineDocument can remove them from the scene
// it writes to.
nlohmann::json MachineDocument(const nlohmann::json& scene) {
  const nlohmann::json* found = FindMachineComponent(scene);
  if (!found) throw eng::ContentError("the scene has no OrventSlots component");
  nlohmann::json machine = nlohmann::json::object();
  for (const std::string& key : MachineFieldNames()) {
    if (!found->contains(key)) continue;
    machine[key] = (*found)[key];
  }
  // Cut down to the one key ParseMachineContent accepts; without amounts an empty object remains.
  if (machine.contains("bonusInfo")) {
    const nlohmann::json& bonus = machine["bonusInfo"];
    nlohmann::json values = nlohmann::json::object();
    if (bonus.is_object() && bonus.contains("winningAmounts")) values["winningAmounts"] = bonus["winningAmounts"];
    machine["bonusInfo"] = std::move(values);
  }
  if (machine.contains("linesInfo")) {
    nlohmann::json lines = nlohmann::json::object();
    // This is a copy, so erasing lineParent leaves the given scene as it was. The key has to go
    // because it refers to a scene object, which a machine file may not name.
    nlohmann::json list = machine["linesInfo"].value("lineInfo", nlohmann::json::array());
    for (auto& l : list)
      if (l.is_object()) l.erase("lineParent");
    lines["lineInfo"] = std::move(list);
    machine["linesInfo"] = std::move(lines);
  }
  return nlohmann::json{{"machine", std::move(machine)}};
}

namespace {

// Looks at an object's own components before its children, so the first match in depth-first order
// wins.
const nlohmann::json* FindIn(const nlohmann::json& objects) {
  if (!objects.is_array()) return nullptr;
  for (const auto& o : objects) {
    if (!o.is_object()) continue;
    if (auto c = o.find("components"); c != o.end() && c->is_array())
      for (const auto& comp : *c)
        if (comp.is_object() && comp.value("component", "") == "OrventSlots") return &comp;
    if (auto k = o.find("children"); k != o.end())
      if (const nlohmann::json* f = FindIn(*k)) return f;
  }
  return nullptr;
}

}  // namespace

// The result points into the given scene: it is valid only while that document lives and is not
// restructured. Null means no machine was found.
const nlohmann::json* FindMachineComponent(const nlohmann::json& scene) {
  if (!scene.is_object() || !scene.contains("objects")) return nullptr;
  return FindIn(scene["objects"]);
}

// Replaces the machine's fields in place and leaves the component's other keys alone. The document
// must hold a "machine" object, since reading a missing key from a const JSON value does not
// create it.
void ApplyMachineDocument(nlohmann::json& scene, const nlohmann::json& machineDoc) {
  // Casting away const is allowed here because the scene itself was passed as non-const.
  nlohmann::json* comp = const_cast<nlohmann::json*>(FindMachineComponent(scene));
  if (!comp) throw eng::ContentError("the scene has no OrventSlots component");
  const nlohmann::json& m = machineDoc["machine"];
  for (const std::string& key : MachineFieldNames()) {
    if (key == "bonusInfo") {
      // The chest values; the chest game's objects stay the scene's.
      nlohmann::json& bonus = (*comp)["bonusInfo"];
      if (!bonus.is_object()) bonus = nlohmann::json::object();
      // Erased first, so a machine without chest values leaves none of the old ones behind.
      bonus.erase("winningAmounts");
      if (m.contains("bonusInfo") && m["bonusInfo"].contains("winningAmounts"))
        bonus["winningAmounts"] = m["bonusInfo"]["winningAmounts"];
      continue;
    }
    // A field the machine lacks is removed, so the scene does not keep an old value that the
    // machine never stated.
    if (!m.contains(key)) {
      comp->erase(key);
      continue;
    }
    if (key != "linesInfo") {
      (*comp)[key] = m[key];
      continue;
    }
    // The lines' shapes and colours come from the machine; the objects that
    // draw them stay the scene's.
    nlohmann::json& lines = (*comp)["linesInfo"];
    if (!lines.is_object()) lines = nlohmann::json::object();
    // Copied before the list is overwritten below, as the old lines still supply their lineParent.
    nlohmann::json old = lines.value("lineInfo", nlohmann::json::array());
    nlohmann::json fresh = m[key].value("lineInfo", nlohmann::json::array());
    // Lines are matched by index. With 20 old lines and 25 new ones, the first 20 take over a
    // lineParent and the last 5 get none; with 9 new ones, the other 11 old entries are dropped.
    for (size_t i = 0; i < fresh.size() && i < old.size(); ++i)
      if (fresh[i].is_object() && old[i].is_object() && old[i].contains("lineParent"))
        fresh[i]["lineParent"] = old[i]["lineParent"];
    lines["lineInfo"] = std::move(fresh);
  }
}

// Accepts both kinds of file. A document that has "machine" is read as a machine file even if it
// also has "objects".
MachineContent LoadMachineContent(const std::string& path) {
  const nlohmann::json doc = eng::LoadJsonFile(path);
  if (doc.is_object() && doc.contains("objects") && !doc.contains("machine")) {
    // A scene file: the whole scene is checked, then its machine is read.
    RegisterSlotComponentTypes();
    (void)eng::ParseScene(doc, std::filesystem::path(path).filename().string());
    return ParseMachineContent(MachineDocument(doc), path);
  }
  return ParseMachineContent(doc, path);
}

}  // namespace slots
