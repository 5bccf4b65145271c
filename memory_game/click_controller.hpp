#pragma once
// Turns the card under the pointer: a ray from the main camera through the
// press, up to 100 units. On the main camera; the end of the game disables it.
#include "platform/engine/behaviour.hpp"

namespace slots {

class ClickController : public eng::Behaviour {
 public:
  static constexpr float kReach = 100.0f;

  void Start() override;
  void Update() override;
};

}  // namespace slots
