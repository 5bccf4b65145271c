#pragma once
// `slots play --headless --autospin`: a test switch that presses SPIN
// whenever the slot's buttons are up, answers the offers that would stop it,
// and takes the out-of-coins gift when the balance runs short.
#include "platform/engine/engine.hpp"

namespace slots {

// One frame's look at the slot; presses SPIN when it is idle. True when it
// pressed.
bool AutospinStep(eng::Engine& engine);

}  // namespace slots
