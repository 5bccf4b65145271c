/*
 * Keeps a mesh's triangle lists and derives its bounds and normals from the vertices. Indices are
 * stored unchecked, so later steps test them: the normals skip a triangle with a bad index, and
 * validation returns the first problem it meets. Bounds and normals do not follow edits, so
 * recompute them after changing the data they come from.
 */
#include "platform/engine/sprite.hpp"

#include <algorithm>
#include <string>

namespace eng {

// At least one sub-mesh is kept, so a count of 0 or less leaves the first list in place.
void Mesh::SetSubMeshCount(int n) { subMeshes_.resize(static_cast<size_t>(std::max(n, 1))); }

void Mesh::SetTriangles(std::vector<int> indices, int subMesh) {
  if (subMesh < 0) return;
  // Setting sub-mesh 3 on a mesh that has one grows the list to 4 and leaves 1 and 2 empty.
  // Growing can invalidate references handed out by GetTriangles.
  if (static_cast<size_t>(subMesh) >= subMeshes_.size()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
  subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
  // Static, so the reference returned for a bad index outlives the call.
  static const std::vector<int> kNone;
  if (subMesh < 0 || static_cast<size_t>(subMesh) >= subMeshes_.size()) return kNone;
  return subMeshes_[static_cast<size_t>(subMesh)];
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  for (const auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
  return all;
}

void Mesh::Clear() {
  vertices.clear();
  uv.clear();
  colors.clear();
  normals.clear();
  subMeshes_.assign(1, {});
  bounds_ = {};
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  Vec3 lo = vertices[0], hi = vertices[0];
  for (const Vec3& v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  // Stored as centre and half size: x from 2 to 6 gives 4 and 2.
  bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3{});
  const auto n = static_cast<int>(vertices.size());
  for (const auto& tris : subMeshes_) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      int a = tris[i], b = tris[i + 1], c = tris[i + 2];
      if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
      // Left unnormalised: its length is twice the triangle's area, so larger triangles weigh more
      // in a shared vertex's sum.
      Vec3 face = Cross(vertices[static_cast<size_t>(b)] - vertices[static_cast<size_t>(a)],
                        vertices[static_cast<size_t>(c)] - vertices[static_cast<size_t>(a)]);
      for (int k : {a, b, c}) normals[static_cast<size_t>(k)] += face;
    }
  }
  for (Vec3& v : normals) v = v.Normalized();
}

std::string Mesh::Validate() const {
  const size_t n = vertices.size();
  if (!uv.empty() && uv.size() != n) return "uv count " + std::to_string(uv.size()) + " != vertex count " + std::to_string(n);
  if (!colors.empty() && colors.size() != n)
    return "colour count " + std::to_string(colors.size()) + " != vertex count " + std::to_string(n);
  if (!normals.empty() && normals.size() != n)
    return "normal count " + std::to_string(normals.size()) + " != vertex count " + std::to_string(n);
  for (size_t s = 0; s < subMeshes_.size(); ++s) {
    const auto& tris = subMeshes_[s];
    if (tris.size() % 3 != 0) return "sub-mesh " + std::to_string(s) + " has " + std::to_string(tris.size()) + " indices, not triples";
    for (int i : tris)
      if (i < 0 || static_cast<size_t>(i) >= n)
        return "sub-mesh " + std::to_string(s) + " index " + std::to_string(i) + " out of range (" + std::to_string(n) + " vertices)";
  }
  return {};
}

}  // namespace eng
