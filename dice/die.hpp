#pragma once
// One thrown die: it tells whether it still moves and reads the side facing
// up from its own turn, by a ray dropped onto it from above. The die types
// differ only in the directions of their sides (HitVector).
#include <cstdint>

#include "platform/engine/behaviour.hpp"

namespace eng {
class Rigidbody;
}

namespace slots {

class Die : public eng::Behaviour {
 public:
  // The side facing up; 0 before the first reading and while no side is clearly up.
  int32_t value = 0;
  // Where a vertical ray from above meets the die, as a unit direction in its own coordinates.
  eng::Vec3 localHitNormalized{};
  // Per-axis tolerance when matching localHitNormalized against a side's direction.
  float validMargin = 0.45f;

  // A die resting on an edge or a corner is given a small hop this many
  // times before its 0 stands.
  static constexpr int kMaxNudges = 3;
  int nudges = 0;

  // Reads the value while the die lies still.
  void Update() override;

  // Still moving: squared speed or squared spin of at least 0.1. A die
  // shown but not yet in the physics world has not started moving, so it
  // counts as rolling too.
  bool rolling() const;
  // Drops the ray; true on a hit (localHitNormalized updated).
  bool localHit();
  // Picks the side whose direction lies within the margin on every axis and
  // nearest in sum; 0 when none does.
  void GetValue();
  // The die's own direction of a side; zero for a side it does not have.
  virtual eng::Vec3 HitVector(int32_t side) const;

  // At rest: reads the value; when it reads 0 and nudges are left, hops the
  // die and answers false (it rolls again). True when its reading stands.
  bool SettleOrNudge();

 private:
  eng::Rigidbody* body() const;
  void Nudge();
};

class Die_d6 final : public Die {
 public:
  eng::Vec3 HitVector(int32_t side) const override;
};

// A ten-sided die the engine can throw; this game throws only d6.
class Die_d10 final : public Die {
 public:
  eng::Vec3 HitVector(int32_t side) const override;
};

}  // namespace slots
