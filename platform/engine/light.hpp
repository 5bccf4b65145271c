#pragma once
// A light as data: the scenes are lit by their art, so nothing shades by it
// yet; it is what glow effects and the behaviours that switch lights hold.
#include "platform/engine/object.hpp"

namespace eng {

enum class LightType { Point, Spot, Directional };

class Light final : public Component {
 public:
  LightType type = LightType::Point;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;      // world units (point and spot)
  float spotAngle = 30;  // full cone, degrees (spot)
  bool enabled = true;
};

}  // namespace eng
