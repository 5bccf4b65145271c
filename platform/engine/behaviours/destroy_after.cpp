/*
 * Hands its object to the engine for delayed destruction at start.
 */
#include "platform/engine/behaviours/destroy_after.hpp"

#include "platform/engine/engine.hpp"

namespace eng {

void DestroyAfter::Start() { engine().Destroy(&gameObject(), delay); }

}  // namespace eng
