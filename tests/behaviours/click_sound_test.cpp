// ClickSound: a press on the control sounds its click, and only then.
#include "behaviour_fixture.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/behaviours/click_sound.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/physics.hpp"
#include "platform/engine/ui_components.hpp"

using namespace eng;

namespace {

// Each test builds its own control, injects a tap and runs frames, then reads the audio source and
// click counts to see what the tap reached.
struct Click : slots_test::BehaviourTest {
  // A screen button 200 × 100 px in the middle of the screen, its sound on it.
  GameObject& UiButton() {
    // Waking waits until this scope closes on return, so the sound wakes with its button, source
    // and clip already in place.
    Engine::ConstructionScope scene(e);
    auto& go = e.CreateGameObject("SpinButton");
    auto& rt = go.AddComponent<RectTransformData>();
    rt.sizeDelta = {200, 100};
    go.AddComponent<Image>();
    go.AddComponent<Button>();
    auto& s = go.AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = {"click", 0.1f};
    go.AddComponent<ClickSound>();
    return go;
  }
  Vec2 Centre() const { return {e.screen().width * 0.5f, e.screen().height * 0.5f}; }
  void Tap(Vec2 p) {
    // Two frames at 1/60 s take about 0.033 s, less than the 0.1 s clip, so a click that started
    // it can still be seen playing.
    e.input().InjectTap(p);
    Frames(2);
  }
};

}  // namespace

TEST_F(Click, AButtonClickPlaysItsSourceWhenTheButtonTakesIt) {
  struct Case {
    const char* what;
    bool interactable;
    bool soundEnabled;
    bool onButton;
    bool plays;
  };
  const Case cases[] = {
      {"a click on the button", true, true, true, true},
      {"a tap beside it", true, true, false, false},
      {"a button that is not interactable", false, true, true, false},
      {"a disabled click sound", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& go = UiButton();
    go.GetComponent<Button>()->interactable = c.interactable;
    go.GetComponent<ClickSound>()->SetEnabled(c.soundEnabled);
    int clicks = 0;
    go.GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Frames(1);
    Tap(c.onButton ? Centre() : Vec2{5, 5});
    EXPECT_EQ(go.GetComponent<AudioSource>()->isPlaying(), c.plays);
    // A disabled sound must not swallow the click: the last row expects no playback but still one
    // click, through the second half of the condition.
    EXPECT_EQ(clicks, c.plays || (c.interactable && c.onButton) ? 1 : 0);
    // The next row puts its button in the same place, so this one has to go first.
    e.DestroyImmediate(&go);
  }
}

TEST_F(Click, AColliderPressPlaysAOneShotOnASourceElsewhere) {
  auto& camGo = e.CreateGameObject("cam");
  camGo.transform().SetPosition({0, 0, -10});
  auto& cam = camGo.AddComponent<Camera>();
  auto& speaker = e.CreateGameObject("speaker").AddComponent<AudioSource>();
  speaker.playOnAwake = false;
  auto& lever = e.CreateGameObject("lever");
  lever.AddComponent<BoxCollider2D>();
  auto& cs = lever.AddComponent<ClickSound>();
  cs.source = &speaker;
  cs.clip = {"lever_clunk", 0.3f};
  Frames(1);
  Tap(cam.WorldToScreenPoint({0, 0, 0}).xy());
  // Stops the test here if nothing sounded, since the next line indexes the first entry.
  ASSERT_EQ(speaker.oneShots().size(), 1u);
  EXPECT_EQ(speaker.oneShots()[0].clip.name, "lever_clunk");
  Tap(cam.WorldToScreenPoint({3, 3, 0}).xy());  // beside it
  // The count runs over both taps, so 1 means the miss added nothing.
  EXPECT_EQ(cs.clicks(), 1);
}

TEST_F(Click, RemovedFromItsButtonItLeavesTheButtonWorking) {
  GameObject& go = UiButton();
  Button& b = *go.GetComponent<Button>();
  // No frame has run yet: the sound subscribes on waking, as the construction scope closes.
  EXPECT_EQ(b.onClick.listenerCount(), 1);
  e.DestroyImmediate(go.GetComponent<ClickSound>());
  // A listener left behind would call into a destroyed component on the next click.
  EXPECT_EQ(b.onClick.listenerCount(), 0);
  int clicks = 0;
  b.onClick.AddListener([&] { ++clicks; });
  Tap(Centre());
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(go.GetComponent<AudioSource>()->isPlaying());
  // Without any source to play it says so, and the click still goes through.
  auto& bare = e.CreateGameObject("bare");
  bare.AddComponent<ClickSound>().Play();
  // Comparing the whole log also shows that the steps above warned of nothing.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning: ClickSound on 'bare' has no audio source to play"});
}
