/*
 * Simulates rigid bodies for scene objects on a Bullet world that advances by a fixed step.
 * Component callbacks drop what leaves at once and queue what needs building; the next FixedStep
 * builds the queue, pushes transforms the game has moved into Bullet, simulates, and writes the
 * dynamic poses back. Physics3DImpl owns the Bullet objects in records, and a component holds a
 * bare pointer to its record, null while nothing is built, so dropping a record must clear that
 * pointer. Shapes beside a live Rigidbody become children of its compound; other shapes get a
 * zero-mass body of their own.
 */
#include "platform/physics3d/physics3d.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/engine.hpp"

namespace eng {

namespace {

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 V3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat Q(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Tests existence and hierarchy activity only. A shape's own `enabled` flag is separate, and
// BuildBody and BuildShape check it themselves.
bool Live(const Component* c) { return c && c->alive() && c->gameObject().activeInHierarchy(); }

// Null when the engine has no 3D world among its services; Rebuild then does nothing.
Physics3DWorld* WorldOf(const Component& c) { return c.engine().services().Find<Physics3DWorld>(); }

// Mirrored objects have negative scale, but shape extents must be positive, so the signs are
// dropped.
Vec3 AbsScale(const Transform& t) {
  const Vec3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// The shape a Shape3D stands for at its object's scale, or null (a plane on
// a moving body, a degenerate size).
std::unique_ptr<btCollisionShape> MakeShape(const Shape3D& s, bool onBody) {
  if (auto* box = dynamic_cast<const BoxShape3D*>(&s)) {
    // Half extents, since Bullet's box takes those: size (1, 2, 1) at scale (2, 1, 1) gives (1, 1,
    // 0.5).
    const Vec3 half = Scale(Vec3{std::fabs(box->size.x), std::fabs(box->size.y), std::fabs(box->size.z)},
                            AbsScale(box->transform())) *
                      0.5f;
    // Written as a negated comparison so that a NaN extent fails as well; the sum is infinite or
    // NaN if any extent is, which covers all three with one test.
    if (!(half.x > 1e-4f && half.y > 1e-4f && half.z > 1e-4f) || !std::isfinite(half.x + half.y + half.z))
      return nullptr;
    // The margin is a fifth of the thinnest half extent, capped at 0.04: a half extent of 0.1
    // gives 0.02, and from 0.2 upwards the cap holds.
    auto shape = std::make_unique<btBoxShape>(Bt(half));
    // Bullet keeps a collision margin inside the box; small boxes need a smaller one.
    shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    return shape;
  }
  // The plane passes through its local origin with +y as normal, so the body's pose places and
  // tilts it. Bullet supports this shape on static bodies only, hence the refusal when it would
  // ride on a Rigidbody.
  if (dynamic_cast<const PlaneShape3D*>(&s) && !onBody) return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
  return nullptr;
}

// A btTransform carries no scale. The offset is scaled by TransformPoint here, while the size of
// the shape has to be scaled in MakeShape.
btTransform PoseOf(const Transform& t, Vec3 offset = {}) {
  btTransform x;
  x.setIdentity();
  x.setRotation(Bt(t.rotation()));
  x.setOrigin(Bt(t.TransformPoint(offset)));
  return x;
}

struct Pose {
  Vec3 position;
  Quat rotation;
};

}  // namespace

// Bullet keeps raw pointers to what it is given, so the records here own bodies, shapes and motion
// states for as long as the world uses them. Records sit behind unique_ptr, so a growing vector
// moves the pointers and leaves the addresses held by components valid.
struct Physics3DImpl {
  // A body with its shapes (a compound of the object's shapes).
  struct BodyRec {
    Ref<Rigidbody> ref;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::unique_ptr<btDefaultMotionState> motion;  // kinematic bodies
    // Declared after the shapes and the motion state it points to, so it is destroyed before them.
    std::unique_ptr<btRigidBody> body;
    // Lets BuildShape tell a shape the compound already contains from one that arrived later.
    std::vector<ObjectId> shapes;  // the Shape3Ds it was made with
    Pose written;  // dynamic: what the last step put into the transform
  };
  // A shape without a body, fixed where its object is.
  struct FixedRec {
    Ref<Shape3D> ref;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> body;
    // The transform's own pose, without the shape's center, because FollowTransforms compares it
    // with the transform directly.
    Pose at;
  };

  explicit Physics3DImpl(Vec3 g) { world.setGravity(Bt(g)); }
  // The records are declared after the world and so are destroyed first; their bodies must leave
  // the world while both still exist.
  ~Physics3DImpl() {
    for (auto& b : bodies) world.removeRigidBody(b->body.get());
    for (auto& f : fixed) world.removeRigidBody(f->body.get());
  }

  // Declaration order matters: the dispatcher takes the configuration's address, and the world
  // takes those of all four members above it. Destruction then runs the other way, world first.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<BodyRec>> bodies;  // in build order: the step walks them in it
  std::vector<std::unique_ptr<FixedRec>> fixed;
  std::vector<Ref<Rigidbody>> pendingBodies;
  std::vector<Ref<Shape3D>> pendingShapes;

  // Looks at this object alone, not at its parents. A component that is still attached but no
  // longer alive does not count, so its shapes can become fixed ones.
  static Rigidbody* BodyOn(const GameObject& go) {
    Rigidbody* rb = go.GetComponent<Rigidbody>();
    return rb && rb->alive() ? rb : nullptr;
  }

  // --- building ----------------------------------------------------------------
  void BuildBody(Rigidbody& rb) {
    // Makes duplicate queue entries harmless, since the second finds the body built. An inactive
    // body is dropped from the queue here and returns through ComponentActiveChanged.
    if (rb.body_ || !Live(&rb)) return;
    auto rec = std::make_unique<BodyRec>();
    rec->ref = &rb;
    rec->compound = std::make_unique<btCompoundShape>(false);
    const Transform& t = rb.transform();
    const Vec3 scale = AbsScale(t);
    PhysicsMaterial3D surface;
    bool first = true;
    for (Shape3D* s : rb.gameObject().GetComponents<Shape3D>()) {
      if (!s->enabled) continue;
      auto shape = MakeShape(*s, true);
      if (!shape) continue;
      // A Bullet body has one friction and one restitution, so the first usable shape decides for
      // the whole compound.
      if (first) surface = s->material;
      first = false;
      btTransform local;
      local.setIdentity();
      local.setOrigin(Bt(Scale(s->center, scale)));
      rec->compound->addChildShape(local, shape.get());
      rec->children.push_back(std::move(shape));
      rec->shapes.push_back(s->id());
    }
    const bool kinematic = rb.isKinematic;
    // Bullet treats zero mass as immovable, which is wanted for kinematic bodies. The floor keeps
    // a dynamic body with mass 0 from turning static.
    const float mass = kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    // With no usable shape the body is still built, and its inertia stays zero, which Bullet takes
    // as no rotation from torque.
    if (!kinematic && rec->compound->getNumChildShapes() == 1) {
      rec->children[0]->calculateLocalInertia(mass, inertia);
    } else if (!kinematic && rec->compound->getNumChildShapes() > 1) {
      // Several shapes: the inertia of the box around them all, about the object's origin.
      btVector3 lo, hi;
      btTransform id;
      id.setIdentity();
      rec->compound->getAabb(id, lo, hi);
      // A surrounding box of 2 by 1 by 1 with mass 12 gives an inertia of (2, 5, 5).
      btBoxShape(0.5f * (hi - lo)).calculateLocalInertia(mass, inertia);
    }
    const btTransform pose = PoseOf(t);
    // Bullet reads a kinematic body's pose from its motion state at each step. Dynamic bodies need
    // none, because WriteBack reads their pose directly.
    if (kinematic) rec->motion = std::make_unique<btDefaultMotionState>(pose);
    btRigidBody::btRigidBodyConstructionInfo info(mass, rec->motion.get(), rec->compound.get(), inertia);
    info.m_startWorldTransform = pose;
    info.m_friction = surface.friction;
    info.m_restitution = surface.restitution;
    // Bullet's damping is the fraction of velocity lost per second, hence the range 0 to 1: 0.5
    // halves the speed in one second.
    info.m_linearDamping = Clamp(rb.drag, 0.0f, 1.0f);
    info.m_angularDamping = Clamp(rb.angularDrag, 0.0f, 1.0f);
    rec->body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *rec->body;
    if (kinematic) {
      // Set before addRigidBody, which picks the collision group by whether the body is static or
      // kinematic. Deactivation is disabled because Bullet skips the motion state of a sleeping
      // body.
      body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setActivationState(DISABLE_DEACTIVATION);
    } else {
      // Fast small bodies: swept against what they would pass through in one step.
      btVector3 lo, hi;
      btTransform id;
      id.setIdentity();
      rec->compound->getAabb(id, lo, hi);
      const btVector3 ext = hi - lo;
      const float smallest = std::min({ext.x(), ext.y(), ext.z()});
      // An empty compound has zero extent and gets no sweep. For a thinnest side of 0.1, motion
      // beyond 0.05 in a step triggers a sweep with a sphere of radius 0.04.
      if (smallest > 0) {
        body.setCcdMotionThreshold(0.5f * smallest);
        body.setCcdSweptSphereRadius(0.4f * smallest);
      }
    }
    // Must precede addRigidBody, which otherwise gives the body the world's gravity; the flag also
    // shields it from later changes of that gravity.
    if (!rb.useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(&body);
    if (!rb.useGravity) body.setGravity(btVector3(0, 0, 0));
    // Starting from the current pose keeps the next FollowTransforms from taking the new body for
    // one the game has moved.
    rec->written = {t.position(), t.rotation()};
    rb.body_ = rec.get();
    // Impulses given while it waited.
    if (!kinematic && (rb.pendingImpulse_ != Vec3{} || rb.pendingAngularImpulse_ != Vec3{})) {
      body.activate(true);
      body.applyCentralImpulse(Bt(rb.pendingImpulse_));
      body.applyTorqueImpulse(Bt(rb.pendingAngularImpulse_));
    }
    // Cleared for kinematic bodies too, so that a later rebuild cannot apply old impulses.
    rb.pendingImpulse_ = rb.pendingAngularImpulse_ = {};
    bodies.push_back(std::move(rec));
  }

  void BuildShape(Shape3D& s) {
    if (s.fixed_ || !Live(&s) || !s.enabled) return;
    if (Rigidbody* rb = BodyOn(s.gameObject())) {
      // The body carries it: made again with it, unless it already is.
      if (auto* rec = static_cast<BodyRec*>(rb->body_)) {
        if (std::find(rec->shapes.begin(), rec->shapes.end(), s.id()) != rec->shapes.end()) return;
        // The compound is not extended in place; the body is dropped and queued. If two shapes
        // arrive together, the first drops it and both queue it, and the second entry stops at
        // BuildBody's guard.
        DropBody(*rb);
      }
      pendingBodies.push_back(rb);
      return;
    }
    auto rec = std::make_unique<FixedRec>();
    rec->ref = &s;
    rec->shape = MakeShape(s, false);
    // A shape without usable geometry leaves the queue here and is not tried again until something
    // queues it.
    if (!rec->shape) return;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec->shape.get());
    info.m_startWorldTransform = PoseOf(s.transform(), s.center);
    info.m_friction = s.material.friction;
    info.m_restitution = s.material.restitution;
    rec->body = std::make_unique<btRigidBody>(info);
    world.addRigidBody(rec->body.get());
    rec->at = {s.transform().position(), s.transform().rotation()};
    s.fixed_ = rec.get();
    fixed.push_back(std::move(rec));
  }

  void BuildPending() {
    // The queues are emptied into locals first, because BuildShape appends to pendingBodies during
    // the loops. Bodies go before shapes: a new body with two boxes takes both in, and their own
    // entries then return early. One extra pass is enough, as BuildBody queues nothing.
    auto bodiesNow = std::move(pendingBodies);
    pendingBodies.clear();
    auto shapesNow = std::move(pendingShapes);
    pendingShapes.clear();
    for (auto& r : bodiesNow)
      if (Rigidbody* rb = r.get()) BuildBody(*rb);
    for (auto& r : shapesNow)
      if (Shape3D* s = r.get()) BuildShape(*s);
    // A shape may have asked for its body to be made again.
    for (auto& r : std::exchange(pendingBodies, {}))
      if (Rigidbody* rb = r.get()) BuildBody(*rb);
  }

  void DropBody(Rigidbody& rb) {
    auto* rec = static_cast<BodyRec*>(rb.body_);
    if (!rec) return;
    rb.body_ = nullptr;
    // The body leaves the world before erase_if frees it. Its velocity goes with it, so a rebuilt
    // body starts at rest.
    world.removeRigidBody(rec->body.get());
    std::erase_if(bodies, [&](const std::unique_ptr<BodyRec>& b) { return b.get() == rec; });
  }

  void DropShape(Shape3D& s) {
    auto* rec = static_cast<FixedRec*>(s.fixed_);
    if (!rec) return;
    s.fixed_ = nullptr;
    world.removeRigidBody(rec->body.get());
    std::erase_if(fixed, [&](const std::unique_ptr<FixedRec>& f) { return f.get() == rec; });
  }

  // --- stepping -------------------------------------------------------------------
  static void CapSpin(btRigidBody& body, float cap) {
    // A cap that is zero, negative or NaN means no limit. Otherwise the vector is scaled and its
    // axis kept: a spin of 20 with a cap of 5 is multiplied by 0.25.
    if (!(cap > 0)) return;
    const btVector3 w = body.getAngularVelocity();
    const float len = w.length();
    if (len > cap) body.setAngularVelocity(w * (cap / len));
  }

  void FollowTransforms() {
    for (auto& rec : bodies) {
      Rigidbody* rb = rec->ref.get();
      if (!rb) continue;
      const Transform& t = rb->transform();
      btRigidBody& body = *rec->body;
      if (rb->isKinematic) {
        // Bullet derives the velocity from the change of pose, so a moving kinematic body pushes
        // what it touches.
        rec->motion->setWorldTransform(PoseOf(t));
        continue;
      }
      // Moved by the game since the last step: it jumps there.
      if (t.position() != rec->written.position || !(t.rotation() == rec->written.rotation)) {
        body.setWorldTransform(PoseOf(t));
        body.setInterpolationWorldTransform(body.getWorldTransform());
        body.activate(true);
        rec->written = {t.position(), t.rotation()};
      }
      CapSpin(body, rb->maxAngularVelocity);
    }
    for (auto& rec : fixed) {
      Shape3D* s = rec->ref.get();
      if (!s) continue;
      const Transform& t = s->transform();
      if (t.position() == rec->at.position && t.rotation() == rec->at.rotation) continue;
      // The pose is set directly and gives the body no velocity, so a moved fixed shape jumps
      // instead of sweeping along.
      rec->body->setWorldTransform(PoseOf(t, s->center));
      world.updateSingleAabb(rec->body.get());
      rec->at = {t.position(), t.rotation()};
    }
  }

  void WriteBack() {
    for (auto& rec : bodies) {
      Rigidbody* rb = rec->ref.get();
      if (!rb || rb->isKinematic) continue;
      btRigidBody& body = *rec->body;
      CapSpin(body, rb->maxAngularVelocity);
      const btTransform& x = body.getWorldTransform();
      Transform& t = rb->transform();
      t.SetPosition(V3(x.getOrigin()));
      t.SetRotation(Q(x.getRotation()));
      // Read back from the transform rather than copied from Bullet, so that rounding in the
      // setters is not mistaken for a move by the game.
      rec->written = {t.position(), t.rotation()};
    }
  }
};

// --- components ------------------------------------------------------------------------

namespace {
// Turns a component's untyped record pointer into its Bullet body. Null while unbuilt, which the
// getters answer with zero.
btRigidBody* BodyOf(void* rec) { return rec ? static_cast<Physics3DImpl::BodyRec*>(rec)->body.get() : nullptr; }
}  // namespace

Vec3 Rigidbody::velocity() const {
  const btRigidBody* b = BodyOf(body_);
  return b ? V3(b->getLinearVelocity()) : Vec3{};
}
Vec3 Rigidbody::angularVelocity() const {
  const btRigidBody* b = BodyOf(body_);
  return b ? V3(b->getAngularVelocity()) : Vec3{};
}
// Has an effect on a built body only; unlike an impulse, a velocity given earlier is not kept.
// Waking comes first because Bullet does not move a sleeping body.
void Rigidbody::SetVelocity(Vec3 v) {
  if (btRigidBody* b = BodyOf(body_)) {
    b->activate(true);
    b->setLinearVelocity(Bt(v));
  }
}
void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (btRigidBody* b = BodyOf(body_)) {
    b->activate(true);
    b->setAngularVelocity(Bt(w));
  }
}
void Rigidbody::AddImpulse(Vec3 impulse) {
  if (isKinematic) return;
  if (btRigidBody* b = BodyOf(body_)) {
    b->activate(true);
    b->applyCentralImpulse(Bt(impulse));
  } else {
    // Summed until BuildBody applies the total: (0, 1, 0) and then (0, 2, 0) arrive as one impulse
    // of (0, 3, 0).
    pendingImpulse_ += impulse;
  }
}
void Rigidbody::AddAngularImpulse(Vec3 impulse) {
  if (isKinematic) return;
  if (btRigidBody* b = BodyOf(body_)) {
    b->activate(true);
    b->applyTorqueImpulse(Bt(impulse));
  } else {
    pendingAngularImpulse_ += impulse;
  }
}
bool Rigidbody::sleeping() const {
  const btRigidBody* b = BodyOf(body_);
  return b && b->getActivationState() == ISLAND_SLEEPING;
}

// Tests the Bullet shapes at the body's pose in the world, so a transform changed since the last
// step is not seen yet. `hit` is left untouched on a miss.
bool Rigidbody::RaycastOwnShapes(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  btRigidBody* b = BodyOf(body_);
  if (!b || !(maxDistance > 0) || !std::isfinite(maxDistance)) return false;
  const Vec3 dir = ray.direction.Normalized();
  if (dir == Vec3{}) return false;
  const btVector3 from = Bt(ray.origin), to = Bt(ray.origin + dir * maxDistance);
  btTransform rayFrom, rayTo;
  rayFrom.setIdentity();
  rayFrom.setOrigin(from);
  rayTo.setIdentity();
  rayTo.setOrigin(to);
  btCollisionWorld::ClosestRayResultCallback result(from, to);
  btCollisionWorld::rayTestSingle(rayFrom, rayTo, b, b->getCollisionShape(), b->getWorldTransform(), result);
  if (!result.hasHit()) return false;
  hit = {};
  hit.collider = gameObject().GetComponent<Shape3D>();
  hit.gameObject = &gameObject();
  // The ray segment is exactly maxDistance long, so a fraction of 0.25 with maxDistance 8 means a
  // distance of 2.
  hit.distance = result.m_closestHitFraction * maxDistance;
  hit.point = ray.origin + dir * hit.distance;
  return true;
}

// Off drops the body at once and on queues it, so until the next step it reads zero velocity and
// collects impulses.
void Rigidbody::Rebuild() {
  if (Physics3DWorld* w = WorldOf(*this)) {
    w->ComponentActiveChanged(*this, false);
    w->ComponentActiveChanged(*this, true);
  }
}

void Shape3D::Rebuild() {
  if (Physics3DWorld* w = WorldOf(*this)) {
    w->ComponentActiveChanged(*this, false);
    w->ComponentActiveChanged(*this, true);
  }
}

bool BoxShape3D::Raycast(const Ray& ray, float maxDistance, float& distance) const {
  return RaycastLocalBox(transform(), center, size, ray, maxDistance, distance);
}

bool PlaneShape3D::Raycast(const Ray& ray, float maxDistance, float& distance) const {
  const Vec3 normal = transform().up();
  const Vec3 at = transform().TransformPoint(center);
  const float facing = Dot(ray.direction, normal);
  // A ray parallel to the plane would divide by nearly zero. The sign of `facing` is not tested,
  // so both sides can be hit.
  if (std::fabs(facing) < 1e-9f) return false;
  // From (0, 5, 0) straight down onto a plane at height 0, this is -5 / -1 = 5. The result counts
  // in lengths of ray.direction. The next test rejects planes behind the origin, and NaN.
  const float d = Dot(at - ray.origin, normal) / facing;
  if (!(d >= 0) || d > maxDistance) return false;
  distance = d;
  return true;
}

// --- the world ------------------------------------------------------------------------

Physics3DWorld::Physics3DWorld(Vec3 gravity, float step)
    : FixedStepService(step), impl_(std::make_unique<Physics3DImpl>(gravity)) {}

Physics3DWorld::~Physics3DWorld() {
  // Components outliving the world must not point into it.
  for (auto& b : impl_->bodies)
    if (Rigidbody* rb = b->ref.get()) rb->body_ = nullptr;
  for (auto& f : impl_->fixed)
    if (Shape3D* s = f->ref.get()) s->fixed_ = nullptr;
}

Vec3 Physics3DWorld::gravity() const { return V3(impl_->world.getGravity()); }

void Physics3DWorld::SetGravity(Vec3 g) {
  // One non-finite component rejects the whole vector, and the previous gravity stays.
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return;
  impl_->world.setGravity(Bt(g));
  // Sleeping bodies wake to fall the new way.
  for (auto& b : impl_->bodies) b->body->activate(true);
}

// Counts Rigidbody records; the zero-mass bodies of fixed shapes are not included.
size_t Physics3DWorld::bodyCount() const { return impl_->bodies.size(); }

// The order matters: building first lets new components take part in this step, following comes
// before simulating so that moves by the game count, and writing back comes last.
void Physics3DWorld::FixedStep(Engine& /*engine*/, float step) {
  Physics3DImpl& w = *impl_;
  w.BuildPending();
  w.FollowTransforms();
  // One step of exactly `step`: no sub-steps of Bullet's own, no interpolation.
  w.world.stepSimulation(step, 0, step);
  ++steps_;
  w.WriteBack();
}

// Building waits for the next step, so fields assigned right after the component is added are
// still read in time.
void Physics3DWorld::ComponentAttached(Component& c) {
  if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    // Shapes already fixed on its object now ride on it.
    for (Shape3D* s : rb->gameObject().GetComponents<Shape3D>()) impl_->DropShape(*s);
    impl_->pendingBodies.push_back(rb);
  } else if (auto* s = dynamic_cast<Shape3D*>(&c)) {
    impl_->pendingShapes.push_back(s);
  }
}

void Physics3DWorld::ComponentDetached(Component& c) {
  if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    impl_->DropBody(*rb);
    // Its shapes stay behind, fixed where they are.
    for (Shape3D* s : rb->gameObject().GetComponents<Shape3D>()) impl_->pendingShapes.push_back(s);
  } else if (auto* s = dynamic_cast<Shape3D*>(&c)) {
    impl_->DropShape(*s);
    // A built body still has the leaving shape in its compound and must be made again. An unbuilt
    // one gathers its shapes when it is built.
    if (Rigidbody* body = Physics3DImpl::BodyOn(s->gameObject()); body && body->body_) {
      impl_->DropBody(*body);
      impl_->pendingBodies.push_back(body);
    }
  }
}

void Physics3DWorld::ComponentActiveChanged(Component& c, bool active) {
  if (!active) {
    if (auto* rb = dynamic_cast<Rigidbody*>(&c)) impl_->DropBody(*rb);
    else if (auto* s = dynamic_cast<Shape3D*>(&c)) impl_->DropShape(*s);
    return;
  }
  // Queued without checks, because BuildBody and BuildShape test the state again when the step
  // comes.
  if (auto* rb = dynamic_cast<Rigidbody*>(&c)) impl_->pendingBodies.push_back(rb);
  else if (auto* s = dynamic_cast<Shape3D*>(&c)) impl_->pendingShapes.push_back(s);
}

}  // namespace eng
