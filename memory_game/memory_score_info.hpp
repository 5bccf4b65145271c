#pragma once
// The memory game's end display, below "UI Root": the end jingle, the end
// text in place of the start text, and the prize.
#include "platform/engine/behaviour.hpp"
#include "platform/engine/ui_components.hpp"

namespace slots {

class MemoryScoreInfo : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> StartText;  // shown while playing
  eng::Ref<eng::GameObject> endtexton;  // shown at the end
  eng::Ref<eng::UiText> youWinText;     // the prize

  // Reached by the broadcast "GameFinished".
  void GameFinished();

  const eng::Operations* operations() const override;
};

}  // namespace slots
