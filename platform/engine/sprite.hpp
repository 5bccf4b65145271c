#pragma once
// Drawable assets as plain values: sprites, textures, materials and meshes.
// They name art by asset name; the window backend loads and caches the
// pixels behind a name, so these stay cheap to copy and compare.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"

namespace eng {

struct Texture {
  std::string name;  // asset name; empty = no texture
  int width = 0;     // pixels; 0 when not known yet
  int height = 0;
  bool valid() const { return !name.empty(); }
  bool operator==(const Texture&) const = default;
};

// A picture placed in the world: `size` is its extent in world units at
// scale 1 and `pivot` the point (0..1 of the size, from the bottom-left)
// that sits on the object's position.
struct Sprite {
  Sprite() = default;
  Sprite(std::string name_, Vec2 size_ = {1, 1}, Vec2 pivot_ = {0.5f, 0.5f})  // NOLINT: a name reads as a sprite
      : name(std::move(name_)), size(size_), pivot(pivot_) {}
  Sprite(const char* name_) : Sprite(std::string(name_)) {}  // NOLINT

  std::string name;     // asset name; empty = no sprite
  Vec2 size{1, 1};
  Vec2 pivot{0.5f, 0.5f};
  Texture texture;      // the atlas texture when it differs from `name`
  Rect uv{0, 0, 1, 1};  // the part of the texture shown, in 0..1 texture space
  bool valid() const { return !name.empty(); }
  // The texture asset to draw from.
  const std::string& textureName() const { return texture.valid() ? texture.name : name; }
  bool operator==(const Sprite&) const = default;
};

struct Material {
  std::string name;
  Color color = Color::White();
  Texture mainTexture;
  std::string shader = "Sprites/Default";
  bool operator==(const Material&) const = default;
};

// Triangle geometry with per-vertex uv, colour and normal. Each sub-mesh is
// a list of index triples drawn with the renderer's material of that index.
class Mesh {
 public:
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec2> uv;
  std::vector<Color> colors;
  std::vector<Vec3> normals;

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  // Growing adds empty sub-meshes; shrinking drops the last ones.
  void SetSubMeshCount(int n);
  // Replaces the triangles of one sub-mesh (grows the count to reach it).
  // Indices that point past the vertices are kept but skipped when drawn;
  // Validate() reports them.
  void SetTriangles(std::vector<int> indices, int subMesh = 0);
  const std::vector<int>& GetTriangles(int subMesh = 0) const;
  // All sub-meshes' triangles in order.
  std::vector<int> triangles() const;

  void Clear();
  // Bounds of the vertices in the mesh's own space.
  void RecalculateBounds();
  // Smooth normals: each vertex gets the normalised sum of its triangles' normals.
  void RecalculateNormals();
  const Bounds& bounds() const { return bounds_; }

  // Empty when well formed; otherwise what is wrong (mismatched attribute
  // counts, an index out of range, a triangle list not made of triples).
  std::string Validate() const;

 private:
  std::vector<std::vector<int>> subMeshes_{1};
  Bounds bounds_{};
};

}  // namespace eng
