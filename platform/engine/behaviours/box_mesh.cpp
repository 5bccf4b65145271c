#include "platform/engine/behaviours/box_mesh.hpp"

#include <array>
#include <memory>

#include "platform/engine/render_components.hpp"

namespace eng {

void BoxMesh::Build() {
  // Each face: its normal n and two axes with u × v = n, u the picture's up
  // and v its right. Its corners -u-v, u-v, u+v, -u+v run clockwise seen from
  // outside, the side a triangle shows from.
  struct Face {
    Vec3 n, u, v;
  };
  static constexpr std::array<Face, 6> kFaces{{
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
      {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  }};
  auto mesh = std::make_shared<Mesh>();
  mesh->name = gameObject().name + " box";
  const Vec3 half = size * 0.5f;
  std::vector<int> tris;
  for (size_t f = 0; f < kFaces.size(); ++f) {
    const Face& face = kFaces[f];
    const Rect cell = f < faceUv.size() ? faceUv[f] : Rect{0, 0, 1, 1};
    const int first = static_cast<int>(mesh->vertices.size());
    // (u, v) signs of the four corners, and where they sit in the cell (s right, t down).
    static constexpr std::array<std::array<float, 4>, 4> kCorners{{
        {-1, -1, 0, 1}, {1, -1, 0, 0}, {1, 1, 1, 0}, {-1, 1, 1, 1}}};
    for (const auto& c : kCorners) {
      const Vec3 p = face.n + face.u * c[0] + face.v * c[1];
      mesh->vertices.push_back(Scale(p, half));
      mesh->normals.push_back(face.n);
      mesh->colors.push_back(color);
      // Mesh uv has its origin at the picture's bottom-left.
      mesh->uv.push_back({cell.x + c[2] * cell.width, 1 - (cell.y + c[3] * cell.height)});
    }
    for (int k : {0, 1, 2, 0, 2, 3}) tris.push_back(first + k);
  }
  mesh->SetTriangles(std::move(tris));
  mesh->RecalculateBounds();
  MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
  if (!filter) filter = &gameObject().AddComponent<MeshFilter>();
  filter->mesh = std::move(mesh);
}

}  // namespace eng
