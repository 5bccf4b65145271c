/*
 * Turns the pose of a resting die into a number. A ray hit above the centre, taken into the die's
 * own coordinates, is compared with the direction HitVector gives for each side. Update repeats
 * this reading while the die is still, whereas SettleOrNudge reads once and kicks a die that shows
 * no side.
 */
#include "dice/die.hpp"

#include <array>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/physics.hpp"
#include "platform/physics3d/physics3d.hpp"

namespace slots {

namespace {

// No die has more sides than this; a type whose table never ends stops here.
constexpr int32_t kMostSides = 120;

}  // namespace

eng::Rigidbody* Die::body() const { return gameObject().GetComponent<eng::Rigidbody>(); }

void Die::Update() {
  if (!rolling() && localHit()) GetValue();
}

bool Die::rolling() const {
  const eng::Rigidbody* rb = body();
  if (!rb) return false;
  // A body not yet built has no speeds to read, so an active die counts as moving and an inactive
  // one as at rest.
  if (!rb->built()) return gameObject().activeInHierarchy();
  const eng::Vec3 v = rb->velocity(), w = rb->angularVelocity();
  return eng::Dot(v, v) >= 0.1f || eng::Dot(w, w) >= 0.1f;
}

bool Die::localHit() {
  const eng::Rigidbody* rb = body();
  if (!rb) return false;
  const eng::Transform& t = transform();
  // The length of the scale vector is the box diagonal: at scale 1 it is 1.73, so the ray starts
  // 3.46 above the centre and ends 1.73 below it. Only the die's own shapes are tested, so other
  // dice can't block it.
  const float s = t.lossyScale().Length();
  const eng::Ray down{t.position() + eng::Vec3{0, 2 * s, 0}, {0, -1, 0}};
  eng::RaycastHit hit;
  if (!rb->RaycastOwnShapes(down, 3 * s, hit)) return false;
  localHitNormalized = t.InverseTransformPoint(hit.point).Normalized();
  return true;
}

// Sides must be numbered from 1 without gaps, as the first zero direction ends the search. With
// margin 0.45, a hit at (0.1, 0.1, 0.99) on a d6 is 0.21 from side 1 and reads 1; an edge at (0,
// 0.71, 0.71) is 0.71 off on one axis for its nearest sides and reads 0. On a tie the lower side
// stays.
void Die::GetValue() {
  value = 0;
  float best = 1.0f;
  for (int32_t side = 1; side <= kMostSides; ++side) {
    const eng::Vec3 dir = HitVector(side);
    if (dir == eng::Vec3{}) break;
    const eng::Vec3 d{std::fabs(localHitNormalized.x - dir.x), std::fabs(localHitNormalized.y - dir.y),
                      std::fabs(localHitNormalized.z - dir.z)};
    if (d.x < validMargin && d.y < validMargin && d.z < validMargin) {
      const float distance = d.x + d.y + d.z;
      if (distance < best) {
        value = side;
        best = distance;
      }
    }
  }
}

eng::Vec3 Die::HitVector(int32_t /*side*/) const { return {}; }

// A die that keeps reading 0 answers false three times, then true with value 0. After false the
// caller must wait for rest and ask again.
bool Die::SettleOrNudge() {
  if (localHit()) GetValue();
  if (value != 0 || nudges >= kMaxNudges) return true;
  ++nudges;
  Nudge();
  return false;
}

void Die::Nudge() {
  eng::Rigidbody* rb = body();
  if (!rb) return;
  // A hop of about a fifth of its size and a twist about a level axis: off
  // the edge it leant on, onto a face.
  eng::Random& r = random();
  const float m = rb->mass;
  const auto* world = engine().services().Find<eng::Physics3DWorld>();
  const float g = world ? world->gravity().Length() : 9.81f;
  // The speed that rises to height h is sqrt(2gh); times mass it is an impulse. At scale 1 and
  // gravity 9.81, h is 0.35 and the speed about 2.6.
  const float hop = std::sqrt(2 * 0.2f * transform().lossyScale().Length() * g) * m;
  rb->AddImpulse({r.Range(-0.3f, 0.3f) * hop, hop, r.Range(-0.3f, 0.3f) * hop});
  rb->AddAngularImpulse({r.Range(-1.0f, 1.0f) * 3 * m, r.Range(-1.0f, 1.0f) * m, r.Range(-1.0f, 1.0f) * 3 * m});
}

// Side n is entry n - 1, so the order of the table is the numbering. Opposite sides add up to 7.
eng::Vec3 Die_d6::HitVector(int32_t side) const {
  static constexpr std::array<eng::Vec3, 6> kSides{{{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  if (side < 1 || side > static_cast<int32_t>(kSides.size())) return {};
  return kSides[static_cast<size_t>(side - 1)];
}

// Sides 1 and 7 differ only in x, by 0.8, so with margin 0.45 a hit between them can match both
// and the smaller sum decides.
eng::Vec3 Die_d10::HitVector(int32_t side) const {
  static constexpr std::array<eng::Vec3, 10> kSides{{{0.4f, -0.7f, 0.7f},
                                                      {0.4f, 0.7f, -0.7f},
                                                      {-0.7f, 0.2f, 0.7f},
                                                      {0, -0.7f, -0.7f},
                                                      {0, 0.7f, 0.7f},
                                                      {0.7f, -0.2f, -0.7f},
                                                      {-0.4f, -0.7f, 0.7f},
                                                      {-0.4f, 0.7f, -0.7f},
                                                      {0.7f, 0.2f, 0.7f},
                                                      {-0.7f, -0.2f, -0.7f}}};
  if (side < 1 || side > static_cast<int32_t>(kSides.size())) return {};
  return kSides[static_cast<size_t>(side - 1)];
}

}  // namespace slots
