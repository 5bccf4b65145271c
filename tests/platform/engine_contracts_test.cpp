// Engine contracts that game scenes lean on: waking inside construction
// scopes, scene loads that complete or change nothing, loads asked inside a
// frame, picking between 2D and 3D, rotated 2D triggers, wait timing at every
// step size, and routines that throw.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/physics.hpp"

using namespace eng;

namespace {

struct Counter final : Behaviour {
  int awakes = 0, enables = 0, starts = 0, updates = 0;
  void Awake() override { ++awakes; }
  void OnEnable() override { ++enables; }
  void Start() override { ++starts; }
  void Update() override { ++updates; }
};

struct Fixture : ::testing::Test {
  // Members are built in this order and torn down in reverse, so the engine must come first: the
  // runner and the log capture are both made from it.
  Engine e;
  HeadlessRunner run{e};
  LogCapture log{e.log()};
};

}  // namespace

// --- waking -------------------------------------------------------------------------

TEST_F(Fixture, AnObjectShownInsideAConstructionScopeWakesWhenTheScopeEnds) {
  // A kept panel, made hidden before any scene, shown by the scene's builder.
  auto& panel = e.CreateGameObject("Panel");
  // The load below would otherwise destroy the panel and leave the references panel and c
  // dangling.
  e.DontDestroyOnLoad(panel);
  panel.SetActive(false);
  auto& c = panel.AddComponent<Counter>();
  ASSERT_EQ(c.awakes, 0);
  // Starts true so that a builder that never runs fails the check below instead of passing it by
  // default.
  bool awakeDuringBuild = true;
  e.RegisterScene("Shows", [&](Engine& en) {
    en.CreateGameObject("Thing");
    panel.SetActive(true);
    awakeDuringBuild = c.awakes > 0;  // not before the builder is done
  });
  e.LoadSceneNow("Shows");
  EXPECT_FALSE(awakeDuringBuild);
  EXPECT_EQ(c.awakes, 1);
  EXPECT_EQ(c.enables, 1);
  // No frame has run since the wake, so the first of these two frames brings Start and both bring
  // an Update: 1 and 2.
  run.RunFrames(2);
  EXPECT_EQ(c.starts, 1);
  EXPECT_EQ(c.updates, 2);

  // Shown inside a scope and hidden again before it ends: stays asleep until shown.
  auto& late = e.CreateGameObject("Late");
  late.SetActive(false);
  auto& lc = late.AddComponent<Counter>();
  {
    // The scope ends at the closing brace, and waking goes by whether the object is active then,
    // not by its having been shown in between.
    Engine::ConstructionScope scope(e);
    late.SetActive(true);
    late.SetActive(false);
  }
  EXPECT_EQ(lc.awakes, 0);
  // With no scope open, showing the object wakes it within the call; no frame is needed.
  late.SetActive(true);
  EXPECT_EQ(lc.awakes, 1);
}

// --- scene loads ----------------------------------------------------------------------

namespace {

struct SceneFixture : Fixture {
  // "Old" holds one counted object; the failing scenes fail in the way named.
  Counter* oldCounter = nullptr;
  // Kept in the fixture rather than in the Sleeper, because the object that would have counted is
  // gone by the time a test looks.
  int halfBuiltAwakes = 0;

  struct Sleeper final : Behaviour {
    // Null until the builder fills it in after AddComponent returns. That works because Awake is
    // held back while a scene is being built; an Awake inside AddComponent would write through
    // null.
    int* awakes = nullptr;
    void Awake() override { ++*awakes; }
  };

  void SetUp() override {
    // Each build of "Old" points oldCounter at the new object. After another load the pointer is
    // stale until "Old" is built again, so tests that watch the earlier object hold a Ref.
    e.RegisterScene("Old", [this](Engine& en) { oldCounter = &en.CreateGameObject("OldThing").AddComponent<Counter>(); });
    // Throws while preparing, before there is a builder to run, so the running scene need not have
    // been touched yet.
    e.RegisterPreparedScene("BadContent", [](Engine&) -> SceneBuilder {
      throw std::runtime_error("layout.json: field 'reels' is missing");
    });
    e.RegisterPreparedScene("Empty", [](Engine&) -> SceneBuilder { return {}; });
    e.RegisterScene("BreaksHalfway", [this](Engine& en) {
      auto& go = en.CreateGameObject("HalfBuilt");
      // The throw comes after a parent and a child with a behaviour exist, so the engine has a
      // real hierarchy to clear away.
      en.CreateGameObject("HalfBuiltChild", &go.transform()).AddComponent<Sleeper>().awakes = &halfBuiltAwakes;
      throw std::runtime_error("no art for 'reel frame'");
    });
    e.LoadSceneNow("Old");
    ASSERT_EQ(e.activeScene(), "Old");
    // Drops what the set-up logged, so that the tests' substring checks see messages from their
    // own loads.
    log.Clear();
  }
};

// Asks for a scene from its Update, like a bonus trip does.
struct Leaver final : Behaviour {
  std::string target;
  bool now = false;
  void Update() override {
    if (target.empty()) return;
    now ? engine().LoadSceneNow(target) : engine().LoadScene(target);
    // A Leaver outlives a load that fails; without this it would ask again on its next Update and
    // spoil the later frame of the test.
    target.clear();
  }
};

}  // namespace

// Each failing scene is asked for twice: through LoadScene inside a frame, where the error is
// logged and the frame goes on, and through LoadSceneNow outside one, where it is thrown to the
// caller.
TEST_F(SceneFixture, APreparationThatFailsLeavesTheRunningSceneAsItWas) {
  struct Case {
    const char* scene;
    const char* logged;
  };
  for (const Case& c : {Case{"BadContent", "field 'reels' is missing"}, Case{"Empty", "nothing to build"}}) {
    SCOPED_TRACE(c.scene);
    Ref<Counter> before(oldCounter);
    // A failed load must not count, so the number is compared with this one rather than with a
    // fixed value.
    const int loads = e.sceneLoads();
    // From inside a frame: the frame ends normally.
    auto& leaver = e.CreateGameObject("Leaver").AddComponent<Leaver>();
    leaver.target = c.scene;
    EXPECT_NO_THROW(run.RunFrames(1));
    EXPECT_TRUE(before) << "the old scene was destroyed";
    EXPECT_EQ(e.activeScene(), "Old");
    EXPECT_EQ(e.sceneLoads(), loads);
    EXPECT_TRUE(log.ContainsSubstring(c.logged));
    EXPECT_TRUE(log.ContainsSubstring("'Old' stays"));
    // Outside a frame the caller hears of it too (start-up exits with it).
    EXPECT_ANY_THROW(e.LoadSceneNow(c.scene));
    EXPECT_TRUE(before);
    EXPECT_EQ(e.activeScene(), "Old");
    const int updates = before->updates;
    run.RunFrames(1);
    EXPECT_EQ(before->updates, updates + 1) << "the old scene stopped running";
    // The failed load left the Leaver alive, so it is removed by hand before the next case makes
    // its own.
    e.DestroyImmediate(&leaver.gameObject());
    // Both cases expect "'Old' stays"; a line left over from the first would satisfy the second.
    log.Clear();
  }
}

// Unlike a failed preparation, a throwing builder runs when the old scene has already been given
// up, so the active scene becomes the empty name and not "Old". The leaver reference must not be
// used after the frame.
TEST_F(SceneFixture, ABuilderThatThrowsLeavesNothingHalfBuiltAwake) {
  auto& leaver = e.CreateGameObject("Leaver").AddComponent<Leaver>();
  leaver.target = "BreaksHalfway";
  EXPECT_NO_THROW(run.RunFrames(1));
  EXPECT_EQ(halfBuiltAwakes, 0);
  // rfind with position 0 can match only at the start, so this is a "does not begin with" test
  // that covers both HalfBuilt and HalfBuiltChild.
  for (GameObject* go : e.AllObjects()) EXPECT_EQ(go->name.rfind("HalfBuilt", 0), std::string::npos) << go->name;
  EXPECT_EQ(e.activeScene(), "") << "names a scene that is not there";
  EXPECT_TRUE(log.ContainsSubstring("no art for 'reel frame'"));
  EXPECT_ANY_THROW(e.LoadSceneNow("BreaksHalfway"));
  EXPECT_EQ(halfBuiltAwakes, 0);
  // A good scene loads afterwards as usual.
  e.LoadSceneNow("Old");
  EXPECT_EQ(e.activeScene(), "Old");
  EXPECT_EQ(oldCounter->awakes, 1);
}

TEST_F(SceneFixture, LoadSceneNowInsideAFrameWaitsForTheFramesEnd) {
  // Several behaviours after the one that asks: the update pass must finish
  // over an unchanged list.
  auto& leaver = e.CreateGameObject("Leaver").AddComponent<Leaver>();
  std::vector<Ref<Counter>> after;
  for (int i = 0; i < 8; ++i) after.emplace_back(&e.CreateGameObject("After").AddComponent<Counter>());
  // The target is still empty, so this frame asks for nothing; it lets all the new behaviours
  // start before the load is requested.
  run.RunFrames(1);
  leaver.target = "Old";
  leaver.now = true;
  // The rebuild overwrites oldCounter, so the object from before the load needs its own handle.
  Ref<Counter> old(oldCounter);
  const int loads = e.sceneLoads();
  run.RunFrames(1);
  EXPECT_EQ(e.sceneLoads(), loads + 1);
  EXPECT_FALSE(old) << "the old scene stayed";
  EXPECT_TRUE(log.ContainsSubstring("LoadSceneNow was called inside"));
  for (auto& r : after) EXPECT_FALSE(r);
  EXPECT_EQ(oldCounter->awakes, 1);
}

// --- picking and triggers ---------------------------------------------------------------

TEST_F(Fixture, APressGoesToTheNearerOfA2DAndA3DCollider) {
  struct Clickable final : Behaviour {
    int downs = 0;
    void OnMouseDown() override { ++downs; }
  };
  auto& camGo = e.CreateGameObject("cam");
  camGo.transform().SetPosition({0, 0, -10});
  auto& cam = camGo.AddComponent<Camera>();
  auto& flat = e.CreateGameObject("flat");
  flat.AddComponent<BoxCollider2D>();
  auto& flatClicks = flat.AddComponent<Clickable>();
  auto& box = e.CreateGameObject("box");
  box.AddComponent<BoxCollider>();
  auto& boxClicks = box.AddComponent<Clickable>();
  struct Case {
    float flatZ, boxZ;
    bool flatTakesIt;
  };
  // The camera is at z -10 and looks towards +z; the box is 1 deep, so its front lies 0.5 before
  // its z. Distances flat against box: 8 and 12.5, 14 and 9.5, 4 and 8.5. The second case shows
  // that the 2D collider gets no priority.
  for (const Case& c : {Case{-2, 3, true}, Case{4, 0, false}, Case{-6, -1, true}}) {
    SCOPED_TRACE(testing::Message() << "flat at z " << c.flatZ << ", box at z " << c.boxZ);
    flat.transform().SetPosition({0, 0, c.flatZ});
    box.transform().SetPosition({0, 0, c.boxZ});
    flatClicks.downs = boxClicks.downs = 0;
    e.input().InjectTap(cam.WorldToScreenPoint({0, 0, 0}).xy());
    run.RunFrames(2);
    EXPECT_EQ(flatClicks.downs, c.flatTakesIt ? 1 : 0);
    EXPECT_EQ(boxClicks.downs, c.flatTakesIt ? 0 : 1);
  }
}

TEST_F(Fixture, TwoDTriggersMeetByTheirRotatedOutline) {
  struct Toucher final : Behaviour {
    int enters = 0, exits = 0;
    void OnTriggerEnter2D(Collider2D&) override { ++enters; }
    void OnTriggerExit2D(Collider2D&) override { ++exits; }
  };
  struct Case {
    const char* what;
    Vec3 otherAt;
    Vec2 otherSize;
    // Degrees about z. The third case needs the true outline: the diamond reaches 0.707 from its
    // centre, so its upright bounds start at x 1.893 and y -0.007 and overlap the bar. From the
    // bar's corner (2, 0.1) the centre is 0.6 away on both axes, and 0.6 + 0.6 = 1.2 exceeds
    // 0.707, so they do not touch.
    float otherAngle;
    // The bar ends at x 2 and y 0.1. The fourth case's square reaches in to x 1.95 and y 0.05, so
    // it touches. In the last, the turned corner is at 2.6 - 0.707 = 1.893 and touches, while the
    // same square unturned would stop at 2.1.
    bool touch;
  };
  // The trigger: a flat bar 4 wide, 0.2 tall, at the origin.
  const Case cases[] = {
      {"bar above, lying flat", {0, 1.5f, 0}, {4, 0.2f}, 0, false},
      {"bar above, stood up across it", {0, 1.5f, 0}, {4, 0.2f}, 90, true},
      {"square off the end, turned to a diamond clear of it", {2.6f, 0.7f, 0}, {1, 1}, 45, false},
      {"square off the end, square on", {2.45f, 0.55f, 0}, {1, 1}, 0, true},
      {"square turned, corner just in", {2.6f, 0, 0}, {1, 1}, 45, true},
  };
  auto& bar = e.CreateGameObject("bar");
  auto& trigger = bar.AddComponent<BoxCollider2D>();
  trigger.isTrigger = true;
  trigger.size = {4, 0.2f};
  auto& t = bar.AddComponent<Toucher>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& other = e.CreateGameObject("other");
    other.transform().SetPosition(c.otherAt);
    other.transform().SetEulerAngles({0, 0, c.otherAngle});
    other.AddComponent<BoxCollider2D>().size = c.otherSize;
    t.enters = t.exits = 0;
    run.RunFrames(1);
    EXPECT_EQ(t.enters, c.touch ? 1 : 0);
    // Moved away rather than destroyed, so that the exit comes from the two no longer overlapping.
    // A case that did not touch must report no exit either.
    other.transform().SetPosition({0, 50, 0});
    run.RunFrames(1);
    EXPECT_EQ(t.exits, c.touch ? 1 : 0);
    e.DestroyImmediate(&other);
  }
  // The bounds of a turned box enclose its outline.
  auto& turned = e.CreateGameObject("turned");
  turned.transform().SetEulerAngles({0, 0, 90});
  auto& box = turned.AddComponent<BoxCollider2D>();
  box.size = {4, 0.2f};
  // Half sizes 2 and 0.1 change places under a quarter turn; the tolerance absorbs rounding in the
  // rotation.
  EXPECT_NEAR(box.bounds().extents.x, 0.1f, 1e-5f);
  EXPECT_NEAR(box.bounds().extents.y, 2.0f, 1e-5f);
}

// --- timing -----------------------------------------------------------------------------

TEST(WaitTiming, AWaitEndsOnTheFrameItsTimeFallsOnAtEveryStepSize) {
  struct Waiter final : Behaviour {
    // Zero means not resumed yet; the first frame run has frameCount 1, so no real frame is
    // confused with it.
    uint64_t resumedOn = 0;
    Routine Once(double s) {
      co_await Wait(s);
      resumedOn = time().frameCount;
    }
  };
  // None of these steps is exact in binary, so sixty additions of 1/60 may land just beside 1.0. A
  // bare comparison could then resume a frame late at some rates.
  for (int perSecond : {60, 50, 30, 10}) {
    for (double seconds : {1.0, 2.5}) {
      SCOPED_TRACE(testing::Message() << perSecond << " frames a second, a wait of " << seconds);
      // A new engine for each case starts the clock and the frame count again, so due can be
      // compared directly with frameCount.
      Engine e;
      HeadlessRunner run(e, 1.0 / perSecond);
      auto& go = e.CreateGameObject("w");
      auto& w = go.AddComponent<Waiter>();
      w.StartCoroutine(w.Once(seconds));
      auto& gone = e.CreateGameObject("delayed");
      e.Destroy(&gone, static_cast<float>(seconds));
      Ref<GameObject> goneRef(gone);
      // For example, 2.5 seconds at 10 frames a second is due on frame 25: nothing may happen
      // through frame 24.
      const auto due = static_cast<uint64_t>(std::lround(seconds * perSecond));
      run.RunFrames(due - 1);
      EXPECT_EQ(w.resumedOn, 0u) << "early";
      EXPECT_TRUE(goneRef) << "destroyed early";
      run.RunFrames(1);
      EXPECT_EQ(w.resumedOn, due);
      EXPECT_FALSE(goneRef) << "not destroyed on its frame";
    }
  }
}

// --- routine errors -----------------------------------------------------------------------

TEST_F(Fixture, AnExceptionEndsItsRoutineAndIsLoggedWithItsName) {
  struct Faulty final : Behaviour {
    int afterChild = 0, ticks = 0, updates = 0;
    void Update() override { ++updates; }
    Routine Throws() {
      // Suspending first makes the throw happen while a frame is running, not inside
      // StartCoroutine.
      co_await NextFrame();
      throw std::runtime_error("the reel strip is empty");
    }
    Routine Parent() {
      co_await Throws();
      ++afterChild;  // never reached: the error ends the whole routine
    }
    Routine Ticker() {
      for (;;) {
        ++ticks;
        co_await NextFrame();
      }
    }
  };
  auto& f = e.CreateGameObject("Machine").AddComponent<Faulty>();
  // The error surfaces in the awaited Throws, but the log must carry the name given here to the
  // outer routine.
  RoutineHandle parent = f.StartCoroutine(f.Parent(), "SpinReels");
  f.StartCoroutine(f.Ticker(), "Ticker");
  RoutineHandle direct = f.StartCoroutine(f.Throws());
  EXPECT_NO_THROW(run.RunFrames(3));
  EXPECT_FALSE(f.IsRunning(parent));
  EXPECT_FALSE(f.IsRunning(direct));
  EXPECT_EQ(f.afterChild, 0);
  // A routine runs up to its first co_await as it is started, which gives one tick, and three
  // frames add three more.
  EXPECT_EQ(f.ticks, 4) << "the other routine stopped";
  EXPECT_EQ(f.updates, 3);
  EXPECT_TRUE(log.ContainsSubstring("Routine 'SpinReels' of 'Machine' ended with an error: the reel strip is empty"));
  EXPECT_TRUE(log.ContainsSubstring("Routine '(unnamed)' of 'Machine'"));
  // The two failed routines must also be gone from the engine's list, which leaves the Ticker.
  EXPECT_EQ(e.routines().CountFor(f.id()), 1u);
}
