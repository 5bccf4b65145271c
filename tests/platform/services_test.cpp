// Engine services: found by type, called in their frame phases, told of
// components coming and going, and stepped at a fixed rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/services.hpp"
#include "platform/engine/settings.hpp"

using namespace eng;

namespace {

// A body that belongs to a world while its object is active.
struct Body final : Component {
  std::vector<std::string>* events = nullptr;
  void OnDetached() override {
    if (events) events->push_back("body detached");
  }
  void OnActiveChanged(bool active) override {
    if (events) events->push_back(active ? "body active" : "body inactive");
  }
};

// A stand-in physics world: a fixed 1/60 s step, and the bodies in it.
struct World final : FixedStepService {
  std::vector<Ref<Component>> bodies;
  std::vector<uint64_t> stepFrames;
  std::vector<std::string> events;
  void FixedStep(Engine& e, float step) override {
    stepFrames.push_back(e.time().frameCount);
    EXPECT_FLOAT_EQ(step, 1.0f / 60.0f);
  }
  void ComponentAttached(Component& c) override {
    if (dynamic_cast<Body*>(&c) && c.gameObject().activeInHierarchy()) Join(c);
    events.push_back("attached");
  }
  void ComponentDetached(Component& c) override {
    Leave(c);
    events.push_back("detached");
  }
  void ComponentActiveChanged(Component& c, bool active) override {
    if (!dynamic_cast<Body*>(&c)) return;
    active ? Join(c) : Leave(c);
  }
  void Join(Component& c) { bodies.emplace_back(&c); }
  void Leave(Component& c) {
    bodies.erase(std::remove(bodies.begin(), bodies.end(), Ref<Component>(&c)), bodies.end());
  }
};

// A stand-in network pump: work finished off the frame is handed over just
// before routines resume.
struct Pump final : EngineService {
  bool finished = false;  // set "by the network"
  bool handedOver = false;
  std::vector<std::string>* order = nullptr;
  void BeforeRoutines(Engine&) override {
    if (finished) handedOver = true;
    order->push_back("pump");
  }
  void Physics(Engine&, float) override { order->push_back("physics"); }
  void EndOfFrame(Engine&) override { order->push_back("end"); }
};

struct Waiter final : Behaviour {
  Pump* pump = nullptr;
  uint64_t sawReplyOn = 0;
  std::vector<std::string>* order = nullptr;
  void Update() override { order->push_back("update"); }
  Routine AwaitReply() {
    co_await Until([this] { return pump->handedOver; });
    sawReplyOn = time().frameCount;
  }
};

struct Plain {
  int value = 7;
};

TEST(EngineServices, FoundByTypeReplacedAndRemoved) {
  Engine e;
  const size_t base = e.services().size();
  EXPECT_EQ(e.services().Find<World>(), nullptr);
  EXPECT_THROW(e.services().Get<World>(), std::logic_error);
  World& w = e.services().Add<World>();
  EXPECT_EQ(e.services().Find<World>(), &w);
  // Any type can be a service; only EngineServices get hooks.
  e.services().Add<Plain>().value = 9;
  EXPECT_EQ(e.services().Get<Plain>().value, 9);
  Plain& again = e.services().Add<Plain>();
  EXPECT_EQ(again.value, 7) << "a second Add replaces the first";
  EXPECT_EQ(e.services().size(), base + 2);
  EXPECT_TRUE(e.services().Remove<Plain>());
  EXPECT_FALSE(e.services().Remove<Plain>());
  EXPECT_EQ(e.services().Find<Plain>(), nullptr);
  EXPECT_THROW(e.services().Put<Plain>(nullptr), std::invalid_argument);
  // The stored settings are a service like any other.
  EXPECT_EQ(&e.settings(), e.services().Find<Settings>());
  auto store = std::make_unique<MemorySettings>();
  store->SetInt("Coins", 12);
  e.SetSettings(std::move(store));
  EXPECT_EQ(e.settings().GetInt("Coins"), 12);
  EXPECT_EQ(&e.settings(), e.services().Find<Settings>());
}

TEST(EngineServices, HooksRunInTheirFramePhases) {
  Engine e;
  HeadlessRunner run(e);
  std::vector<std::string> order;
  Pump& pump = e.services().Add<Pump>();
  pump.order = &order;
  auto& w = e.CreateGameObject("client").AddComponent<Waiter>();
  w.pump = &pump;
  w.order = &order;
  w.StartCoroutine(w.AwaitReply());
  run.RunFrames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"update", "pump", "physics", "end", "update", "pump", "physics", "end"}));
  pump.finished = true;
  run.RunFrames(1);
  EXPECT_EQ(w.sawReplyOn, 3u) << "work handed over before the routines pass is seen in the same frame";
}

TEST(EngineServices, FixedStepsFollowGameTimeWhateverTheFrameLength) {
  struct Case {
    double frame;
    int frames;
    size_t steps;
  };
  // 1/60 s steps: one a frame at 60 Hz, 6 every 5 frames at 50 Hz, two a
  // frame at 30 Hz, none to some frames at 120 Hz; a stalled 0.1 s frame runs six.
  for (const Case& c : {Case{1.0 / 60, 60, 60}, Case{1.0 / 50, 50, 60}, Case{1.0 / 30, 30, 60},
                        Case{1.0 / 120, 120, 60}, Case{0.1, 10, 60}}) {
    SCOPED_TRACE(c.frame);
    Engine e;
    HeadlessRunner run(e, c.frame);
    World& w = e.services().Add<World>();
    run.RunFrames(static_cast<uint64_t>(c.frames));
    EXPECT_EQ(w.stepFrames.size(), c.steps);
  }
}

TEST(EngineServices, ComponentsJoinAndLeaveTheirWorldWithTheirObject) {
  Engine e;
  HeadlessRunner run(e);
  World& w = e.services().Add<World>();
  auto& crate = e.CreateGameObject("crate");
  auto& body = crate.AddComponent<Body>();
  body.events = &w.events;
  ASSERT_EQ(w.bodies.size(), 1u);
  // Hidden with its parent, shown again.
  auto& shelf = e.CreateGameObject("shelf");
  crate.transform().SetParent(&shelf.transform());
  shelf.SetActive(false);
  EXPECT_TRUE(w.bodies.empty());
  shelf.SetActive(true);
  EXPECT_EQ(w.bodies.size(), 1u);
  // Made on a hidden object: not in the world until shown.
  auto& ghost = e.CreateGameObject("ghost");
  ghost.SetActive(false);
  ghost.AddComponent<Body>();
  EXPECT_EQ(w.bodies.size(), 1u);
  ghost.SetActive(true);
  EXPECT_EQ(w.bodies.size(), 2u);
  // Destroyed with its object at the end of the frame, and with the scene.
  e.Destroy(&crate);
  run.RunFrames(1);
  EXPECT_EQ(w.bodies.size(), 1u);
  e.RegisterScene("Next", [](Engine&) {});
  e.LoadSceneNow("Next");
  EXPECT_TRUE(w.bodies.empty());
  EXPECT_EQ(w.events, (std::vector<std::string>{"attached", "body inactive", "body active", "attached",
                                                "body detached", "detached", "detached"}));
}

}  // namespace
