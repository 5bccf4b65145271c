// The 2D world through Box2D, headless: bodies following and moving their
// objects, contacts and sensors reaching the behaviours' hooks after each
// fixed step, joints, and the world keeping up as components come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/physics2d/physics2d.hpp"
#include "platform/physics2d/physics2d_fields.hpp"

namespace eng {
namespace {

// Writes down every 2D hook it hears, as "enter:Other", "exit:Other",
// "trigger-enter:Other", "trigger-exit:Other".
class Listener final : public Behaviour {
 public:
  std::vector<std::string> heard;
  std::function<void(const Collision2D&)> onEnter;
  void OnCollisionEnter2D(const Collision2D& c) override {
    heard.push_back("enter:" + c.gameObject->name);
    if (onEnter) onEnter(c);
  }
  void OnCollisionExit2D(const Collision2D& c) override { heard.push_back("exit:" + c.gameObject->name); }
  void OnTriggerEnter2D(Collider2D& other) override { heard.push_back("trigger-enter:" + other.gameObject().name); }
  void OnTriggerExit2D(Collider2D& other) override { heard.push_back("trigger-exit:" + other.gameObject().name); }
  int Count(const std::string& what) const { return static_cast<int>(std::count(heard.begin(), heard.end(), what)); }
};

class Physics2D : public ::testing::Test {
 protected:
  void SetUp() override { world = &engine.services().Add<Physics2DWorld>(); }

  GameObject& Object(const std::string& name, Vec3 at) {
    GameObject& go = engine.CreateGameObject(name);
    go.transform().SetPosition(at);
    return go;
  }
  Rigidbody2D& Body(GameObject& go, BodyType2D type) {
    auto& rb = go.AddComponent<Rigidbody2D>();
    rb.bodyType = type;
    return rb;
  }
  CircleShape2D& Circle(GameObject& go, float r, bool sensor = false) {
    auto& c = go.AddComponent<CircleShape2D>();
    c.radius = r;
    c.isSensor = sensor;
    return c;
  }
  PolygonShape2D& Box(GameObject& go, Vec2 size, bool sensor = false) {
    auto& p = go.AddComponent<PolygonShape2D>();
    p.SetBox(size);
    p.isSensor = sensor;
    return p;
  }

  Engine engine;
  HeadlessRunner run{engine};
  Physics2DWorld* world = nullptr;
};

TEST_F(Physics2D, ABallFallsOntoTheFloorRestsThereAndBothSidesHearTheContactOnce) {
  GameObject& floor = Object("Floor", {0, 0, 0});
  Box(floor, {10, 1});  // a shape without a body is fixed in place
  auto& floorEars = floor.AddComponent<Listener>();
  GameObject& ball = Object("Ball", {0, 3, 5});
  Body(ball, BodyType2D::Dynamic);
  Circle(ball, 0.25f);
  auto& ballEars = ball.AddComponent<Listener>();

  run.RunSeconds(3);
  const Vec3 p = ball.transform().position();
  EXPECT_NEAR(p.y, 0.5f + 0.25f, 0.02f);  // on top of the floor
  EXPECT_NEAR(p.x, 0, 1e-4f);
  EXPECT_EQ(p.z, 5);  // depth is the object's own
  EXPECT_EQ(ballEars.heard, std::vector<std::string>{"enter:Floor"});
  EXPECT_EQ(floorEars.heard, std::vector<std::string>{"enter:Ball"});

  // Lifted by the game, it jumps there and falls again: the contact ends and begins anew.
  ball.transform().SetPosition({0, 3, 5});
  run.RunSeconds(3);
  EXPECT_EQ(ballEars.heard, (std::vector<std::string>{"enter:Floor", "exit:Floor", "enter:Floor"}));
  EXPECT_NEAR(ball.transform().position().y, 0.75f, 0.02f);
}

TEST_F(Physics2D, ABodyCrossingASensorOnAKinematicBodyEntersAndLeavesOnce) {
  engine.services().Add<Physics2DWorld>(Vec2{0, 0});
  // The area rides on a kinematic body the game moves; the mover coasts through it.
  GameObject& carrier = Object("Carrier", {0, 0, 0});
  Body(carrier, BodyType2D::Kinematic);
  GameObject& area = engine.CreateGameObject("Area", &carrier.transform());
  Box(area, {1, 1}, true);
  auto& areaEars = area.AddComponent<Listener>();
  GameObject& mover = Object("Mover", {-3, 0, 0});
  auto& rb = Body(mover, BodyType2D::Dynamic);
  Circle(mover, 0.1f);
  auto& moverEars = mover.AddComponent<Listener>();
  run.RunFrames(1);
  rb.SetVelocity({3, 0});
  for (int i = 0; i < 120; ++i) {
    carrier.transform().Translate({0, 0.001f, 0});
    run.RunFrames(1);
  }
  EXPECT_NEAR(mover.transform().position().x, 3, 0.1f);  // sensors do not stop it
  EXPECT_EQ(areaEars.heard, (std::vector<std::string>{"trigger-enter:Mover", "trigger-exit:Mover"}));
  EXPECT_EQ(moverEars.heard, (std::vector<std::string>{"trigger-enter:Area", "trigger-exit:Area"}));
}

TEST_F(Physics2D, TheWorldStepsAtSixtyASecondWhateverTheFrames) {
  struct Case {
    double frame;
    int frames;
    long steps;
  };
  const Case cases[] = {{1.0 / 60, 60, 60}, {1.0 / 20, 20, 60}, {1.0 / 240, 240, 60}, {0.1, 10, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    const long before = world->steps();
    run.SetStep(c.frame);
    run.RunFrames(static_cast<uint64_t>(c.frames));
    EXPECT_NEAR(static_cast<double>(world->steps() - before), static_cast<double>(c.steps), 1);
  }
}

TEST_F(Physics2D, ASpringHingeSwingsBackToRestAndAMotorTurnsAtItsSpeed) {
  engine.services().Add<Physics2DWorld>(Vec2{0, 0});
  GameObject& arm = Object("Arm", {0, 0, 0});
  auto& rb = Body(arm, BodyType2D::Dynamic);
  Box(arm, {0.2f, 1});
  auto& hinge = arm.AddComponent<RevoluteJoint2D>();
  hinge.anchor = {0, 0.5f};
  hinge.enableSpring = true;
  hinge.springStiffness = 0.002f;
  hinge.springDamping = 0.002f;
  run.RunFrames(1);
  rb.SetAngularVelocity(400);  // knocked aside
  float widest = 0;
  for (int i = 0; i < 60; ++i) {
    run.RunFrames(1);
    widest = std::max(widest, std::fabs(hinge.jointAngle()));
  }
  EXPECT_GT(widest, 10);
  run.RunSeconds(6);
  EXPECT_NEAR(hinge.jointAngle(), 0, 1);
  EXPECT_NEAR(rb.angularVelocity(), 0, 5);

  GameObject& wheel = Object("Motor", {5, 0, 0});
  auto& wb = Body(wheel, BodyType2D::Dynamic);
  Circle(wheel, 0.5f);
  auto& axle = wheel.AddComponent<RevoluteJoint2D>();
  axle.enableMotor = true;
  axle.motorSpeed = 90;
  axle.maxMotorTorque = 100;
  run.RunSeconds(1);
  EXPECT_NEAR(wb.angularVelocity(), 90, 1);
  EXPECT_NEAR(wheel.transform().position().x, 5, 1e-3f);  // pinned where it was
}

// The wheel's mechanics: a kinematic wheel turned by its transform carries
// pins on child objects; a flapper hinged on a spring above the rim hits each
// pin once per turn.
TEST_F(Physics2D, PinsOnATurnedWheelKnockASpringFlapperOncePerPin) {
  engine.services().Add<Physics2DWorld>(Vec2{0, 0});
  world = engine.services().Find<Physics2DWorld>();
  GameObject& wheel = Object("Wheel", {0, 0, 0});
  Body(wheel, BodyType2D::Kinematic);
  constexpr int kPins = 16;
  for (int i = 0; i < kPins; ++i) {
    GameObject& pin = engine.CreateGameObject("Pin" + std::to_string(i), &wheel.transform());
    const float a = (static_cast<float>(i) + 0.5f) * 2 * 3.14159265f / kPins;  // none under the flapper at rest
    pin.transform().SetLocalPosition({2 * std::cos(a), 2 * std::sin(a), 0});
    Circle(pin, 0.06f);
  }
  GameObject& flapper = Object("Flapper", {0, 2.15f, 0});  // reaching down among the pins
  auto& fb = Body(flapper, BodyType2D::Dynamic);
  fb.angularDamping = 2;
  Box(flapper, {0.06f, 0.5f}).density = 0.5f;
  auto& hinge = flapper.AddComponent<RevoluteJoint2D>();
  hinge.anchor = {0, 0.2f};
  hinge.enableSpring = true;
  hinge.springStiffness = 0.02f;
  hinge.springDamping = 0.002f;
  auto& ears = flapper.AddComponent<Listener>();

  // One full turn in 4 s, in small steps of the transform.
  const int frames = 240;
  for (int f = 1; f <= frames; ++f) {
    wheel.transform().SetEulerAngles({0, 0, -360.0f * static_cast<float>(f) / frames});
    run.RunFrames(1);
  }
  run.RunSeconds(3);
  int pinsHit = 0;
  for (int i = 0; i < kPins; ++i) pinsHit += ears.Count("enter:Pin" + std::to_string(i)) >= 1;
  EXPECT_EQ(pinsHit, kPins);
  int enters = 0, exits = 0;
  for (const std::string& h : ears.heard) (h.rfind("enter:", 0) == 0 ? enters : exits) += 1;
  EXPECT_EQ(enters, exits);  // every contact ended
  // Still on its hinge, hanging down among the pins.
  const Vec3 hingeAt = flapper.transform().TransformPoint({0, 0.2f, 0});
  EXPECT_NEAR(hingeAt.x, 0, 0.01f);
  EXPECT_NEAR(hingeAt.y, 2.35f, 0.01f);
  EXPECT_LT(std::fabs(hinge.jointAngle()), 20);
}

TEST_F(Physics2D, ComponentsThatGoLeaveTheWorldAndAHookMayDestroyWhatItHits) {
  GameObject& floor = Object("Floor", {0, 0, 0});
  Box(floor, {10, 1});
  auto& floorEars = floor.AddComponent<Listener>();
  floorEars.onEnter = [&](const Collision2D& c) { engine.Destroy(c.gameObject); };
  std::vector<Ref<GameObject>> balls;
  for (int i = 0; i < 3; ++i) {
    GameObject& ball = Object("Ball" + std::to_string(i), {static_cast<float>(i) - 1, 2.0f + static_cast<float>(i), 0});
    Body(ball, BodyType2D::Dynamic);
    Circle(ball, 0.2f);
    balls.emplace_back(&ball);
  }
  run.RunFrames(1);
  EXPECT_EQ(world->bodyCount(), 3u);
  run.RunSeconds(3);
  for (auto& b : balls) EXPECT_FALSE(b) << "a ball that hit the floor was destroyed";
  EXPECT_EQ(world->bodyCount(), 0u);
  // A destroyed shape sends no exit.
  EXPECT_EQ(floorEars.Count("exit:Ball0") + floorEars.Count("exit:Ball1") + floorEars.Count("exit:Ball2"), 0);
  EXPECT_EQ(floorEars.heard.size(), 3u);

  // A hidden object's shape leaves; shown again it is back.
  GameObject& ball = Object("Late", {0, 2, 0});
  Body(ball, BodyType2D::Dynamic);
  Circle(ball, 0.2f);
  run.RunFrames(1);
  ball.SetActive(false);
  run.RunFrames(1);
  EXPECT_EQ(world->bodyCount(), 0u);
  ball.SetActive(true);
  run.RunFrames(1);
  EXPECT_EQ(world->bodyCount(), 1u);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// The bodies as a scene file writes them, and a polygon Box2D cannot take.
TEST(Physics2DFields, AScenesBodiesShapesAndJointsReadFromItsFile) {
  RegisterPhysics2DTypes();
  const nlohmann::json good = nlohmann::json::parse(R"({"objects": [
    {"name": "Wheel", "components": [{"component": "Rigidbody2D", "bodyType": "Kinematic"}],
     "children": [{"name": "Pin", "transform": {"position": [0, 2, 0]},
                   "components": [{"component": "CircleShape2D", "radius": 0.05}]}]},
    {"name": "Pointer", "components": [
      {"component": "Rigidbody2D", "gravityScale": 0},
      {"component": "PolygonShape2D", "points": [[-0.1, 0], [0.1, 0], [0, -0.5]], "isSensor": true},
      {"component": "RevoluteJoint2D", "connectedBody": "Wheel", "enableSpring": true, "springStiffness": 0.02}]}]})");
  Engine engine;
  {
    Engine::ConstructionScope scope(engine);
    BuildScene(engine, *ParseScene(good, "bodies.json"));
  }
  GameObject* pointer = engine.Find("Pointer");
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(engine.Find("Wheel")->GetComponent<Rigidbody2D>()->bodyType, BodyType2D::Kinematic);
  EXPECT_EQ(pointer->GetComponent<PolygonShape2D>()->points.size(), 3u);
  EXPECT_TRUE(pointer->GetComponent<PolygonShape2D>()->isSensor);
  EXPECT_EQ(pointer->GetComponent<RevoluteJoint2D>()->connectedBody.get(),
            engine.Find("Wheel")->GetComponent<Rigidbody2D>());

  nlohmann::json bad = good;
  bad["objects"][1]["components"][1]["points"] = nlohmann::json::parse("[[0,0],[1,0]]");
  try {
    ParseScene(bad, "bodies.json");
    ADD_FAILURE() << "a two-point polygon was taken";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(),
                 "bodies.json: objects/Pointer/PolygonShape2D.points: a polygon has 3 to 8 points, not 2");
  }
}

}  // namespace
}  // namespace eng
