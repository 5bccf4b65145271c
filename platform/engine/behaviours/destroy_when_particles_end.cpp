/*
 * Polls the particle systems on each tick and destroys the object when none is alive after an
 * earlier tick saw one that was.
 */
#include "platform/engine/behaviours/destroy_when_particles_end.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/render_components.hpp"

namespace eng {

void DestroyWhenParticlesEnd::Tick(float) {
  if (!isActiveAndEnabled()) return;
  GameObject& go = gameObject();
  std::vector<ParticleSystem*> effects =
      includeChildren ? go.GetComponentsInChildren<ParticleSystem>() : go.GetComponents<ParticleSystem>();
  if (effects.empty()) {
    if (!warned_) log().Warning("DestroyWhenParticlesEnd on '" + go.name + "' has no particle effect to wait for");
    warned_ = true;
    return;
  }
  bool alive = false;
  for (ParticleSystem* p : effects) alive = alive || p->IsAlive();
  if (alive) {
    // One live effect is enough to set this. Without it, effects still waiting to be fired would
    // count as ended.
    seenAlive_ = true;
  } else if (seenAlive_) {
    engine().Destroy(&go);
  }
}

}  // namespace eng
