#pragma once
// Box colliders and the nearest-hit ray cast used for picking objects.
#include <array>
#include <limits>

#include "platform/engine/object.hpp"

namespace eng {

class Collider : public Component {
 public:
  bool enabled = true;
  bool isTrigger = false;
  // Distance along the ray to the first hit, if any within maxDistance.
  virtual bool Raycast(const Ray& ray, float maxDistance, float& distance) const = 0;
};

// A 3D box in the object's local space (rotated and scaled with it).
class BoxCollider final : public Collider {
 public:
  Vec3 center{};
  Vec3 size{1, 1, 1};
  bool Raycast(const Ray& ray, float maxDistance, float& distance) const override;
};

class Collider2D : public Component {
 public:
  bool enabled = true;
  bool isTrigger = false;
  Vec2 offset{};
  // World-space axis-aligned bounds of the shape (rotation included).
  virtual Bounds bounds() const = 0;
  // The shape's outline in the world's x-y plane: a convex quad, counter-
  // clockwise or clockwise, as the object's rotation and scale leave it.
  virtual std::array<Vec2, 4> WorldCorners() const = 0;
  // Hit by a ray in the plane of the object (the shape has no thickness).
  virtual bool Raycast(const Ray& ray, float maxDistance, float& distance) const = 0;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vec2 size{1, 1};
  Bounds bounds() const override;
  std::array<Vec2, 4> WorldCorners() const override;
  bool Raycast(const Ray& ray, float maxDistance, float& distance) const override;
};

// Whether two 2D shapes overlap in the x-y plane (touching counts), by
// separating axes, so rotated shapes are judged by their real outline.
bool Overlaps2D(const Collider2D& a, const Collider2D& b);

struct RaycastHit {
  Collider* collider = nullptr;
  Collider2D* collider2D = nullptr;
  GameObject* gameObject = nullptr;
  Vec3 point{};
  float distance = 0;
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Slab test of a ray against a box in the transform's local space.
bool RaycastLocalBox(const Transform& t, Vec3 center, Vec3 size, const Ray& ray, float maxDistance,
                     float& distance);

}  // namespace eng
