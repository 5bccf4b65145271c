#include "platform/engine/services.hpp"

#include <algorithm>

namespace eng {

void FixedStepService::Physics(Engine& engine, float dt) {
  carried_ += dt;
  // A margin of one part in 10^4 of a step: summed float frames of exactly
  // the step's length must not lose a step to rounding.
  const double step = step_;
  int steps = 0;
  while (carried_ + step * 1e-4 >= step && steps < maxStepsPerFrame) {
    carried_ -= step;
    ++steps;
    FixedStep(engine, step_);
  }
  if (steps == maxStepsPerFrame) carried_ = std::min(carried_, step);
  if (carried_ < 0) carried_ = 0;
}

}  // namespace eng
