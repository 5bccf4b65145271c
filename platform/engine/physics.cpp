#include "platform/engine/physics.hpp"

#include <cmath>

namespace eng {

bool RaycastLocalBox(const Transform& t, Vec3 center, Vec3 size, const Ray& ray, float maxDistance,
                     float& distance) {
  // Into the box's local space. The ray parameter is the same in both
  // spaces because the mapping is affine.
  Vec3 o = t.InverseTransformPoint(ray.origin);
  Vec3 d = t.InverseTransformPoint(ray.origin + ray.direction) - o;
  Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
  float tmin = -kInfinity, tmax = kInfinity;
  const float oc[3] = {o.x, o.y, o.z}, dc[3] = {d.x, d.y, d.z};
  const float loc[3] = {lo.x, lo.y, lo.z}, hic[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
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

Bounds BoxCollider2D::bounds() const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  Vec3 c = t.TransformPoint({offset.x, offset.y, 0});
  return {c, {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, 0}};
}

bool BoxCollider2D::Raycast(const Ray& ray, float maxDistance, float& distance) const {
  // A flat box: thin in z so the slab test treats it as a plane patch.
  return RaycastLocalBox(transform(), {offset.x, offset.y, 0}, {size.x, size.y, 1e-4f}, ray, maxDistance,
                         distance);
}

}  // namespace eng
