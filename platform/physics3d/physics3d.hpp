#pragma once
// Real 3D physics for scenes: rigid bodies and their shapes as components,
// and a world that steps them at a fixed 1/60 s in the frame's physics phase
// (several steps in a long frame, none in a short one):
//
//   auto& world = engine.services().Add<eng::Physics3DWorld>();
//   world.SetGravity({0, -60, 0});
//   auto& body = die.AddComponent<eng::Rigidbody>();   body.mass = 1;
//   auto& box = die.AddComponent<eng::BoxShape3D>();    box.material = {0.6f, 0.2f};
//   body.AddImpulse({0, -90, -40});
//
// A body carries the shapes on its own object; a shape on an object without
// a body is fixed in place (a table, a wall). Shapes are sized by their
// object's scale when they are built. Dynamic bodies move their object after
// every step and jump when the game moves it; kinematic bodies and fixed
// shapes follow their transforms.
//
// Bodies and shapes are built at the first step after they were attached or
// shown (fields set right after AddComponent count); `Rebuild` takes later
// changes. Impulses given before a body is built wait for it. A hidden or
// destroyed object leaves the world at once. The same seed and the same
// calls give the same motion: the world runs on one thread, in attach order.
#include <memory>
#include <vector>

#include "platform/engine/physics.hpp"
#include "platform/engine/services.hpp"

namespace eng {

// How a surface meets another: the pair's friction and bounce are the
// products of the two surfaces' values.
struct PhysicsMaterial3D {
  float friction = 0.6f;
  float restitution = 0;
  bool operator==(const PhysicsMaterial3D&) const = default;
};

class Rigidbody final : public Component {
 public:
  float mass = 1;
  float drag = 0;            // linear damping, fraction of velocity lost per second
  float angularDrag = 0.05f;
  bool isKinematic = false;  // moved by its transform, pushes dynamic bodies
  bool useGravity = true;
  // Spin is capped at this many radians per second: a fast spin at 60 steps
  // a second otherwise turns a body through its neighbours between steps.
  float maxAngularVelocity = 7;

  // The body's state in the world (zero before it is built).
  Vec3 velocity() const;
  Vec3 angularVelocity() const;  // radians per second about world axes
  void SetVelocity(Vec3 v);
  void SetAngularVelocity(Vec3 radiansPerSecond);
  // Changes the momentum at once (units: mass × velocity), at the centre.
  void AddImpulse(Vec3 impulse);
  // Changes the angular momentum at once, about world axes.
  void AddAngularImpulse(Vec3 impulse);
  bool built() const { return body_ != nullptr; }
  // Whether the world has put the body to sleep (it lay still long enough).
  bool sleeping() const;

  // A ray against this body's own shapes only, whatever lies in between.
  bool RaycastOwnShapes(const Ray& ray, float maxDistance, RaycastHit& hit) const;

  // Takes changed fields: the body and its shapes are made again next step.
  void Rebuild();

 private:
  friend class Physics3DWorld;
  friend struct Physics3DImpl;
  void* body_ = nullptr;  // the world's body
  Vec3 pendingImpulse_{}, pendingAngularImpulse_{};
};

class Shape3D : public Collider {
 public:
  PhysicsMaterial3D material;
  Vec3 center{};  // in the object's local space
  void Rebuild();

 private:
  friend class Physics3DWorld;
  friend struct Physics3DImpl;
  void* fixed_ = nullptr;  // the world's object for a shape without a body
};

// A box of `size` in the object's local space (scaled with it).
class BoxShape3D final : public Shape3D {
 public:
  Vec3 size{1, 1, 1};
  bool Raycast(const Ray& ray, float maxDistance, float& distance) const override;
};

// An endless plane through the object's position (plus `center`), facing
// along the object's up axis; what lies below it is pushed up. Fixed only.
class PlaneShape3D final : public Shape3D {
 public:
  bool Raycast(const Ray& ray, float maxDistance, float& distance) const override;
};

struct Physics3DImpl;

class Physics3DWorld final : public FixedStepService {
 public:
  explicit Physics3DWorld(Vec3 gravity = {0, -9.81f, 0}, float step = 1.0f / 60.0f);
  ~Physics3DWorld() override;
  Physics3DWorld(const Physics3DWorld&) = delete;
  Physics3DWorld& operator=(const Physics3DWorld&) = delete;

  Vec3 gravity() const;
  void SetGravity(Vec3 g);

  void FixedStep(Engine& engine, float step) override;
  void ComponentAttached(Component& c) override;
  void ComponentDetached(Component& c) override;
  void ComponentActiveChanged(Component& c, bool active) override;

  // Steps run so far, for tests and tools.
  long steps() const { return steps_; }
  size_t bodyCount() const;

 private:
  friend class Rigidbody;
  std::unique_ptr<Physics3DImpl> impl_;
  long steps_ = 0;
};

}  // namespace eng
