/*
 * Lays the child pieces in a row along x, each one starting where the widths of those before it
 * end.
 */
#include "horse_race/track_manager.hpp"

#include <cmath>

#include "platform/engine/render_components.hpp"

namespace slots {

void TrackManager::LayOut() {
  trackWidth = 0;
  const auto& pieces = transform().children();
  if (pieces.empty()) return;
  const eng::Vec3 first = pieces.front()->localPosition();
  eng::Vec3 at{first.x, first.y, 0};
  for (eng::Transform* piece : pieces) {
    piece->SetLocalPosition(at);
    float width = 0;
    // A piece mirrored by a negative x scale still takes its full width; one without a valid
    // sprite takes none, so the next piece lands on the same spot.
    if (const auto* r = piece->gameObject().GetComponent<eng::SpriteRenderer>(); r && r->sprite.valid())
      width = r->sprite.size.x * std::fabs(piece->localScale().x);
    at.x += width;
    trackWidth += width;
  }
}

}  // namespace slots
