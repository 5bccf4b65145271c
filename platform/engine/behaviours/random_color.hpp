#pragma once
// Tints the object's renderers with one colour drawn at start: each channel
// uniform in [min, max] with both ends reachable, drawn red, green, blue,
// alpha from the engine's shared generator. Sprite renderers and images take
// it as their colour, labels as their text colour, mesh renderers in every
// material, line renderers at both ends. A channel whose bounds are given the
// wrong way round is drawn between them all the same; one that is not a
// finite number reads as 0.
#include "platform/engine/behaviour.hpp"

namespace eng {

class RandomColor final : public Behaviour {
 public:
  Color min{0, 0, 0, 1};
  Color max{1, 1, 1, 1};

  void Start() override;

  // The colour drawn at start (white before it).
  Color chosen() const { return chosen_; }

 private:
  Color chosen_ = Color::White();
};

}  // namespace eng
