/*
 * Draws one list entry through PickIndex and sets it as the texture of the renderers on the object
 * itself.
 */
#include "platform/engine/behaviours/random_texture.hpp"

#include "platform/engine/behaviours/random_pick.hpp"
#include "platform/engine/render_components.hpp"

namespace eng {

void RandomTexture::Start() {
  chosen_ = PickIndex(*this, textures.size(), "RandomTexture", "textures");
  if (chosen_ < 0) return;
  const Texture& t = textures[static_cast<size_t>(chosen_)];
  GameObject& go = gameObject();
  for (SpriteRenderer* r : go.GetComponents<SpriteRenderer>()) r->sprite.texture = t;
  // From here on only the main texture is replaced, so each renderer keeps the rest of its
  // material, such as its colour.
  for (LineRenderer* r : go.GetComponents<LineRenderer>()) r->material.mainTexture = t;
  for (ParticleSystem* r : go.GetComponents<ParticleSystem>()) r->material.mainTexture = t;
  for (MeshRenderer* r : go.GetComponents<MeshRenderer>()) r->material().mainTexture = t;
}

}  // namespace eng
