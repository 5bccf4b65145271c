#pragma once
// Real 2D physics for scenes: bodies and shapes as components, a revolute
// joint with a spring or a motor, and a world that steps them at a fixed
// 1/60 s in the frame's physics phase (several steps in a long frame) and
// tells behaviours of contacts through their 2D hooks:
//
//   engine.services().Add<eng::Physics2DWorld>();
//   auto& body = go.AddComponent<eng::Rigidbody2D>();  body.bodyType = eng::BodyType2D::Kinematic;
//   auto& pin = child.AddComponent<eng::CircleShape2D>();  pin.radius = 0.05f;
//
// A body moves the shapes on its object and on the objects below it (down to
// the next body); a shape with no body above it is fixed in place. Static and
// kinematic bodies follow their object's transform (a kinematic one reaches
// it through its velocity, so it pushes what it meets); dynamic bodies move
// their object. Shapes lie in the x-y plane; rotation is about z. Fixed and
// kinematic shapes meet dynamic bodies only, never each other.
//
// Contacts between solid shapes reach OnCollisionEnter2D/OnCollisionExit2D of
// the behaviours on both shapes' objects; a sensor shape (`isSensor`) and
// whatever enters it reach OnTriggerEnter2D/OnTriggerExit2D. Events are
// delivered after each step, never inside it, so a hook may move, add or
// destroy objects. A destroyed shape sends no exit.
//
// Configuration fields are read when the world builds the body (at its first
// step after the component was attached); `Rebuild` takes later changes.
#include <memory>
#include <vector>

#include "platform/engine/physics.hpp"
#include "platform/engine/services.hpp"

namespace eng {

enum class BodyType2D { Static, Kinematic, Dynamic };

class Rigidbody2D final : public Component {
 public:
  BodyType2D bodyType = BodyType2D::Dynamic;
  float gravityScale = 1;
  float linearDamping = 0;
  float angularDamping = 0;
  bool fixedRotation = false;
  // Continuous collision against other moving bodies (fast, small bodies).
  bool bullet = false;

  // The body's state in the world (zero before it is built).
  Vec2 velocity() const;
  float angularVelocity() const;  // degrees per second
  float rotation() const;         // degrees about z
  void SetVelocity(Vec2 v);
  void SetAngularVelocity(float degreesPerSecond);
  void AddTorque(float torque);
  void AddForce(Vec2 force);
  float mass() const;
  bool built() const { return body_ != nullptr; }
  // Takes changed fields: the body and its shapes are made again next step.
  void Rebuild();

 private:
  friend class Physics2DWorld;
  friend struct Physics2DImpl;
  void* body_ = nullptr;  // the world's body
};

class Shape2D : public Collider2D {
 public:
  float density = 1;
  float friction = 0.2f;
  float restitution = 0;
  bool isSensor = false;
  // Bounds, corners and ray casts for picking, from the shape's outline.
  Bounds bounds() const override;
  std::array<Vec2, 4> WorldCorners() const override;
  bool Raycast(const Ray& ray, float maxDistance, float& distance) const override;
  // The outline in world space (a circle as a 16-gon).
  virtual std::vector<Vec2> WorldOutline() const = 0;
  void Rebuild();

 private:
  friend class Physics2DWorld;
  friend struct Physics2DImpl;
  void* fixture_ = nullptr;
};

class CircleShape2D final : public Shape2D {
 public:
  float radius = 0.5f;  // scaled by the object's larger x-y scale
  std::vector<Vec2> WorldOutline() const override;
};

// A convex polygon of 3 to 8 points in the object's local x-y plane
// (scaled and rotated with it), counter-clockwise or clockwise.
class PolygonShape2D final : public Shape2D {
 public:
  std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  void SetBox(Vec2 size, Vec2 center = {});
  std::vector<Vec2> WorldOutline() const override;
};

// Pins this object's body to `connectedBody` (or to the world when none) at
// the point `anchor` of this object. The spring pulls the angle between the
// two back to where it was when the joint was built; the motor turns at
// `motorSpeed` with at most `maxMotorTorque`.
class RevoluteJoint2D final : public Component {
 public:
  Ref<Rigidbody2D> connectedBody;
  Vec2 anchor{};
  bool enableSpring = false;
  float springStiffness = 0;  // torque per degree off rest
  float springDamping = 0;    // torque per degree per second
  bool enableMotor = false;
  float motorSpeed = 0;  // degrees per second
  float maxMotorTorque = 0;
  bool enableLimit = false;
  float lowerAngle = 0, upperAngle = 0;  // degrees
  // Angle of this body relative to the connected one, off the rest angle.
  float jointAngle() const;
  void Rebuild();

 private:
  friend class Physics2DWorld;
  friend struct Physics2DImpl;
  void* joint_ = nullptr;
};

struct Physics2DImpl;

class Physics2DWorld final : public FixedStepService {
 public:
  explicit Physics2DWorld(Vec2 gravity = {0, -9.81f}, float step = 1.0f / 60.0f);
  ~Physics2DWorld() override;
  Physics2DWorld(const Physics2DWorld&) = delete;
  Physics2DWorld& operator=(const Physics2DWorld&) = delete;

  void FixedStep(Engine& engine, float step) override;
  void ComponentAttached(Component& c) override;
  void ComponentDetached(Component& c) override;
  void ComponentActiveChanged(Component& c, bool active) override;

  int velocityIterations = 8;
  int positionIterations = 3;
  // Steps run so far, for tests and tools.
  long steps() const { return steps_; }
  size_t bodyCount() const;

 private:
  std::unique_ptr<Physics2DImpl> impl_;
  long steps_ = 0;
};

}  // namespace eng
