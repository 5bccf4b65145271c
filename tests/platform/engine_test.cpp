// Contracts of the engine core: routines, object lifetime, finding, scenes.
#include <gtest/gtest.h>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/physics.hpp"
#include "platform/engine/ui_components.hpp"

using namespace eng;

namespace {

struct Recorder final : Behaviour {
  // May stay null, in which case nothing is recorded; tests that need just some component rely on
  // that.
  std::vector<std::string>* events = nullptr;
  void Awake() override { Push("awake"); }
  void Start() override { Push("start"); }
  void Update() override { ++updates; }
  void OnDestroy() override { Push("destroy"); }
  void Push(const std::string& s) {
    // Entries read "name:hook", with the name taken when the hook runs, so a clone is recorded
    // under its clone name.
    if (events) events->push_back(gameObject().name + ":" + s);
  }
  int updates = 0;
};

struct Timed final : Behaviour {
  std::vector<double> resumedAt;
  bool finished = false;
  Routine WaitOnce(double s) {
    co_await Wait(s);
    resumedAt.push_back(time().time);
  }
  Routine Chain() {
    co_await WaitOnce(0.5);  // a child routine runs to its end first
    co_await NextFrame();
    resumedAt.push_back(time().time);
    finished = true;
  }
  // Never returns, so it ends only by being stopped or by losing its owner, which is what the
  // stopping tests need.
  Routine Forever() {
    for (;;) {
      co_await Wait(0.25);
      resumedAt.push_back(time().time);
    }
  }
  const Operations* operations() const override {
    // The static table is built on the first call and shared by all Timed objects. It holds a
    // routine and a plain method under names that StartCoroutine and SendMessage look up.
    static const Operations ops = Operations().Add("Forever", &Timed::Forever).Add("Bump", &Timed::Bump);
    return &ops;
  }
  void Bump() { ++bumps; }
  int bumps = 0;
};

struct EngineFixture : ::testing::Test {
  std::vector<std::string> ev;  // before the engine: OnDestroy hooks write here at teardown
  Engine e;
  // Declared after the engine it refers to, so it is destroyed before it.
  HeadlessRunner run{e};
};

}  // namespace

TEST_F(EngineFixture, WaitResumesOnFirstFrameAtOrAfterItsTime) {
  auto& go = e.CreateGameObject("timer");
  auto& t = go.AddComponent<Timed>();
  // Moves the clock off zero, so the wait has to be measured from when it starts and not from the
  // engine's beginning.
  run.RunFrames(1);
  double startedAt = e.time().time;
  t.StartCoroutine(t.WaitOnce(1.0));
  run.RunFrames(59);
  // The message is evaluated only when the check fails, and then the vector has an element, so
  // indexing it here is in range.
  EXPECT_TRUE(t.resumedAt.empty()) << "resumed early at " << t.resumedAt[0];
  run.RunFrames(1);
  ASSERT_EQ(t.resumedAt.size(), 1u);
  // The small allowance is for the rounding of summed frame steps; the next check bounds the delay
  // to less than one step.
  EXPECT_GE(t.resumedAt[0] + 1e-9, startedAt + 1.0);
  EXPECT_LT(t.resumedAt[0], startedAt + 1.0 + run.step());
}

TEST_F(EngineFixture, AwaitedRoutineFinishesBeforeItsParentGoesOn) {
  auto& t = e.CreateGameObject("timer").AddComponent<Timed>();
  t.StartCoroutine(t.Chain());
  // On the frame that ends the child's wait, the parent goes on as far as its own NextFrame. That
  // gives one recorded time and finished still false; the next frame completes it.
  run.RunSeconds(0.5);
  ASSERT_EQ(t.resumedAt.size(), 1u);  // the child's wait is over
  EXPECT_FALSE(t.finished);
  run.RunFrames(1);
  EXPECT_TRUE(t.finished);
  EXPECT_EQ(e.routines().size(), 0u);
}

TEST_F(EngineFixture, StoppingRoutinesByHandleNameAndAll) {
  auto& t = e.CreateGameObject("timer").AddComponent<Timed>();
  // The name "a" belongs to this one routine, so stopping "Forever" later concerns the other one.
  RoutineHandle a = t.StartCoroutine(t.Forever(), "a");
  t.StartCoroutine("Forever");  // by operation name
  EXPECT_EQ(e.routines().CountFor(t.id()), 2u);
  t.StopCoroutine(a);
  EXPECT_FALSE(t.IsRunning(a));
  t.StopCoroutine("Forever");
  EXPECT_EQ(e.routines().CountFor(t.id()), 0u);
  // Started without names and without keeping the handles, so StopAllCoroutines is what can reach
  // them.
  t.StartCoroutine(t.Forever());
  t.StartCoroutine(t.Forever());
  t.StopAllCoroutines();
  // Four waits of 0.25 would fit in this second, so a routine that survived would have left times
  // behind.
  run.RunSeconds(1);
  EXPECT_TRUE(t.resumedAt.empty());
}

TEST_F(EngineFixture, RoutinesDieWithTheirObjectItsHidingAndTheScene) {
  e.RegisterScene("Next", [](Engine&) {});
  auto& a = e.CreateGameObject("a").AddComponent<Timed>();
  auto& b = e.CreateGameObject("b").AddComponent<Timed>();
  auto& c = e.CreateGameObject("c").AddComponent<Timed>();
  a.StartCoroutine(a.Forever());
  b.StartCoroutine(b.Forever());
  c.StartCoroutine(c.Forever());
  // The load destroys c, so its fate has to be read through a handle and not through the
  // reference.
  Ref<Timed> refC(&c);
  e.DestroyImmediate(&a.gameObject());
  b.gameObject().SetActive(false);
  // Destroying a and hiding b take effect on their routines at once, without a frame; c's is the
  // one left.
  EXPECT_EQ(e.routines().size(), 1u);
  e.LoadScene("Next");
  // LoadScene only asks; the change of scene comes with the end of this frame.
  run.RunFrames(1);
  EXPECT_FALSE(refC);
  EXPECT_EQ(e.routines().size(), 0u);
}

TEST_F(EngineFixture, HandlesReadAsGoneAfterDestroyEvenWhenTheSlotIsReused) {
  auto& a = e.CreateGameObject("a");
  auto& comp = a.AddComponent<Recorder>();
  Ref<GameObject> ra(&a);
  Ref<Recorder> rc(&comp);
  e.DestroyImmediate(&a);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rc);
  auto& b = e.CreateGameObject("b");  // likely takes a's slot
  // Gives the component's old slot a chance to be reused as well, so rc is tested as hard as ra.
  b.AddComponent<Recorder>();
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rc);
  // A new handle must find the new object even if it shares the slot that the old handles refer
  // to.
  EXPECT_EQ(Ref<GameObject>(&b).get(), &b);
}

TEST_F(EngineFixture, DeferredDestroyHappensAtTheEndOfTheFrame) {
  struct Killer final : Behaviour {
    Ref<GameObject> target;
    bool sawTargetAfterDestroy = false;
    void Update() override {
      if (target) {
        engine().Destroy(target.get());
        // Read straight after the Destroy call in the same Update: the handle must still be good.
        // Later Updates skip the block, since the target is gone.
        sawTargetAfterDestroy = static_cast<bool>(target);
      }
    }
  };
  auto& victim = e.CreateGameObject("victim");
  victim.AddComponent<Recorder>().events = &ev;
  auto& child = e.CreateGameObject("child", &victim.transform());
  child.AddComponent<Recorder>().events = &ev;
  auto& k = e.CreateGameObject("killer").AddComponent<Killer>();
  k.target = &victim;
  run.RunFrames(1);
  EXPECT_TRUE(k.sawTargetAfterDestroy);
  EXPECT_FALSE(k.target);
  EXPECT_EQ(e.Find("child"), nullptr);
  // The child goes with its parent. Both hooks are looked up by search, so the order between the
  // two is left open.
  EXPECT_NE(std::find(ev.begin(), ev.end(), "child:destroy"), ev.end());
  EXPECT_NE(std::find(ev.begin(), ev.end(), "victim:destroy"), ev.end());
}

TEST_F(EngineFixture, FindSeesOnlyActiveObjects) {
  auto& panel = e.CreateGameObject("Panel");
  auto& button = e.CreateGameObject("Button", &panel.transform());
  button.tag = "Player";
  EXPECT_EQ(e.Find("Button"), &button);
  EXPECT_EQ(e.Find("Panel/Button"), &button);
  EXPECT_EQ(e.FindWithTag("Player"), &button);
  panel.SetActive(false);
  EXPECT_EQ(e.Find("Button"), nullptr);
  EXPECT_EQ(e.FindWithTag("Player"), nullptr);
  // Hiding the parent leaves the child's own flag set; it is inactive only through its parent,
  // which is why showing the panel alone brings it back below.
  EXPECT_FALSE(button.activeInHierarchy());
  EXPECT_TRUE(button.activeSelf());
  // A child can still be found through its parent's transform while hidden.
  EXPECT_EQ(panel.transform().Find("Button"), &button.transform());
  panel.SetActive(true);
  EXPECT_EQ(e.Find("Button"), &button);
}

TEST_F(EngineFixture, TemplatesMakeClonesThatAwakeAfterTheirConfiguration) {
  // The function configures each new clone before it wakes. An Awake that came earlier would find
  // events null and the record below would be empty.
  e.RegisterTemplate({"UserData", [this](GameObject& go) {
                        go.tag = "Player";
                        auto& r = go.AddComponent<Recorder>();
                        r.events = &ev;  // set before Awake runs
                      }});
  GameObject& clone = e.Instantiate(*e.FindTemplate("UserData"), {1, 2, 3});
  EXPECT_EQ(clone.name, "UserData(Clone)");
  EXPECT_EQ(clone.transform().position(), (Vec3{1, 2, 3}));
  // Compared as a whole: Awake has run once inside Instantiate, and Start has not, because it
  // waits for a frame.
  ASSERT_EQ(ev, std::vector<std::string>{"UserData(Clone):awake"});
  run.RunFrames(1);
  EXPECT_EQ(ev.back(), "UserData(Clone):start");
}

TEST_F(EngineFixture, SceneLoadKeepsPersistentObjectsAndHappensOnce) {
  int builds = 0;
  e.RegisterScene("Plain", [&builds](Engine& en) {
    ++builds;
    en.CreateGameObject("SceneThing");
  });
  e.LoadSceneNow("Plain");
  auto& keeper = e.CreateGameObject("Keeper");
  e.DontDestroyOnLoad(keeper);
  // Added after its parent was marked and never marked itself; it is kept because it hangs under a
  // kept object.
  auto& keeperChild = e.CreateGameObject("KeeperChild", &keeper.transform());
  Ref<GameObject> old(e.Find("SceneThing"));
  e.LoadScene("Plain");
  // Two requests before the frame ends make one build: the count goes from 1 to 2, not to 3.
  e.LoadScene("Plain");  // asked again in the same frame
  run.RunFrames(1);
  // Asked between frames, so the count checked next is still 2; the following frame carries it out
  // and makes it 3.
  e.LoadScene("Plain");
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(old);
  EXPECT_EQ(e.Find("Keeper"), &keeper);
  EXPECT_EQ(e.Find("KeeperChild"), &keeperChild);
  run.RunFrames(1);
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(e.sceneLoads(), 3);
}

TEST_F(EngineFixture, MessagesReachOperationsByName) {
  auto& go = e.CreateGameObject("SlotCamera");
  auto& t = go.AddComponent<Timed>();
  EXPECT_TRUE(go.SendMessage("Bump"));
  // The result says whether an operation of that name was found, and an unknown name is no error.
  EXPECT_FALSE(go.SendMessage("NoSuchOperation"));
  EXPECT_EQ(t.bumps, 1);
  EXPECT_TRUE(go.SendMessage("Forever"));  // a routine operation starts as a routine
  EXPECT_EQ(e.routines().CountFor(t.id()), 1u);
}

TEST_F(EngineFixture, RayCastHitsTheNearestBoxWithinReach) {
  auto& far = e.CreateGameObject("far");
  far.transform().SetPosition({0, 0, 5});
  far.AddComponent<BoxCollider>();
  auto& near = e.CreateGameObject("near");
  near.transform().SetPosition({0, 0, 2});
  near.AddComponent<BoxCollider>();
  auto& aside = e.CreateGameObject("aside");
  // Its depth is less than that of the near box, but it spans x 2.5 to 3.5 and the ray runs along
  // x 0. Choosing by depth alone would wrongly pick it.
  aside.transform().SetPosition({3, 0, 1});
  aside.AddComponent<BoxCollider>();
  RaycastHit hit;
  Ray ray{{0, 0, -10}, {0, 0, 1}};
  ASSERT_TRUE(e.Raycast(ray, hit));
  EXPECT_EQ(hit.gameObject, &near);
  // The box is 1 deep, so its front face is at 1.5, which is 11.5 from the origin at -10. The
  // reach of 11 below therefore stops short of it.
  EXPECT_NEAR(hit.distance, 11.5f, 1e-4f);
  EXPECT_FALSE(e.Raycast(ray, hit, 11.0f));
  near.SetActive(false);
  ASSERT_TRUE(e.Raycast(ray, hit));
  EXPECT_EQ(hit.gameObject, &far);
  // A scaled, rotated box is hit in its own space.
  auto& turned = e.CreateGameObject("turned");
  turned.transform().SetPosition({0, 4, 0});
  turned.transform().SetLocalScale({4, 0.5f, 1});
  // Width 4 and height 0.5 change places: the box now spans x -0.25 to 0.25 and y 2 to 6. The ray
  // at y 5.5 hits and the one at x 1 misses; without the turn both answers would be reversed.
  turned.transform().SetEulerAngles({0, 0, 90});  // now tall and thin
  turned.AddComponent<BoxCollider>();
  EXPECT_TRUE(e.Raycast(Ray{{0, 5.5f, -10}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.gameObject, &turned);
  EXPECT_FALSE(e.Raycast(Ray{{1.0f, 4, -10}, {0, 0, 1}}, hit));
}

TEST_F(EngineFixture, CameraScreenPointsAndRaysRoundTrip) {
  e.screen().width = 600;
  e.screen().height = 1024;
  for (bool ortho : {true, false}) {
    auto& go = e.CreateGameObject(ortho ? "ortho" : "persp");
    go.transform().SetPosition({1, 2, -10});
    auto& cam = go.AddComponent<Camera>();
    cam.orthographic = ortho;
    // Off the camera's axis by 0.5 and 0.75, so a swapped or mirrored axis would show; a point in
    // the centre would hide it.
    Vec3 world{1.5f, 2.75f, 0};
    Vec3 sp = cam.WorldToScreenPoint(world);
    Ray r = cam.ScreenPointToRay(sp.xy());
    // The ray through the point's screen position passes through the point.
    float t = (world.z - r.origin.z) / r.direction.z;
    Vec3 back = r.GetPoint(t);
    EXPECT_NEAR(back.x, world.x, 1e-3f) << ortho;
    EXPECT_NEAR(back.y, world.y, 1e-3f) << ortho;
    // The camera's own position is the centre of the screen.
    Vec3 c = cam.WorldToScreenPoint({1, 2, 0});
    // Half of the 600 by 1024 screen set above, in both projections.
    EXPECT_NEAR(c.x, 300, 1e-3f);
    EXPECT_NEAR(c.y, 512, 1e-3f);
  }
}

TEST_F(EngineFixture, PointerPressReachesTheColliderUnderIt) {
  struct Clickable final : Behaviour {
    int downs = 0, ups = 0;
    void OnMouseDown() override { ++downs; }
    void OnMouseUp() override { ++ups; }
  };
  auto& camGo = e.CreateGameObject("cam");
  camGo.transform().SetPosition({0, 0, -10});
  auto& cam = camGo.AddComponent<Camera>();
  auto& box = e.CreateGameObject("box");
  box.AddComponent<BoxCollider>();
  auto& c = box.AddComponent<Clickable>();
  e.input().InjectTap(cam.WorldToScreenPoint({0, 0, 0}).xy());
  run.RunFrames(2);
  EXPECT_EQ(c.downs, 1);
  EXPECT_EQ(c.ups, 1);
  // The box reaches 0.5 from the origin, so a press at (2, 2) passes it by and the count must stay
  // at 1.
  e.input().InjectTap(cam.WorldToScreenPoint({2, 2, 0}).xy());
  run.RunFrames(2);
  EXPECT_EQ(c.downs, 1);
}

TEST_F(EngineFixture, HookOrderWithinAFrame) {
  struct Ordered final : Behaviour {
    // Has no initial value. It is set after AddComponent and before the first frame, which is when
    // the first hook that uses it runs.
    std::vector<std::string>* ev;
    void Start() override {
      ev->push_back("start");
      // The routine suspends at once, so its first entry belongs to the next frame.
      StartCoroutine(R());
    }
    void Update() override { ev->push_back("update"); }
    void OnGUI() override { ev->push_back("gui"); }
    Routine R() {
      for (;;) {
        co_await NextFrame();
        ev->push_back("routine");
      }
    }
  };
  auto& o = e.CreateGameObject("o").AddComponent<Ordered>();
  o.ev = &ev;
  run.RunFrames(2);
  // Frame one gives start, update, gui. Frame two gives update, routine, gui: a routine waiting
  // for the next frame resumes after Update and before OnGUI.
  EXPECT_EQ(ev, (std::vector<std::string>{"start", "update", "gui", "update", "routine", "gui"}));
}

TEST_F(EngineFixture, ScreenButtonsTakeTheirPressesFromWhatLiesBehind) {
  struct Clickable final : Behaviour {
    int downs = 0;
    void OnMouseDown() override { ++downs; }
  };
  auto& camGo = e.CreateGameObject("cam");
  camGo.transform().SetPosition({0, 0, -10});
  camGo.AddComponent<Camera>();
  auto& slotButton = e.CreateGameObject("slot button");
  slotButton.AddComponent<BoxCollider>().size = {20, 20, 1};  // fills the view
  auto& behind = slotButton.AddComponent<Clickable>();
  auto& panel = e.CreateGameObject("panel button");
  auto& rt = panel.AddComponent<RectTransformData>();
  rt.anchoredPosition = {0, 0};
  rt.sizeDelta = {200, 100};
  auto& button = panel.AddComponent<Button>();
  panel.AddComponent<Image>();  // the image it draws with must not swallow the press
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  Vec2 centre{300, 512};
  e.input().InjectTap(centre);
  run.RunFrames(2);
  EXPECT_EQ(clicks, 1);
  // Behind the button the collider fills the whole view, so a press that was not taken would
  // certainly be counted here.
  EXPECT_EQ(behind.downs, 0);
  panel.SetActive(false);  // the panel closes: presses reach the slot again
  e.input().InjectTap(centre);
  run.RunFrames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(behind.downs, 1);
  // A press that starts on the button but ends elsewhere is no click.
  panel.SetActive(true);
  // The last argument is how many frames ahead the event arrives: 0 for the next frame to run, 1
  // for the one after, so the press and the release fall in different frames.
  e.input().Inject({InputEvent::Kind::PointerDown, centre, 0, Key::Escape, {}}, 0);
  e.input().Inject({InputEvent::Kind::PointerUp, {10, 10}, 0, Key::Escape, {}}, 1);
  run.RunFrames(2);
  EXPECT_EQ(clicks, 1);
}

// A phone's first screens (consent, start-up, a scene opened on its own)
// come before any scene lets touches drive the pointer: their buttons and
// the GUI pass still answer a finger, and presses on scene objects still
// wait for the game to ask.
TEST_F(EngineFixture, AFingerPressesScreenButtonsWhetherOrNotTouchesDriveThePointer) {
  struct Clickable final : Behaviour {
    int downs = 0;
    void OnMouseDown() override { ++downs; }
  };
  struct Menu final : Behaviour {
    int clicks = 0;
    void OnGUI() override {
      if (engine().gui().Button({10, 10, 80, 40}, "OK")) ++clicks;
    }
  };
  auto& camGo = e.CreateGameObject("cam");
  camGo.transform().SetPosition({0, 0, -10});
  camGo.AddComponent<Camera>();
  auto& behind = e.CreateGameObject("scene button");
  behind.AddComponent<BoxCollider>().size = {2, 2, 1};  // the middle of the view, away from the GUI's corner
  auto& sceneButton = behind.AddComponent<Clickable>();
  auto& panel = e.CreateGameObject("panel button");
  auto& rt = panel.AddComponent<RectTransformData>();
  rt.sizeDelta = {200, 100};
  int clicks = 0;
  panel.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
  auto& menu = e.CreateGameObject("menu").AddComponent<Menu>();
  const Vec2 centre{300, 512};
  // The GUI counts y from the top: its button spans x 10 to 90 and y 10 to 50, so the middle is x
  // 50 and 30 below the top edge, which is height - 30 in screen terms.
  const Vec2 gui{50, static_cast<float>(e.screen().height) - 30};  // screen origin bottom-left
  for (bool simulate : {false, true}) {
    SCOPED_TRACE(simulate ? "touches drive the pointer" : "touches alone");
    e.input().simulateMouseWithTouches = simulate;
    // The counts carry over from one round to the next, so each round compares against its own
    // start.
    const int before = clicks, guiBefore = menu.clicks;
    e.input().InjectTouchTap(centre);
    run.RunFrames(3);
    EXPECT_EQ(clicks, before + 1);
    // A finger held a while, as a person's is, and lifted on the button.
    e.input().Inject({InputEvent::Kind::TouchDown, centre, 0, Key::Escape, {}}, 0);
    e.input().Inject({InputEvent::Kind::TouchUp, centre, 0, Key::Escape, {}}, 5);
    // The finger lifts five frames after it lands, so the run must go beyond that for the click to
    // arrive.
    run.RunFrames(7);
    EXPECT_EQ(clicks, before + 2);
    e.input().InjectTouchTap(gui);
    run.RunFrames(3);
    EXPECT_EQ(menu.clicks, guiBefore + 1);
    // With touches driving the pointer, one tap could reach both the panel and the collider behind
    // it; zero shows that it does not.
    EXPECT_EQ(sceneButton.downs, 0);  // the panel took its presses
  }
  // With the panel out of the way nothing takes the press first, so the setting alone decides
  // whether the scene button hears the finger.
  panel.SetActive(false);
  e.input().simulateMouseWithTouches = false;
  e.input().InjectTouchTap(centre);
  run.RunFrames(3);
  EXPECT_EQ(sceneButton.downs, 0);  // scene objects take touches only when the game asks
  e.input().simulateMouseWithTouches = true;
  e.input().InjectTouchTap(centre);
  run.RunFrames(3);
  EXPECT_EQ(sceneButton.downs, 1);
}

TEST_F(EngineFixture, EveryReleaseInAFrameCountsEvenAfterTheFirst) {
  using K = InputEvent::Kind;
  // Two clicks inside one frame.
  for (K k : {K::PointerDown, K::PointerUp, K::PointerDown, K::PointerUp})
    e.input().Inject({k, {10, 10}, 0, Key::Escape, {}}, 0);
  run.RunFrames(1);
  EXPECT_TRUE(e.input().GetMouseButtonDown());
  EXPECT_TRUE(e.input().GetMouseButtonUp());
  // Down and up are both remembered for the frame, while the held state follows the last event,
  // which was a release.
  EXPECT_FALSE(e.input().GetMouseButton());
  // A press held over a frame, then two releases arriving together (the
  // second one must not take back the first).
  e.input().Inject({K::PointerDown, {10, 10}, 0, Key::Escape, {}}, 0);
  e.input().Inject({K::PointerUp, {10, 10}, 0, Key::Escape, {}}, 1);
  e.input().Inject({K::PointerUp, {10, 10}, 0, Key::Escape, {}}, 1);
  run.RunFrames(1);
  // Both releases are set one frame later, so after the first frame the button still counts as
  // held.
  EXPECT_TRUE(e.input().GetMouseButton());
  run.RunFrames(1);
  EXPECT_TRUE(e.input().GetMouseButtonUp());
  run.RunFrames(1);
  // The release shows for a single frame and must clear by itself when no new event arrives.
  EXPECT_FALSE(e.input().GetMouseButtonUp());
}
