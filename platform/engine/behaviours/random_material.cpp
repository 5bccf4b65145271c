/*
 * Draws one list entry through PickIndex and assigns it to the renderers on the object itself, not
 * on its children.
 */
#include "platform/engine/behaviours/random_material.hpp"

#include "platform/engine/behaviours/random_pick.hpp"
#include "platform/engine/render_components.hpp"

namespace eng {

void RandomMaterial::Start() {
  chosen_ = PickIndex(*this, materials.size(), "RandomMaterial", "materials");
  // PickIndex has already warned about the empty list; cast to size_t, -1 would become a huge
  // index.
  if (chosen_ < 0) return;
  const Material& m = materials[static_cast<size_t>(chosen_)];
  GameObject& go = gameObject();
  for (SpriteRenderer* r : go.GetComponents<SpriteRenderer>()) r->material = m;
  for (LineRenderer* r : go.GetComponents<LineRenderer>()) r->material = m;
  for (ParticleSystem* r : go.GetComponents<ParticleSystem>()) r->material = m;
  for (MeshRenderer* r : go.GetComponents<MeshRenderer>()) r->material() = m;
}

}  // namespace eng
