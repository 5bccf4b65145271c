// HideOnAnimationEnd: the object hides in the frame its clip ends, and only
// when it really ends.
#include "behaviour_fixture.hpp"
#include "platform/engine/animation.hpp"
#include "platform/engine/behaviours/hide_on_animation_end.hpp"

using namespace eng;

namespace {

AnimationClip Clip(const std::string& name, float length, WrapMode wrap = WrapMode::Once) {
  AnimationClip c;
  c.name = name;
  c.length = length;
  c.wrapMode = wrap;
  c.localScale.x = AnimationCurve::Linear(0, 0, length, 1);
  return c;
}

struct HideAtEnd : slots_test::BehaviourTest {};

}  // namespace

TEST_F(HideAtEnd, HidesInTheFrameTheClipEndsAndNotBefore) {
  // 0.5 s at 16 fps: the clip's time reaches 0.5 on its eighth tick.
  for (bool behaviourFirst : {false, true}) {
    SCOPED_TRACE(behaviourFirst ? "behaviour added before the animation" : "animation added first");
    auto& go = e.CreateGameObject("banner");
    if (behaviourFirst) go.AddComponent<HideOnAnimationEnd>();
    auto& anim = go.AddComponent<Animation>();
    anim.AddClip(Clip("show", 0.5f));
    if (!behaviourFirst) go.AddComponent<HideOnAnimationEnd>();
    Frames(7, 1.0 / 16);
    ASSERT_TRUE(go.activeSelf());
    ASSERT_TRUE(anim.isPlaying());
    Frames(1, 1.0 / 16);
    EXPECT_FLOAT_EQ(go.transform().localScale().x, 1);  // the end pose was reached
    if (behaviourFirst) {
      EXPECT_TRUE(go.activeSelf());  // it looks one frame later
      Frames(1, 1.0 / 16);
    }
    EXPECT_FALSE(go.activeSelf());
    // Shown and played again, it hides again at the next end.
    go.SetActive(true);
    anim.Play("show");
    Frames(9, 1.0 / 16);
    EXPECT_FALSE(go.activeSelf());
    e.DestroyImmediate(&go);
  }
}

TEST_F(HideAtEnd, OnlyARealEndOfTheWatchedClipCounts) {
  struct Case {
    const char* what;
    std::string watched;
    WrapMode wrap;
    bool stopPartWay;
    bool playOther;  // the short "pulse" replaces the clip part-way and runs out
    bool hides;
  };
  const Case cases[] = {
      {"any clip ending", "", WrapMode::Once, false, false, true},
      {"stopped part-way", "", WrapMode::Once, true, false, false},
      {"looping", "", WrapMode::Loop, false, false, false},
      {"held at its end", "", WrapMode::ClampForever, false, false, false},
      {"the watched clip ends", "show", WrapMode::Once, false, false, true},
      {"another clip ends", "show", WrapMode::Once, false, true, false},
      {"any clip: the replacement's end counts", "", WrapMode::Once, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& go = e.CreateGameObject("banner");
    auto& anim = go.AddComponent<Animation>();
    anim.AddClip(Clip("show", 0.5f, c.wrap));
    anim.AddClip(Clip("pulse", 0.25f));
    go.AddComponent<HideOnAnimationEnd>().clip = c.watched;
    Frames(4, 1.0 / 16);
    if (c.stopPartWay) anim.Stop();
    if (c.playOther) anim.Play("pulse");
    Frames(40, 1.0 / 16);
    EXPECT_EQ(go.activeSelf(), !c.hides);
    e.DestroyImmediate(&go);
  }
}

TEST_F(HideAtEnd, AnAnimatorStateThatFinishesHidesItToo) {
  auto& go = e.CreateGameObject("chest");
  auto& animator = go.AddComponent<Animator>();
  animator.AddState("Open", Clip("open", 0.5f));
  go.AddComponent<HideOnAnimationEnd>();
  Frames(7, 1.0 / 16);
  EXPECT_TRUE(go.activeSelf());
  Frames(2, 1.0 / 16);
  EXPECT_FALSE(go.activeSelf());
}
