#pragma once
// The frames the win presentation puts around winning symbols, and their
// sides. Plain objects owned by the machine; each one drives scene objects
// of its own through weak handles, so a frame never outlives its scene.
#include <array>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/render_components.hpp"

namespace slots {

// The picture of a frame, drawn over the framed symbol and tinted with the
// presented line's colour.
inline constexpr const char* kWinFrameArt = "win_frame";

// One side of a frame: an object whose line renderer works in the object's
// own space.
struct Line {
  Line() = default;
  explicit Line(eng::Engine& engine);

  eng::Ref<eng::GameObject> object;
  float width = 0.04f;
  float targetPosition = 0;
};

struct Square {
  Square() = default;
  // Creates the frame's own object: hidden, at the scene root.
  explicit Square(eng::Engine& engine);

  eng::Ref<eng::GameObject> object;
  eng::Vec2 center{};
  std::vector<Line> lineObject;
  std::array<eng::Ref<eng::LineRenderer>, 4> line{};
  bool winner = false;
  float size = 0;
  float targetPosition = 0;
  float z = -2;

  void setActive(bool b);
  // A square frame of side `size`.
  void setSize(float size);
  // A frame `size` wide and `sizeY` high around the object's origin.
  void setSize(float size, float sizeY);
  void setWiner(bool b);
  void setZ(float z);
  void position(eng::Vec2 center);
  void setColor(eng::Color color);
};

}  // namespace slots
