/*
 * Converts between world space and screen pixels for a camera, and measures the distance that
 * decides drawing order. Pixels become view coordinates from -1 to 1 across the viewport,
 * HalfExtents scales those to the camera's axes, and the transform carries them into the world.
 * The viewport is worked out from the current screen size at each call, so nothing has to be told
 * of a resize.
 */
#include "platform/engine/camera.hpp"

#include <cmath>

#include "platform/engine/engine.hpp"

namespace eng {

Rect Camera::pixelRect() const {
  const Screen& s = engine().screen();
  float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  if (aspect_ > 0) return aspect_;
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

// View half-extents at distance 1 (perspective) or absolute (orthographic).
static Vec2 HalfExtents(const Camera& c) {
  if (c.orthographic) return {c.orthographicSize * c.aspect(), c.orthographicSize};
  float t = std::tan(c.fieldOfView * 0.5f * kDeg2Rad);
  return {t * c.aspect(), t};
}

Ray Camera::ScreenPointToRay(Vec2 sp) const {
  Rect r = pixelRect();
  // On a viewport 800 pixels wide starting at 0, x = 600 gives 0.75 * 2 - 1 = 0.5, halfway from
  // the centre to the right edge.
  float nx = r.width > 0 ? ((sp.x - r.x) / r.width) * 2.0f - 1.0f : 0.0f;
  float ny = r.height > 0 ? ((sp.y - r.y) / r.height) * 2.0f - 1.0f : 0.0f;
  Vec2 he = HalfExtents(*this);
  const Transform& t = transform();
  Quat rot = t.rotation();
  if (orthographic) {
    Vec3 local{nx * he.x, ny * he.y, nearClipPlane};
    return {t.position() + rot * local, (rot * Vec3{0, 0, 1}).Normalized()};
  }
  Vec3 dir = (rot * Vec3{nx * he.x, ny * he.y, 1}).Normalized();
  // Dividing by the cosine between ray and view axis starts the ray on the near plane: 60 degrees
  // off axis with a near plane of 0.3, it starts 0.6 along the ray.
  return {t.position() + dir * (nearClipPlane / std::max(1e-6f, Dot(dir, rot * Vec3{0, 0, 1}))), dir};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Transform& t = transform();
  Vec3 local = t.rotation().Inverse() * (world - t.position());
  Vec2 he = HalfExtents(*this);
  float nx, ny;
  if (orthographic) {
    nx = he.x != 0 ? local.x / he.x : 0;
    ny = he.y != 0 ? local.y / he.y : 0;
  } else {
    // Avoids a division by zero in the camera's own plane. A point behind the camera comes out
    // mirrored; the negative z returned tells the caller.
    float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
    nx = local.x / (z * he.x);
    ny = local.y / (z * he.y);
  }
  Rect r = pixelRect();
  return {r.x + (nx + 1) * 0.5f * r.width, r.y + (ny + 1) * 0.5f * r.height, local.z};
}

float Camera::SortDistance(Vec3 world) const {
  const Transform& t = transform();
  const Vec3 offset = world - t.position();
  const bool alongAxis = transparencySortMode == TransparencySortMode::Orthographic ||
                         (transparencySortMode == TransparencySortMode::Default && orthographic);
  return alongAxis ? Dot(offset, t.forward()) : offset.Length();
}

Vec3 Camera::ScreenToWorldPoint(Vec3 sp) const {
  Rect r = pixelRect();
  float nx = r.width > 0 ? ((sp.x - r.x) / r.width) * 2.0f - 1.0f : 0.0f;
  float ny = r.height > 0 ? ((sp.y - r.y) / r.height) * 2.0f - 1.0f : 0.0f;
  Vec2 he = HalfExtents(*this);
  Vec3 local = orthographic ? Vec3{nx * he.x, ny * he.y, sp.z} : Vec3{nx * he.x * sp.z, ny * he.y * sp.z, sp.z};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

}  // namespace eng
