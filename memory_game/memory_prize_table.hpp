#pragma once
// The strip that shows every picture of the game with its coin value, filled
// from the Shuffle's pictures and values so the two never disagree.
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/ui_components.hpp"

namespace slots {

class Shuffle;

class MemoryPrizeTable : public eng::Behaviour {
 public:
  eng::Ref<Shuffle> shuffle;
  // Entry i shows picture i; entries past the last picture are hidden.
  std::vector<eng::Ref<eng::Image>> icons;
  std::vector<eng::Ref<eng::UiText>> values;

  void Start() override;
};

}  // namespace slots
