/*
 * Runs a Box2D world for components that stand for bodies, shapes and joints. Components that
 * arrive or become active are queued, and the next fixed step builds them; those that leave are
 * dropped at once. A step builds the queue, carries transforms into Box2D, applies springs,
 * advances the world, writes dynamic bodies back and last delivers the contacts noted meanwhile.
 * The maps from Box2D objects to components and the pointers kept in the components must change
 * together. Box2D works in radians, the components in degrees.
 */
#include "platform/physics2d/physics2d.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/engine.hpp"

namespace eng {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }
Vec2 V2(b2Vec2 v) { return {v.x, v.y}; }

float ZAngleDegrees(const Transform& t) { return t.eulerAngles().z; }

// The shortest turn from a to b, in (-180, 180].
float AngleStep(float fromDeg, float toDeg) {
  // fmod leaves a value between -360 and 360, so one correction is enough: from 350 to 10 gives
  // -340, then 20; from 10 to 350 gives 340, then -20.
  float d = std::fmod(toDeg - fromDeg, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

bool Live(const Component* c) { return c && c->alive() && c->gameObject().activeInHierarchy(); }

Physics2DWorld* WorldOf(const Component& c) { return c.engine().services().Find<Physics2DWorld>(); }

}  // namespace

// A contact noted while Box2D steps and told to behaviours afterwards. The shapes are held by Ref,
// so one destroyed in between is noticed at delivery.
struct ContactEvent {
  Ref<Shape2D> a, b;
  bool begin;
  bool sensor;
  Vec2 relativeVelocity;
};

// Owns the Box2D world and the links between its objects and the components. It is its own
// listener: contacts go to events, and shapes or joints lost with a body go back to the queues.
struct Physics2DImpl : b2ContactListener, b2DestructionListener {
  explicit Physics2DImpl(Vec2 gravity) : world(B2(gravity)) {
    world.SetContactListener(this);
    world.SetDestructionListener(this);
    // The default definition is a static body at the origin. It carries shapes that have no
    // Rigidbody2D above them and anchors joints that have no connected body.
    b2BodyDef def;
    ground = world.CreateBody(&def);
  }

  b2World world;
  b2Body* ground = nullptr;
  std::unordered_map<b2Body*, Ref<Rigidbody2D>> bodies;
  std::unordered_map<b2Fixture*, Ref<Shape2D>> fixtures;
  std::unordered_map<b2Joint*, Ref<RevoluteJoint2D>> joints;
  struct Pose {
    Vec2 position;
    float angle;
  };
  std::unordered_map<b2Body*, Pose> written;  // dynamic bodies: what the last step put in the transform
  std::vector<Ref<Rigidbody2D>> pendingBodies;
  std::vector<Ref<Shape2D>> pendingShapes;
  std::vector<Ref<RevoluteJoint2D>> pendingJoints;
  std::vector<ContactEvent> events;

  // --- listeners ------------------------------------------------------------------
  void Record(b2Contact* contact, bool begin) {
    auto a = fixtures.find(contact->GetFixtureA());
    auto b = fixtures.find(contact->GetFixtureB());
    // DropFixture() takes a fixture out of the map before destroying it, so the contact ends which
    // that destruction raises stop here.
    if (a == fixtures.end() || b == fixtures.end()) return;
    const bool sensor = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    const b2Vec2 rel = contact->GetFixtureB()->GetBody()->GetLinearVelocity() -
                       contact->GetFixtureA()->GetBody()->GetLinearVelocity();
    // Only noted, since Box2D locks the world during a step and game code could not add or destroy
    // bodies from here.
    events.push_back({a->second, b->second, begin, sensor, V2(rel)});
  }
  void BeginContact(b2Contact* contact) override { Record(contact, true); }
  void EndContact(b2Contact* contact) override { Record(contact, false); }

  // A body going takes its shapes and joints with it; those still wanted
  // are built again on the next body up (or fixed in place).
  void SayGoodbye(b2Fixture* f) override {
    // Box2D calls this for fixtures destroyed along with their body, not for a direct
    // DestroyFixture(). The component's pointer must be cleared before it is queued, or
    // BuildShape() would take it as already built.
    auto it = fixtures.find(f);
    if (it == fixtures.end()) return;
    if (Shape2D* s = it->second.get()) {
      s->fixture_ = nullptr;
      pendingShapes.push_back(s);
    }
    fixtures.erase(it);
  }
  void SayGoodbye(b2Joint* j) override {
    auto it = joints.find(j);
    if (it == joints.end()) return;
    if (RevoluteJoint2D* r = it->second.get()) {
      r->joint_ = nullptr;
      pendingJoints.push_back(r);
    }
    joints.erase(it);
  }

  // --- building ----------------------------------------------------------------
  static b2BodyType TypeOf(BodyType2D t) {
    switch (t) {
      case BodyType2D::Static: return b2_staticBody;
      case BodyType2D::Kinematic: return b2_kinematicBody;
      case BodyType2D::Dynamic: return b2_dynamicBody;
    }
    return b2_staticBody;
  }

  void BuildBody(Rigidbody2D& rb) {
    // A body already built or not live is passed over, so being queued twice does no harm.
    if (rb.body_ || !Live(&rb)) return;
    const Transform& t = rb.transform();
    b2BodyDef def;
    def.type = TypeOf(rb.bodyType);
    const Vec3 p = t.position();
    def.position = {p.x, p.y};
    def.angle = ZAngleDegrees(t) * kDegToRad;
    def.gravityScale = rb.gravityScale;
    def.linearDamping = rb.linearDamping;
    def.angularDamping = rb.angularDamping;
    def.fixedRotation = rb.fixedRotation;
    def.bullet = rb.bullet;
    b2Body* body = world.CreateBody(&def);
    rb.body_ = body;
    bodies[body] = &rb;
    // Starts equal to the transform, so FollowTransforms() does not take the first step for a move
    // by the game.
    written[body] = {{p.x, p.y}, ZAngleDegrees(t)};
    // Shapes already on a body further up move to this one.
    for (Shape2D* s : rb.gameObject().GetComponentsInChildren<Shape2D>(true)) {
      if (!s->fixture_) continue;
      b2Fixture* f = static_cast<b2Fixture*>(s->fixture_);
      if (f->GetBody() == body) continue;
      // DropFixture() does not queue the shape again, so that is done by hand.
      DropFixture(*s);
      pendingShapes.push_back(s);
    }
  }

  // The body that carries shapes on `go`: the nearest body on it or above.
  Rigidbody2D* OwnerOf(GameObject& go) {
    // An inactive body still counts as the owner, so its shapes do not slip to a body further up.
    for (Transform* t = &go.transform(); t; t = t->parent())
      if (auto* rb = t->gameObject().GetComponent<Rigidbody2D>(); rb && rb->alive()) return rb;
    return nullptr;
  }

  void DropFixture(Shape2D& s) {
    if (!s.fixture_) return;
    b2Fixture* f = static_cast<b2Fixture*>(s.fixture_);
    // The map entry and the pointer go first, because DestroyFixture() may call back into
    // Record().
    fixtures.erase(f);
    s.fixture_ = nullptr;
    f->GetBody()->DestroyFixture(f);
  }

  void BuildShape(Shape2D& s) {
    if (s.fixture_ || !Live(&s)) return;
    b2Body* body = ground;
    if (Rigidbody2D* rb = OwnerOf(s.gameObject())) {
      if (!rb->body_) BuildBody(*rb);
      if (!rb->body_) return;  // its body is inactive: built when it comes back
      body = static_cast<b2Body*>(rb->body_);
    }
    // Box2D keeps shapes in the body's own frame, so world points go through the inverse
    // transform: with the body at (3, 0) turned by 90 degrees, world (3, 1) becomes (1, 0). Scale,
    // offset and size are fixed into the fixture here; a later change to them needs Rebuild().
    const b2Transform& xf = body->GetTransform();
    b2FixtureDef def;
    def.density = s.density;
    def.friction = s.friction;
    def.restitution = s.restitution;
    def.isSensor = s.isSensor;
    b2CircleShape circle;
    b2PolygonShape polygon;
    if (auto* c = dynamic_cast<CircleShape2D*>(&s)) {
      const Vec3 centre = c->transform().TransformPoint({c->offset.x, c->offset.y, 0});
      const Vec3 scale = c->transform().lossyScale();
      circle.m_p = b2MulT(xf, b2Vec2(centre.x, centre.y));
      // The larger axis scale decides, as Box2D has no ellipses: radius 0.5 at scale (2, -3) gives
      // 1.5. The lower limit keeps a zero scale from making a zero radius.
      circle.m_radius = std::max(c->radius * std::max(std::fabs(scale.x), std::fabs(scale.y)), b2_linearSlop);
      def.shape = &circle;
    } else {
      std::vector<b2Vec2> pts;
      for (Vec2 w : s.WorldOutline()) pts.push_back(b2MulT(xf, B2(w)));
      // An outline with too few or too many points gets no fixture, and the shape is not queued
      // again.
      if (pts.size() < 3 || pts.size() > b2_maxPolygonVertices) return;
      polygon.Set(pts.data(), static_cast<int32>(pts.size()));
      def.shape = &polygon;
    }
    // CreateFixture() copies the shape, so circle and polygon may be locals, but they must live
    // until this call.
    b2Fixture* f = body->CreateFixture(&def);
    s.fixture_ = f;
    fixtures[f] = &s;
  }

  void BuildJoint(RevoluteJoint2D& j) {
    if (j.joint_ || !Live(&j)) return;
    Rigidbody2D* own = j.gameObject().GetComponent<Rigidbody2D>();
    // The joint's own body must be on the same object and already built, which is why
    // BuildPending() leaves joints until last.
    if (!own || !own->body_) return;
    b2Body* other = ground;
    if (Rigidbody2D* c = j.connectedBody.get()) {
      if (!c->body_) BuildBody(*c);
      if (!c->body_) return;
      other = static_cast<b2Body*>(c->body_);
    }
    const Vec3 at = j.transform().TransformPoint({j.anchor.x, j.anchor.y, 0});
    b2RevoluteJointDef def;
    // Initialize() takes the bodies' present poses as the reference, so the joint angle is 0 now
    // and the limits count from here. The joint's own body is B and the other is A; ApplySprings()
    // relies on that.
    def.Initialize(other, static_cast<b2Body*>(own->body_), {at.x, at.y});
    def.enableMotor = j.enableMotor;
    def.motorSpeed = j.motorSpeed * kDegToRad;
    def.maxMotorTorque = j.maxMotorTorque;
    def.enableLimit = j.enableLimit;
    def.lowerAngle = j.lowerAngle * kDegToRad;
    def.upperAngle = j.upperAngle * kDegToRad;
    b2Joint* joint = world.CreateJoint(&def);
    j.joint_ = joint;
    joints[joint] = &j;
  }

  // Bodies come first because shapes and joints attach to them. Shapes that BuildBody() queues in
  // the first pass are built in the second.
  void BuildPending() {
    auto take = [](auto& list) {
      // The list is emptied before its items are built, since building can queue more. A shape
      // queued during the shape pass lands in the fresh list and waits for the next step.
      auto out = std::move(list);
      list.clear();
      return out;
    };
    for (auto& r : take(pendingBodies))
      if (Rigidbody2D* rb = r.get()) BuildBody(*rb);
    for (auto& r : take(pendingShapes))
      if (Shape2D* s = r.get()) BuildShape(*s);
    for (auto& r : take(pendingJoints))
      if (RevoluteJoint2D* j = r.get()) BuildJoint(*j);
  }

  void DropBody(Rigidbody2D& rb) {
    if (!rb.body_) return;
    b2Body* body = static_cast<b2Body*>(rb.body_);
    // This body's own links are cut before DestroyBody(), which calls SayGoodbye() for what hangs
    // on it. Shapes queued that way but not live at the next step are skipped by BuildShape().
    rb.body_ = nullptr;
    bodies.erase(body);
    written.erase(body);
    world.DestroyBody(body);  // its shapes and joints say goodbye and wait to be built again
  }

  void DropJoint(RevoluteJoint2D& j) {
    if (!j.joint_) return;
    b2Joint* joint = static_cast<b2Joint*>(j.joint_);
    joints.erase(joint);
    j.joint_ = nullptr;
    world.DestroyJoint(joint);
  }

  // --- stepping -------------------------------------------------------------------
  void FollowTransforms(float step) {
    for (auto& [body, ref] : bodies) {
      Rigidbody2D* rb = ref.get();
      if (!rb) continue;
      const Transform& t = rb->transform();
      const Vec3 p3 = t.position();
      const Vec2 p{p3.x, p3.y};
      const float angle = ZAngleDegrees(t);
      const b2Vec2 at = body->GetPosition();
      const float bodyAngle = body->GetAngle() * kRadToDeg;
      switch (body->GetType()) {
        case b2_staticBody:
          if (p.x != at.x || p.y != at.y || AngleStep(bodyAngle, angle) != 0) {
            // The turn is added to the body's own angle, which is not wrapped to a single circle
            // as Euler angles may be.
            body->SetTransform(B2(p), body->GetAngle() + AngleStep(bodyAngle, angle) * kDegToRad);
            body->SetAwake(true);
          }
          break;
        case b2_kinematicBody:
          // A kinematic body gets the speed that brings it to its transform within this step, so
          // it pushes what it meets instead of jumping: 0.1 units in a step of 0.02 s is 5 units
          // per second.
          body->SetLinearVelocity({(p.x - at.x) / step, (p.y - at.y) / step});
          body->SetAngularVelocity(AngleStep(bodyAngle, angle) * kDegToRad / step);
          break;
        case b2_dynamicBody: {
          // Moved by the game since the last step: it jumps there.
          const Pose& w = written[body];
          // Compared with what WriteBack() last read from the transform, not with the body, so
          // rounding in the conversion is not mistaken for a move.
          if (p.x != w.position.x || p.y != w.position.y || AngleStep(w.angle, angle) != 0) {
            body->SetTransform(B2(p), angle * kDegToRad);
            body->SetAwake(true);
          }
          break;
        }
      }
    }
  }

  void ApplySprings() {
    for (auto& [joint, ref] : joints) {
      RevoluteJoint2D* j = ref.get();
      if (!j || !j->enableSpring) continue;
      auto* rj = static_cast<b2RevoluteJoint*>(joint);
      // A damped spring pulling towards joint angle 0, with stiffness and damping per degree.
      // Stiffness 2, damping 0.5, 10 degrees and 4 degrees per second give -20 - 2 = -22 on body B
      // and +22 on body A.
      const float torque =
          -j->springStiffness * rj->GetJointAngle() * kRadToDeg - j->springDamping * rj->GetJointSpeed() * kRadToDeg;
      rj->GetBodyB()->ApplyTorque(torque, true);
      rj->GetBodyA()->ApplyTorque(-torque, true);
    }
  }

  void WriteBack() {
    for (auto& [body, ref] : bodies) {
      Rigidbody2D* rb = ref.get();
      // Static and kinematic bodies follow their transforms, so only dynamic ones are written
      // back.
      if (!rb || body->GetType() != b2_dynamicBody || !body->IsEnabled()) continue;
      Transform& t = rb->transform();
      const b2Vec2 p = body->GetPosition();
      const Vec3 old = t.position();
      // The physics is flat: z and the x and y angles keep what the game gave them.
      t.SetPosition({p.x, p.y, old.z});
      const Vec3 e = t.eulerAngles();
      const float angle = body->GetAngle() * kRadToDeg;
      t.SetEulerAngles({e.x, e.y, angle});
      // The angle is read back from the transform, because conversion may wrap or round it and the
      // next comparison reads it the same way.
      written[body] = {{p.x, p.y}, ZAngleDegrees(t)};
    }
  }

  void Deliver() {
    // Taken out first: a callback may destroy a body and so raise new contact ends, which then
    // wait in events for the next step.
    auto out = std::move(events);
    events.clear();
    for (const ContactEvent& e : out) {
      if (!e.a || !e.b) continue;
      auto tell = [&](const Ref<Shape2D>& self, const Ref<Shape2D>& other, Vec2 rel) {
        Shape2D* s = self.get();
        if (!s) return;
        for (Behaviour* beh : s->gameObject().GetComponents<Behaviour>()) {
          // Looked up again for each behaviour, because the callback before it may have destroyed
          // either shape.
          Shape2D* o = other.get();
          if (!o || !self) return;
          if (!beh->isActiveAndEnabled()) continue;
          if (e.sensor) {
            e.begin ? beh->OnTriggerEnter2D(*o) : beh->OnTriggerExit2D(*o);
          } else {
            const Collision2D c{o, &o->gameObject(), rel};
            e.begin ? beh->OnCollisionEnter2D(c) : beh->OnCollisionExit2D(c);
          }
        }
      };
      tell(e.a, e.b, e.relativeVelocity);
      // Each side is told the other's velocity relative to its own, hence the change of sign.
      tell(e.b, e.a, {-e.relativeVelocity.x, -e.relativeVelocity.y});
    }
  }
};

// --- components -----------------------------------------------------------------------

static b2Body* BodyOf(const Rigidbody2D& rb, const void* body) {
  (void)rb;
  // Takes the pointer as const so that const getters can share it with the setters.
  return static_cast<b2Body*>(const_cast<void*>(body));
}

// Without a built body the getters give zero and the setters do nothing, so a velocity set before
// the first fixed step has built the body is lost.
Vec2 Rigidbody2D::velocity() const { return body_ ? V2(BodyOf(*this, body_)->GetLinearVelocity()) : Vec2{}; }
float Rigidbody2D::angularVelocity() const {
  return body_ ? BodyOf(*this, body_)->GetAngularVelocity() * kRadToDeg : 0;
}
float Rigidbody2D::rotation() const { return body_ ? BodyOf(*this, body_)->GetAngle() * kRadToDeg : 0; }
void Rigidbody2D::SetVelocity(Vec2 v) {
  if (body_) BodyOf(*this, body_)->SetLinearVelocity(B2(v));
}
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (body_) BodyOf(*this, body_)->SetAngularVelocity(degreesPerSecond * kDegToRad);
}
void Rigidbody2D::AddTorque(float torque) {
  if (body_) BodyOf(*this, body_)->ApplyTorque(torque, true);
}
void Rigidbody2D::AddForce(Vec2 force) {
  if (body_) BodyOf(*this, body_)->ApplyForceToCenter(B2(force), true);
}
float Rigidbody2D::mass() const { return body_ ? BodyOf(*this, body_)->GetMass() : 0; }
// Drops the body at once and queues it for the next fixed step. The new body starts at rest from
// the transform's pose; velocities are not carried over.
void Rigidbody2D::Rebuild() {
  if (Physics2DWorld* w = WorldOf(*this)) {
    w->ComponentActiveChanged(*this, false);
    w->ComponentActiveChanged(*this, true);
  }
}

// Replaces only the fixture, so the body it sits on keeps its motion.
void Shape2D::Rebuild() {
  if (Physics2DWorld* w = WorldOf(*this)) {
    w->ComponentActiveChanged(*this, false);
    w->ComponentActiveChanged(*this, true);
  }
}

// The new joint measures its angle from the bodies' poses at the next build, so zero and the
// limits shift with them.
void RevoluteJoint2D::Rebuild() {
  if (Physics2DWorld* w = WorldOf(*this)) {
    w->ComponentActiveChanged(*this, false);
    w->ComponentActiveChanged(*this, true);
  }
}

float RevoluteJoint2D::jointAngle() const {
  return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointAngle() * kRadToDeg : 0;
}

Bounds Shape2D::bounds() const {
  // Worked out from the transform, not the fixture, so it holds for a shape that has not been
  // built.
  const std::vector<Vec2> pts = WorldOutline();
  if (pts.empty()) return {};
  Vec2 lo = pts[0], hi = pts[0];
  for (Vec2 p : pts) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const float z = transform().position().z;
  Bounds b;
  b.center = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, z};
  b.extents = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, 0};
  return b;
}

// Corners of the upright box from bounds(), counter-clockwise from the lower left; for a turned
// shape they are not its own corners.
std::array<Vec2, 4> Shape2D::WorldCorners() const {
  const Bounds b = bounds();
  const float x0 = b.center.x - b.extents.x, x1 = b.center.x + b.extents.x;
  const float y0 = b.center.y - b.extents.y, y1 = b.center.y + b.extents.y;
  return {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}};
}

bool Shape2D::Raycast(const Ray& ray, float maxDistance, float& distance) const {
  const float z = transform().position().z;
  // A ray nearly parallel to the shape's plane is refused, which also avoids dividing by almost
  // zero.
  if (std::fabs(ray.direction.z) < 1e-6f) return false;
  // Counted in lengths of ray.direction: from z -10 with direction z 1 to a shape at z 0 gives 10.
  const float d = (z - ray.origin.z) / ray.direction.z;
  if (d < 0 || d > maxDistance) return false;
  const Vec3 hit = ray.GetPoint(d);
  // Inside the convex outline: on one side of every edge.
  const std::vector<Vec2> pts = WorldOutline();
  float sign = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    // The sign tells on which side of the edge the hit lies. Comparing it with the first non-zero
    // sign works for either winding, and a hit exactly on a border edge counts as inside.
    const float cross = (b.x - a.x) * (hit.y - a.y) - (b.y - a.y) * (hit.x - a.x);
    if (cross == 0) continue;
    if (sign == 0) sign = cross;
    else if ((cross > 0) != (sign > 0)) return false;
  }
  distance = d;
  return true;
}

std::vector<Vec2> CircleShape2D::WorldOutline() const {
  const Vec3 c = transform().TransformPoint({offset.x, offset.y, 0});
  const Vec3 s = transform().lossyScale();
  const float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
  std::vector<Vec2> pts;
  // Sixteen points, 22.5 degrees apart, serve bounds() and Raycast(); the fixture uses a true
  // circle. Points 0, 4, 8 and 12 lie on the axes, so the bounds reach the full radius.
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 8.0f;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

void PolygonShape2D::SetBox(Vec2 size, Vec2 center) {
  const float hx = size.x * 0.5f, hy = size.y * 0.5f;
  // Counter-clockwise from the lower left. A fixture already built keeps its old form until
  // Rebuild().
  points = {{center.x - hx, center.y - hy}, {center.x + hx, center.y - hy}, {center.x + hx, center.y + hy},
            {center.x - hx, center.y + hy}};
}

std::vector<Vec2> PolygonShape2D::WorldOutline() const {
  std::vector<Vec2> pts;
  for (Vec2 p : points) {
    const Vec3 w = transform().TransformPoint({p.x + offset.x, p.y + offset.y, 0});
    pts.push_back({w.x, w.y});
  }
  return pts;
}

// --- the world ------------------------------------------------------------------------

Physics2DWorld::Physics2DWorld(Vec2 gravity, float step)
    : FixedStepService(step), impl_(std::make_unique<Physics2DImpl>(gravity)) {}

Physics2DWorld::~Physics2DWorld() {
  // Components outliving the world must not point into it.
  for (auto& [b, r] : impl_->bodies)
    if (Rigidbody2D* rb = r.get()) rb->body_ = nullptr;
  for (auto& [f, r] : impl_->fixtures)
    if (Shape2D* s = r.get()) s->fixture_ = nullptr;
  for (auto& [j, r] : impl_->joints)
    if (RevoluteJoint2D* rj = r.get()) rj->joint_ = nullptr;
  // The maps are declared after the world and so are destroyed before it; without listeners,
  // nothing in its teardown can call into them.
  impl_->world.SetDestructionListener(nullptr);
  impl_->world.SetContactListener(nullptr);
}

size_t Physics2DWorld::bodyCount() const { return impl_->bodies.size(); }

void Physics2DWorld::FixedStep(Engine& /*engine*/, float step) {
  Physics2DImpl& w = *impl_;
  // The order matters: new bodies must exist before transforms and springs act on them, and
  // torques must be in before Step(). Contacts come last, so callbacks see the transforms of this
  // step and may drop bodies while the world is not stepping.
  w.BuildPending();
  w.FollowTransforms(step);
  w.ApplySprings();
  w.world.Step(step, velocityIterations, positionIterations);
  ++steps_;
  w.WriteBack();
  w.Deliver();
}

void Physics2DWorld::ComponentAttached(Component& c) {
  // Queued as a Ref, so a component destroyed before the next step is simply passed over.
  if (auto* rb = dynamic_cast<Rigidbody2D*>(&c)) impl_->pendingBodies.push_back(rb);
  else if (auto* s = dynamic_cast<Shape2D*>(&c)) impl_->pendingShapes.push_back(s);
  else if (auto* j = dynamic_cast<RevoluteJoint2D*>(&c)) impl_->pendingJoints.push_back(j);
}

void Physics2DWorld::ComponentDetached(Component& c) {
  // A component that is only queued has no Box2D object yet, so the drop does nothing; its queue
  // entry is skipped at the build if it is not live by then.
  if (auto* rb = dynamic_cast<Rigidbody2D*>(&c)) impl_->DropBody(*rb);
  else if (auto* s = dynamic_cast<Shape2D*>(&c)) impl_->DropFixture(*s);
  else if (auto* j = dynamic_cast<RevoluteJoint2D*>(&c)) impl_->DropJoint(*j);
}

void Physics2DWorld::ComponentActiveChanged(Component& c, bool active) {
  if (!active) {
    // Going inactive is handled like leaving: switching off and on gives a fresh Box2D object at
    // the next step.
    ComponentDetached(c);
    return;
  }
  ComponentAttached(c);
}

}  // namespace eng
