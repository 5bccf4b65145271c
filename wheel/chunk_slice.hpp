#pragma once
// One slice of the wheel: its background, reward icon and value, its pins
// (the first three run a chase of lights while the wheel idles), and the
// sensor area the pointer enters as the slice passes under it.
#include <cstdint>
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/render_components.hpp"
#include "wheel/point_collider.hpp"
#include "wheel/spin_wheel_setup.hpp"

namespace Rondavix {

class SpinWheel;

inline constexpr int kChasePins = 3;

class ChunkSlice final : public eng::Behaviour {
 public:
  eng::Ref<eng::SpriteRenderer> spRend;
  eng::Ref<eng::SpriteRenderer> iconSpRend;
  eng::Ref<eng::TextLabel> valueText;
  std::vector<eng::Ref<PointCollider>> pointCollider;
  int myIndex = 0;
  RewardType rewardType = RewardType::Coin;

  void AnimatePoints(bool animate);
  void Awake() override;
  void OnTriggerEnter2D(eng::Collider2D& other) override;
  void OnTriggerExit2D(eng::Collider2D& other) override;

 private:
  eng::Routine PinChase();
  SpinWheel* wheel() const;
  void PaintPin(size_t i, bool lit);
};

}  // namespace Rondavix
