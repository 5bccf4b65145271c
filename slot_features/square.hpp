#pragma once
// The frames the win presentation puts around winning symbols, and their
// sides. Held as data here; building, sizing and colouring them comes with
// the payline drawing.
#include <array>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/render_components.hpp"

namespace slots {

// One side of a frame.
struct Line {
  eng::Ref<eng::GameObject> object;
  float width = 0.04f;
  float targetPosition = 0;
};

struct Square {
  eng::Ref<eng::GameObject> object;
  eng::Vec2 center{};
  std::vector<Line> lineObject;
  std::array<eng::Ref<eng::LineRenderer>, 4> line{};
  bool winner = false;
  float size = 0;
  float targetPosition = 0;
  float z = -2;
};

}  // namespace slots
