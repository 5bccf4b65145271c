/*
 * Casts rays against boxes and tests flat boxes for overlap. Both Raycast methods hand a
 * local-space box to one slab test, which brings the ray into that space rather than the box out
 * of it. On the 2D side WorldCorners carries the offset rectangle through the transform, and both
 * the bounds and the overlap test work from those corners. Neither enabled nor isTrigger is
 * consulted, so a caller that cares must check them.
 */
#include "platform/engine/physics.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

bool RaycastLocalBox(const Transform& t, Vec3 center, Vec3 size, const Ray& ray, float maxDistance,
                     float& distance) {
  // Into the box's local space. The ray parameter is the same in both
  // spaces because the mapping is affine.
  Vec3 o = t.InverseTransformPoint(ray.origin);
  // Subtracting two transformed points cancels the translation. d is not normalised: under a scale
  // of 2 a unit ray has local length 0.5, so a face 1 local unit away gives 2, the world distance.
  Vec3 d = t.InverseTransformPoint(ray.origin + ray.direction) - o;
  Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
  float tmin = -kInfinity, tmax = kInfinity;
  const float oc[3] = {o.x, o.y, o.z}, dc[3] = {d.x, d.y, d.z};
  const float loc[3] = {lo.x, lo.y, lo.z}, hic[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces would divide by about zero; it misses unless it already
    // runs between them.
    if (std::fabs(dc[i]) < 1e-12f) {
      if (oc[i] < loc[i] || oc[i] > hic[i]) return false;
      continue;
    }
    float t1 = (loc[i] - oc[i]) / dc[i], t2 = (hic[i] - oc[i]) / dc[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  float hit = tmin >= 0 ? tmin : (tmax >= 0 ? 0.0f : -1.0f);  // starting inside counts at 0
  if (hit < 0 || hit > maxDistance) return false;
  distance = hit;
  return true;
}

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, float& distance) const {
  return RaycastLocalBox(transform(), center, size, ray, maxDistance, distance);
}

std::array<Vec2, 4> BoxCollider2D::WorldCorners() const {
  const Transform& t = transform();
  const float hx = size.x * 0.5f, hy = size.y * 0.5f;
  const Vec2 local[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  std::array<Vec2, 4> out;
  for (int i = 0; i < 4; ++i) {
    Vec3 w = t.TransformPoint({offset.x + local[i].x, offset.y + local[i].y, 0});
    out[static_cast<size_t>(i)] = {w.x, w.y};
  }
  return out;
}

Bounds BoxCollider2D::bounds() const {
  auto c = WorldCorners();
  Vec2 lo = c[0], hi = c[0];
  for (const Vec2& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Depth is that of the centre alone, with zero extent, so a tilt out of the plane does not show
  // in z.
  const float z = transform().TransformPoint({offset.x, offset.y, 0}).z;
  return {{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, z}, {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, 0}};
}

bool Overlaps2D(const Collider2D& a, const Collider2D& b) {
  const auto pa = a.WorldCorners(), pb = b.WorldCorners();
  // The shapes are apart when some edge normal of either separates them.
  auto separated = [](const std::array<Vec2, 4>& edges, const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& q) {
    for (size_t i = 0; i < 4; ++i) {
      const Vec2 e0 = edges[i], e1 = edges[(i + 1) % 4];
      // The edge turned a quarter turn: (0,0) to (2,0) gives (0,2). Its length doesn't matter,
      // since both shapes are projected on the same n and only compared.
      const Vec2 n{e0.y - e1.y, e1.x - e0.x};
      if (n.x == 0 && n.y == 0) continue;  // a shape squashed to nothing along this edge
      auto project = [&](const std::array<Vec2, 4>& s, float& lo, float& hi) {
        lo = hi = s[0].x * n.x + s[0].y * n.y;
        for (const Vec2& v : s) {
          const float d = v.x * n.x + v.y * n.y;
          lo = std::min(lo, d);
          hi = std::max(hi, d);
        }
      };
      float plo, phi, qlo, qhi;
      project(p, plo, phi);
      project(q, qlo, qhi);
      if (phi < qlo || qhi < plo) return true;
    }
    return false;
  };
  return !separated(pa, pa, pb) && !separated(pb, pa, pb);
}

bool BoxCollider2D::Raycast(const Ray& ray, float maxDistance, float& distance) const {
  // A flat box: thin in z so the slab test treats it as a plane patch.
  return RaycastLocalBox(transform(), {offset.x, offset.y, 0}, {size.x, size.y, 1e-4f}, ray, maxDistance,
                         distance);
}

}  // namespace eng
