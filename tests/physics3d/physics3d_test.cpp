// The 3D world through Bullet, headless: bodies falling and coming to rest
// on fixed shapes, the scene's gravity, impulses given before and after the
// body is built, the spin cap, surfaces, the ray against a body's own shapes,
// bodies leaving with their objects, and the same run twice giving the same
// motion.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics3d/physics3d.hpp"

namespace eng {
namespace {

class Physics3D : public ::testing::Test {
 protected:
  void SetUp() override { world = &engine.services().Add<Physics3DWorld>(); }

  GameObject& Floor(float y = 0, PhysicsMaterial3D m = {}) {
    GameObject& go = engine.CreateGameObject("Floor");
    go.transform().SetPosition({0, y, 0});
    go.AddComponent<PlaneShape3D>().material = m;
    return go;
  }
  GameObject& Wall(Vec3 at, Vec3 size) {
    GameObject& go = engine.CreateGameObject("Wall");
    go.transform().SetPosition(at);
    go.AddComponent<BoxShape3D>().size = size;
    return go;
  }
  // A unit box scaled to `scale` with a body of mass 1.
  Rigidbody& Box(Vec3 at, float scale = 1, PhysicsMaterial3D m = {}) {
    GameObject& go = engine.CreateGameObject("Box");
    go.transform().SetPosition(at);
    go.transform().SetLocalScale({scale, scale, scale});
    auto& rb = go.AddComponent<Rigidbody>();
    go.AddComponent<BoxShape3D>().material = m;
    return rb;
  }

  Engine engine;
  HeadlessRunner run{engine};
  Physics3DWorld* world = nullptr;
};

TEST_F(Physics3D, ABoxFallsAtTheWorldsGravityAndComesToRestOnTheFloor) {
  struct Case {
    float gravity;
  };
  for (const Case c : {Case{-9.81f}, Case{-60.0f}}) {
    SCOPED_TRACE(c.gravity);
    Engine e;
    auto& w = e.services().Add<Physics3DWorld>();
    w.SetGravity({0, c.gravity, 0});
    EXPECT_EQ(w.gravity(), (Vec3{0, c.gravity, 0}));
    e.CreateGameObject("Floor").AddComponent<PlaneShape3D>();
    GameObject& box = e.CreateGameObject("Box");
    box.transform().SetPosition({0, 20, 0});
    auto& rb = box.AddComponent<Rigidbody>();
    box.AddComponent<BoxShape3D>().size = {2, 2, 2};
    HeadlessRunner r(e);
    r.RunSeconds(0.5);
    // Free fall for half a second (Bullet integrates velocity first, so a
    // touch more than the textbook distance).
    EXPECT_NEAR(rb.velocity().y, c.gravity * 0.5f, std::fabs(c.gravity) * 0.04f);
    r.RunSeconds(6);
    EXPECT_NEAR(box.transform().position().y, 1.0f, 0.06f);  // half its size above the floor
    EXPECT_LT(rb.velocity().Length(), 0.05f);
  }
}

TEST_F(Physics3D, ImpulsesChangeMomentumAtOnceAndWaitForABodyNotYetBuilt) {
  world->SetGravity({0, 0, 0});
  Rigidbody& built = Box({0, 0, 0});
  built.mass = 2;
  run.RunFrames(1);
  ASSERT_TRUE(built.built());
  built.AddImpulse({4, 0, 0});
  EXPECT_NEAR(built.velocity().x, 2.0f, 1e-5f);  // impulse / mass, before any step

  // Given in the frame the body was made: it moves from its first step on.
  Rigidbody& fresh = Box({10, 0, 0});
  EXPECT_FALSE(fresh.built());
  fresh.AddImpulse({0, 3, 0});
  fresh.AddAngularImpulse({0, 0, 0.05f});
  run.RunFrames(1);
  ASSERT_TRUE(fresh.built());
  EXPECT_NEAR(fresh.velocity().y, 3.0f, 1e-4f);
  EXPECT_GT(fresh.angularVelocity().z, 0.1f);
  EXPECT_GT(fresh.transform().position().y, 0.04f);

  // Hidden, the body leaves the world; shown again it waits for the impulse too.
  fresh.gameObject().SetActive(false);
  EXPECT_FALSE(fresh.built());
  fresh.AddImpulse({0, 0, -5});
  fresh.gameObject().SetActive(true);
  run.RunFrames(1);
  ASSERT_TRUE(fresh.built());
  EXPECT_NEAR(fresh.velocity().z, -5.0f, 1e-4f);
}

TEST_F(Physics3D, SpinIsCappedAtTheBodysMaximum) {
  world->SetGravity({0, 0, 0});
  Rigidbody& capped = Box({0, 0, 0}, 3);
  Rigidbody& free = Box({20, 0, 0}, 3);
  free.maxAngularVelocity = 1000;
  for (Rigidbody* rb : {&capped, &free}) {
    rb->angularDrag = 0;
    rb->AddAngularImpulse({-200, -150, -100});
  }
  run.RunFrames(2);
  EXPECT_NEAR(capped.angularVelocity().Length(), 7.0f, 1e-3f);
  EXPECT_GT(free.angularVelocity().Length(), 100.0f);
}

TEST_F(Physics3D, BounceAndFrictionComeFromBothSurfaces) {
  // Dropped from the same height: the bouncy pair rises again, the dead one stays.
  Floor(0, {0.6f, 1.0f});
  Rigidbody& bouncy = Box({0, 5, 0}, 1, {0.6f, 0.9f});
  Rigidbody& dead = Box({10, 5, 0}, 1, {0.6f, 0.0f});
  // Landing flat, the solver spins a box a little; uncapped, that spin does not eat the bounce.
  bouncy.maxAngularVelocity = dead.maxAngularVelocity = 1000;
  float bouncyTop = 0, deadTop = 0;
  bool bouncyLanded = false, deadLanded = false;
  for (int i = 0; i < 120; ++i) {
    run.RunFrames(1);
    bouncyLanded = bouncyLanded || bouncy.velocity().y > 0;
    deadLanded = deadLanded || dead.transform().position().y < 0.6f;
    if (bouncyLanded) bouncyTop = std::max(bouncyTop, bouncy.transform().position().y);
    if (deadLanded) deadTop = std::max(deadTop, dead.transform().position().y);
  }
  EXPECT_GT(bouncyTop, 2.5f);
  EXPECT_LT(deadTop, 0.7f);

  // Slid along the floor: with friction it stops, on ice it keeps going.
  Engine e;
  e.services().Add<Physics3DWorld>();
  HeadlessRunner r(e);
  GameObject& floor = e.CreateGameObject("Floor");
  floor.AddComponent<PlaneShape3D>().material = {1.0f, 0};
  std::vector<Rigidbody*> sliders;
  for (float friction : {0.8f, 0.0f}) {
    GameObject& go = e.CreateGameObject("Slider");
    go.transform().SetPosition({0, 0.5f, friction > 0 ? 0.0f : 10.0f});
    sliders.push_back(&go.AddComponent<Rigidbody>());
    go.AddComponent<BoxShape3D>().material = {friction, 0};
  }
  r.RunSeconds(0.5);
  for (Rigidbody* rb : sliders) rb->SetVelocity({5, 0, 0});
  r.RunSeconds(2);
  EXPECT_LT(sliders[0]->velocity().Length(), 0.05f);
  EXPECT_NEAR(sliders[1]->velocity().x, 5.0f, 0.1f);
}

TEST_F(Physics3D, AWallStopsAFastBoxThatWouldPassItInOneStep) {
  world->SetGravity({0, 0, 0});
  Wall({10, 0, 0}, {1, 20, 20});
  Rigidbody& box = Box({0, 0, 0}, 3);
  box.AddImpulse({200, 0, 0});  // 3.3 units a step against a wall 1 unit thick
  run.RunSeconds(1);
  EXPECT_LT(box.transform().position().x, 9.0f);
}

TEST_F(Physics3D, TheRayMeetsOnlyTheBodysOwnShapes) {
  world->SetGravity({0, 0, 0});
  Rigidbody& die = Box({0, 0, 0}, 3);
  Rigidbody& other = Box({0, 6, 0}, 3);  // right above it, in the ray's way
  die.transform().SetEulerAngles({0, 0, 30});
  run.RunFrames(1);
  const float s = die.transform().lossyScale().Length();
  const Ray down{die.transform().position() + Vec3{0, 2 * s, 0}, {0, -1, 0}};
  RaycastHit hit;
  ASSERT_TRUE(die.RaycastOwnShapes(down, 3 * s, hit));
  EXPECT_EQ(hit.gameObject, &die.gameObject());
  // The top of a 3-unit box turned 30 degrees, seen straight from above.
  const float expectedTop = 1.5f / std::cos(30 * kDeg2Rad);
  EXPECT_NEAR(hit.point.y, expectedTop, 0.06f);
  EXPECT_NEAR(hit.distance, 2 * s - expectedTop, 0.06f);
  // In the die's own coordinates the hit is on its +y face.
  EXPECT_NEAR(die.transform().InverseTransformPoint(hit.point).y, 0.5f, 0.02f);

  // Too short, pointing away, or no body: no hit.
  EXPECT_FALSE(die.RaycastOwnShapes(down, 2 * s - 2.0f, hit));
  EXPECT_FALSE(die.RaycastOwnShapes(Ray{down.origin, {0, 1, 0}}, 3 * s, hit));
  other.gameObject().SetActive(false);
  EXPECT_FALSE(other.RaycastOwnShapes(Ray{{0, 20, 0}, {0, -1, 0}}, 40, hit));
}

TEST_F(Physics3D, BodiesAndShapesLeaveWithTheirObjectsAndAMovedBodyJumps) {
  Floor();
  Rigidbody& a = Box({0, 0.5f, 0});
  Rigidbody& b = Box({5, 0.5f, 0});
  run.RunFrames(1);
  EXPECT_EQ(world->bodyCount(), 2u);
  engine.Destroy(&b.gameObject());
  run.RunFrames(1);
  EXPECT_EQ(world->bodyCount(), 1u);

  // The game moves a resting body: it is there from the next step on, and falls.
  a.transform().SetPosition({0, 10, 0});
  run.RunFrames(1);
  EXPECT_GT(a.transform().position().y, 9.9f);
  EXPECT_LT(a.velocity().y, 0.0f);

  // The floor goes: the box falls through where it was.
  engine.Destroy(engine.Find("Floor"));
  run.RunSeconds(2);
  EXPECT_LT(a.transform().position().y, -1.0f);
}

TEST_F(Physics3D, TheSameThrowTwiceEndsTheSame) {
  auto throwOnce = [](std::vector<Vec3>& out) {
    Engine e;
    e.services().Add<Physics3DWorld>().SetGravity({0, -60, 0});
    e.CreateGameObject("Floor").AddComponent<PlaneShape3D>();
    for (int i = 0; i < 3; ++i) {
      GameObject& go = e.CreateGameObject("Die");
      go.transform().SetPosition({static_cast<float>(i) * 0.7f, 10.0f + static_cast<float>(i) * 3, 0});
      go.transform().SetLocalScale({3, 3, 3});
      go.transform().SetEulerAngles({17.0f * static_cast<float>(i + 1), 40, 5});
      auto& rb = go.AddComponent<Rigidbody>();
      go.AddComponent<BoxShape3D>().material = {0.6f, 0.3f};
      rb.AddImpulse({10, -40, 20});
      rb.AddAngularImpulse({-50, -30, -20});
    }
    HeadlessRunner r(e);
    r.RunSeconds(3);
    for (GameObject* go : e.AllObjects())
      if (go->name == "Die") {
        out.push_back(go->transform().position());
        const Quat q = go->transform().rotation();
        out.push_back({q.x, q.y, q.z});
      }
  };
  std::vector<Vec3> first, second;
  throwOnce(first);
  throwOnce(second);
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace eng
