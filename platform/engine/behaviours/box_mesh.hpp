#pragma once
// Shapes the object's mesh as a box of `size` (centred on the object) with
// flat normals, so a Light shades each face. Each face may show its own cell
// of the material's texture: `faceUv` in the order +x, -x, +y, -y, +z, -z,
// each a rectangle of the picture (x, y from its top-left, width, height, in
// 0..1), upright when the face is seen from outside with +y (or, for the top
// and bottom faces, +z and -z) up. Without faceUv every face shows the whole
// picture. The mesh is made when the behaviour wakes; `Build` makes it again.
#include <vector>

#include "platform/engine/behaviour.hpp"

namespace eng {

class BoxMesh final : public Behaviour {
 public:
  Vec3 size{1, 1, 1};
  Color color = Color::White();
  std::vector<Rect> faceUv;

  void Awake() override { Build(); }
  void Build();
};

}  // namespace eng
