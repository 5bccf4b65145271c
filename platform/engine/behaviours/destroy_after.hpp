#pragma once
// Destroys its object `delay` seconds of game time after the object's first
// frame (a hidden object starts counting when it is first shown). The
// destroy is handed to the engine at start, so it happens at the end of the
// first frame at or after that moment whatever the behaviour does later; an
// object destroyed earlier by other means simply is not destroyed twice.
// A delay of 0 or less (or not a number) destroys at the end of the first frame.
#include "platform/engine/behaviour.hpp"

namespace eng {

class DestroyAfter final : public Behaviour {
 public:
  float delay = 1;  // seconds

  void Start() override;
};

}  // namespace eng
