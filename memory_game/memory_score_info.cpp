/*
 * On the end broadcast, plays the jingle, swaps the start text for the end text and writes the
 * prize read from Logic.
 */
#include "memory_game/memory_score_info.hpp"

#include <string>

#include "platform/engine/audio.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "memory_game/logic.hpp"

namespace slots {

void MemoryScoreInfo::GameFinished() {
  if (auto* s = gameObject().GetComponent<eng::AudioSource>()) s->Play();
  if (eng::GameObject* e = endtexton.get()) e->SetActive(true);
  if (eng::GameObject* s = StartText.get()) s->SetActive(false);
  // Stays 0 if there is no main camera or no Logic on it, and the text then reads "0 coins".
  int32_t won = 0;
  if (eng::Camera* main = engine().mainCamera())
    if (auto* logic = main->gameObject().GetComponent<Logic>()) won = logic->winScore;
  if (eng::UiText* t = youWinText.get()) t->text = std::to_string(won) + " coins";
}

const eng::Operations* MemoryScoreInfo::operations() const {
  // The name must match the string that Logic::GameEnd broadcasts.
  static const eng::Operations ops = eng::Operations().Add("GameFinished", &MemoryScoreInfo::GameFinished);
  return &ops;
}

}  // namespace slots
