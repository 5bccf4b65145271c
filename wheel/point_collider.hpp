#pragma once
// One pin of the wheel: a lamp with a solid collider that the pointer knocks
// against; each contact ticks and lights it.
#include "platform/engine/behaviour.hpp"
#include "platform/engine/render_components.hpp"

namespace Rondavix {

class SpinWheel;

class PointCollider final : public eng::Behaviour {
 public:
  eng::Ref<eng::SpriteRenderer> pointSprite;

  void Awake() override;
  void OnCollisionEnter2D(const eng::Collision2D& c) override;
  void OnCollisionExit2D(const eng::Collision2D& c) override;

 private:
  SpinWheel* wheel() const;
};

}  // namespace Rondavix
