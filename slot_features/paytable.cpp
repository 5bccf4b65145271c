#include "slot_features/paytable.hpp"

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/render_components.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

eng::TextLabel* LabelOf(const eng::Ref<eng::GameObject>& go) {
  eng::GameObject* o = go.get();
  return o ? o->GetComponent<eng::TextLabel>() : nullptr;
}

// Which symbol of the slot's table each amount row shows.
struct Row {
  eng::Ref<eng::GameObject> Paytable::*label;
  const char* name;
  size_t icon;
};
constexpr Row kRows[] = {
    {&Paytable::wildScore, "WildScore", 9}, {&Paytable::qScore, "QScore", 3},   {&Paytable::aScore, "AScore", 2},
    {&Paytable::ic4Score, "Ic4Score", 13},  {&Paytable::ic1Score, "Ic1Score", 6},
};

}  // namespace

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
  if (eng::GameObject* back = paytableBack.get()) back->SetActive(false);
  SetScore();
}

void Paytable::Show() {
  SetScore();
  if (eng::GameObject* back = paytableBack.get()) back->SetActive(true);
}

void Paytable::Hide() {
  if (eng::GameObject* back = paytableBack.get()) back->SetActive(false);
}

void Paytable::SetScore() {
  const OrventSlots* slot = orventSlots.get();
  if (!slot) return;
  totalBet = slot->GetTotalBet();
  const float lines = static_cast<float>(paylines > 0 ? paylines : 1);
  for (const Row& row : kRows) {
    eng::TextLabel* label = LabelOf(this->*row.label);
    if (!label || row.icon >= slot->iconInfo.size()) continue;
    const IconInfo& icon = slot->iconInfo[row.icon];
    auto amount = [&](float x) { return eng::FormatNumber(totalBet * (x / lines)); };
    label->text = "<color=yellow>X5</color>-" + amount(icon.xFive) + "\n<color=yellow>X4</color>-" +
                  amount(icon.xFour) + "\n<color=yellow>X3</color>-" + amount(icon.xThree);
  }
}

}  // namespace slots
