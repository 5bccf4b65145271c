/*
 * Copies the source renderer's sprite name and texture onto this object's own renderer, only while
 * the two texture names differ.
 */
#include "slot_features/background_cover.hpp"

namespace slots {

void BackgroundCover::LateUpdate() {
  const eng::SpriteRenderer* from = source.get();
  auto* own = gameObject().GetComponent<eng::SpriteRenderer>();
  if (!from || !own || own->sprite.textureName() == from->sprite.textureName()) return;
  own->sprite.name = from->sprite.name;
  own->sprite.texture = from->sprite.texture;
}

}  // namespace slots
