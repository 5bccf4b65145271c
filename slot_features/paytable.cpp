/*
 * Fills the paytable's labels and rows from the slot machine's symbol table and switches between
 * its two pages. Awake finds the machine and Start resolves the first page's labels, so both must
 * run before SetScore can write those amounts. Show then refreshes the amounts at the current bet,
 * returns to the first page and only then makes the panel visible. Both pages take their text from
 * the same helper, so they show the same amounts for the same symbol.
 */
#include "slot_features/paytable.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/operations.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

eng::TextLabel* LabelOf(const eng::Ref<eng::GameObject>& go) {
  eng::GameObject* o = go.get();
  return o ? o->GetComponent<eng::TextLabel>() : nullptr;
}

// Which symbol of the slot's table each amount row shows.
struct Row {
  // A pointer to member, so one table serves both Start, which fills the reference, and SetScore,
  // which reads it.
  eng::Ref<eng::GameObject> Paytable::*label;
  const char* name;
  size_t icon;
};
constexpr Row kRows[] = {
    {&Paytable::wildScore, "WildScore", 9}, {&Paytable::qScore, "QScore", 3},   {&Paytable::aScore, "AScore", 2},
    {&Paytable::ic4Score, "Ic4Score", 13},  {&Paytable::ic1Score, "Ic1Score", 6},
};

// "X5-…\nX4-…\nX3-…" at the bet in force, for the table written for all lines.
std::string Amounts(const IconInfo& icon, float totalBet, int paylines) {
  // With a total bet of 80, 40 lines and xFive of 500, the amount is 80 * (500 / 40) = 1000. A
  // count of zero or less is taken as 1, which avoids dividing by zero.
  const float lines = static_cast<float>(paylines > 0 ? paylines : 1);
  auto amount = [&](float x) { return eng::FormatNumber(totalBet * (x / lines)); };
  return "<color=yellow>X5</color>-" + amount(icon.xFive) + "\n<color=yellow>X4</color>-" + amount(icon.xFour) +
         "\n<color=yellow>X3</color>-" + amount(icon.xThree);
}

// The second page's symbols, in table order: every kind that pays, the wild
// once (shown by its middle piece, the one with the banner).
std::vector<size_t> PayingKinds(const OrventSlots& slot) {
  std::vector<size_t> kinds;
  bool wildListed = false;
  for (size_t i = 0; i < slot.iconInfo.size(); ++i) {
    const IconInfo& icon = slot.iconInfo[i];
    if (icon.xFive <= 0 && icon.xFour <= 0 && icon.xThree <= 0) continue;
    if (icon.iconType == IconInfo::IconType::Wild) {
      if (wildListed) continue;
      wildListed = true;
      // Without a configured wild index, the first paying wild found stands in as the first piece.
      const int first = slot.wildIconID >= 0 ? slot.wildIconID : static_cast<int>(i);
      const size_t pieces = static_cast<size_t>(first) < slot.iconInfo.size()
                                ? static_cast<size_t>(std::max(1, slot.iconInfo[static_cast<size_t>(first)].numOfWilds))
                                : 1;
      // Three pieces starting at index 9 give 9 + 3 / 2 = 10. An index past the table falls back
      // to the wild being visited.
      const size_t middle = static_cast<size_t>(first) + pieces / 2;
      kinds.push_back(middle < slot.iconInfo.size() ? middle : i);
      continue;
    }
    kinds.push_back(i);
  }
  return kinds;
}

}  // namespace

const eng::Operations* Paytable::operations() const {
  // Static because the caller gets a pointer to it, which must stay valid after the return.
  static const eng::Operations ops = eng::Operations().Add("NextPage", &Paytable::NextPage);
  return &ops;
}

void Paytable::Awake() {
  if (eng::GameObject* cam = engine().Find("SlotCamera")) orventSlots = cam->GetComponent<OrventSlots>();
}

void Paytable::Start() {
  eng::Engine& e = engine();
  // Objects are found by name only while they are shown.
  if (eng::GameObject* back = paytableBack.get()) back->SetActive(true);
  const std::pair<const char*, const std::string*> texts[] = {
      {"WildText", &wildText}, {"ScatterText", &scatterText}, {"BonusText", &bonusText}};
  for (const auto& [name, text] : texts)
    if (eng::GameObject* go = e.Find(name))
      if (auto* label = go->GetComponent<eng::TextLabel>()) label->text = *text;
  for (const Row& row : kRows) this->*row.label = e.Find(row.name);
  // Hidden only after the lookups above; the stored references are what SetScore uses from here
  // on.
  if (eng::GameObject* back = paytableBack.get()) back->SetActive(false);
  SetScore();
}

void Paytable::Show() {
  SetScore();
  ShowPage(0);
  if (eng::GameObject* back = paytableBack.get()) back->SetActive(true);
}

void Paytable::Hide() {
  if (eng::GameObject* back = paytableBack.get()) back->SetActive(false);
}

void Paytable::SetScore() {
  const OrventSlots* slot = orventSlots.get();
  if (!slot) return;
  totalBet = slot->GetTotalBet();
  for (const Row& row : kRows) {
    eng::TextLabel* label = LabelOf(this->*row.label);
    // A missing label or a short symbol table skips this row only; the others are still written.
    if (!label || row.icon >= slot->iconInfo.size()) continue;
    label->text = Amounts(slot->iconInfo[row.icon], totalBet, paylines);
  }
  // The second page: a row per paying symbol; rows the table does not fill stay hidden.
  eng::GameObject* two = pageTwo.get();
  if (!two) return;
  const std::vector<size_t> kinds = PayingKinds(*slot);
  // Advances only when a row is filled, so a child without an icon or amounts uses up no symbol.
  size_t next = 0;
  for (size_t c = 0; c < two->transform().childCount(); ++c) {
    eng::GameObject& row = two->transform().GetChild(c)->gameObject();
    auto* icon = row.GetComponent<eng::SpriteRenderer>();
    eng::Transform* amountsAt = row.transform().Find("Amounts");
    auto* amounts = amountsAt ? amountsAt->gameObject().GetComponent<eng::TextLabel>() : nullptr;
    if (!icon || !amounts) continue;  // the page's title
    const bool used = next < kinds.size();
    row.SetActive(used);
    if (!used) continue;
    const IconInfo& kind = slot->iconInfo[kinds[next++]];
    // Only the picture's name changes; the row keeps the rest of its own sprite, such as its size.
    icon->sprite.name = kind.sprite.name;
    amounts->text = Amounts(kind, totalBet, paylines);
  }
}

void Paytable::NextPage() { ShowPage(page == 0 ? 1 : 0); }

void Paytable::ShowPage(int p) {
  // Any value other than 1 becomes page 0, so exactly one page is selected.
  page = p == 1 ? 1 : 0;
  if (eng::GameObject* one = pageOne.get()) one->SetActive(page == 0);
  if (eng::GameObject* two = pageTwo.get()) two->SetActive(page == 1);
  if (eng::GameObject* caption = pageCaption.get())
    if (auto* text = caption->GetComponent<eng::UiText>()) text->text = page == 0 ? "ALL SYMBOLS" : "SPECIALS";
}

}  // namespace slots
