/*
 * Reports contacts with one pin to the nearest wheel above it, or else to the scene's wheel, which
 * ticks and lights the pin on entry and darkens it on exit.
 */
#include "wheel/point_collider.hpp"

#include "platform/engine/engine.hpp"
#include "wheel/spin_wheel.hpp"

namespace Rondavix {

void PointCollider::Awake() {
  if (!pointSprite) pointSprite = gameObject().GetComponent<eng::SpriteRenderer>();
}

SpinWheel* PointCollider::wheel() const {
  if (SpinWheel* w = WheelAbove(transform())) return w;
  return SpinWheel::Instance(engine());
}

void PointCollider::OnCollisionEnter2D(const eng::Collision2D&) {
  if (SpinWheel* w = wheel()) w->HitStart(pointSprite.get());
}

void PointCollider::OnCollisionExit2D(const eng::Collision2D&) {
  if (SpinWheel* w = wheel()) w->HitEnd(pointSprite.get());
}

}  // namespace Rondavix
