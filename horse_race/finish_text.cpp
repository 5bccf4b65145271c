/*
 * Start composes one text from the horse the engine's search returns, then puts it on every copy
 * of the template; nothing updates the rows afterwards.
 */
#include "horse_race/finish_text.hpp"

#include <string>

#include "horse_race/game.hpp"
#include "horse_race/horse.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"

namespace slots {

void FinishText::Start() {
  const Game* game = engine().FindObjectOfType<Game>();
  const Horse* horse = engine().FindObjectOfType<Horse>();
  if (!game) {
    log().Write("Prazna");
    return;
  }
  if (!textTemplate || !*textTemplate) {
    log().Warning("FinishText: no text template to make the rows from");
    return;
  }
  // No space is added between the parts: place 2 and the name Star give "2ndStar". With no horse
  // in the scene the rows are made with empty text.
  const std::string text =
      horse ? std::to_string(horse->Place) + getOrdinalSuffix(horse->Place) + horse->Name : std::string();
  for (int i = 0; i < kRaceHorses; ++i) {
    eng::GameObject& row = engine().Instantiate(*textTemplate, transform().position(), transform().rotation(), &transform());
    eng::Transform* labelAt = row.transform().Find("Textfinis");
    if (!labelAt) continue;
    // The label may carry either kind of text component, so both are tried.
    if (auto* t = labelAt->gameObject().GetComponent<eng::UiText>()) t->text = text;
    if (auto* t = labelAt->gameObject().GetComponent<eng::TextLabel>()) t->text = text;
  }
}

}  // namespace slots
