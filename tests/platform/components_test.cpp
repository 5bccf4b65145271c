// Render, audio, animation and UI components: the state they hold and the
// little simulation they run, which the window backend later draws and plays.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/rich_text.hpp"
#include "platform/engine/ui_components.hpp"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void ExpectColor(Color a, Color b) {
  EXPECT_NEAR(a.r, b.r, 1e-3f);
  EXPECT_NEAR(a.g, b.g, 1e-3f);
  EXPECT_NEAR(a.b, b.b, 1e-3f);
  EXPECT_NEAR(a.a, b.a, 1e-3f);
}

void ExpectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Gives each test a fresh engine with one object in it. e must stay declared before go, whose
// initializer creates the object in that engine.
struct Components : ::testing::Test {
  Engine e;
  GameObject& go = e.CreateGameObject("thing");
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) e.Step(dt);
  }
  // Game time in exact steps of 1/16 s (the engine clamps longer frames).
  void Run(float seconds) { Frames(static_cast<int>(std::lround(seconds * 16)), 1.0f / 16); }
};

}  // namespace

// --- rich text -----------------------------------------------------------------

TEST(RichText, ParsesNestedTagsAndShowsBadOnesLiterally) {
  const Color black = Color::Black(), white = Color::White(), yellow{1, 1, 0, 1};
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  };
  // Each run lists text, colour and size, then bold and italic where set. Tags may overlap without
  // nesting: in "<b>a<i>b</b>c</i>" closing bold leaves italic on for c. A tag with an unknown
  // name, a bad value or no opener stays in the text and leaves the style unchanged.
  const Case cases[] = {
      {"plain", {{"plain", black, 20}}},
      {"<color=yellow>X5</color>-5000", {{"X5", yellow, 20}, {"-5000", black, 20}}},
      // The level-up label: a number, then a smaller white reward line.
      {"3\n<size=5>\n<color=white>300</color></size>", {{"3\n", black, 20}, {"\n", black, 5}, {"300", white, 5}}},
      {"<color=#ff000080>a</color>", {{"a", {1, 0, 0, 128.0f / 255.0f}, 20}}},
      {"<color=\"lime\">w</color>", {{"w", {0, 1, 0, 1}, 20}}},
      {"<b>a<i>b</b>c</i>", {{"a", black, 20, true}, {"b", black, 20, true, true}, {"c", black, 20, false, true}}},
      {"<b>open to the end", {{"open to the end", black, 20, true}}},
      {"<color=nosuch>a</color>", {{"<color=nosuch>a</color>", black, 20}}},
      {"<color=#12345>a", {{"<color=#12345>a", black, 20}}},
      {"<size=0>a<size=x>b", {{"<size=0>a<size=x>b", black, 20}}},
      {"</b>a < b > c<", {{"</b>a < b > c<", black, 20}}},
      {"<<b>x</b>", {{"<", black, 20}, {"x", black, 20, true}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.text, black, 20), c.runs) << c.text;
}

TEST(RichText, StripTagsKeepsTheShownText) {
  EXPECT_EQ(StripTags("<color=yellow>X5</color>-5000\n<color=yellow>X4</color>-1250"), "X5-5000\nX4-1250");
  // The < before the 3 opens no tag, so it is kept while the real tags around it go.
  EXPECT_EQ(StripTags("<i>2 <b>< 3</b></i>"), "2 < 3");
}

// --- animation curves ------------------------------------------------------------

TEST(AnimationCurve, SamplesLinearSmoothAndConstantSegments) {
  AnimationCurve lin = AnimationCurve::Linear(0, 0, 2, 10);
  EXPECT_FLOAT_EQ(lin.Evaluate(1), 5);
  EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0);  // held before the first key
  EXPECT_FLOAT_EQ(lin.Evaluate(3), 10);  // and after the last
  // A time that is not a number gives the first key's value.
  EXPECT_FLOAT_EQ(lin.Evaluate(std::nanf("")), 0);

  // Flat tangents: the Hermite basis alone, slow at both ends.
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  // With flat ends the curve is 3t² - 2t³, so at 0.25 it gives 0.1875 - 0.03125 = 0.15625.
  EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);
  EXPECT_LT(ease.Evaluate(0.1f), 0.1f);

  // Tangents shape the segment: slope 2 leaving 0 overshoots the straight line early.
  AnimationCurve steep({{0, 0, 0, 2, Keyframe::Interp::Smooth}, {1, 1, 0, 0, Keyframe::Interp::Smooth}});
  // The starting slope adds 2 × 0.140625 to the 0.15625 of the flat curve, which makes 0.4375.
  EXPECT_GT(steep.Evaluate(0.25f), 0.25f);

  AnimationCurve step;
  step.AddKey(1, 3, Keyframe::Interp::Constant);
  step.AddKey(0, 1, Keyframe::Interp::Constant);  // inserted in time order
  step.AddKey(2, 7);
  // A constant key holds its value right up to the next key, so 0.9 still reads 1 from the key at
  // 0.
  EXPECT_FLOAT_EQ(step.Evaluate(0.9f), 1);
  EXPECT_FLOAT_EQ(step.Evaluate(1.5f), 3);
  EXPECT_FLOAT_EQ(step.duration(), 2);

  AnimationCurve auto3;
  auto3.AddKey({0, 0, 0, 0, Keyframe::Interp::Smooth});
  auto3.AddKey({1, 1, 0, 0, Keyframe::Interp::Smooth});
  auto3.AddKey({2, 0, 0, 0, Keyframe::Interp::Smooth});
  // The middle key has equal neighbours, so its tangent comes out flat. The first key has a
  // neighbour on one side only and takes the slope towards it, (1 - 0) / (1 - 0) = 1.
  auto3.SmoothTangents();
  EXPECT_FLOAT_EQ(auto3.Evaluate(1), 1);  // passes through its keys
  EXPECT_FLOAT_EQ(auto3.keys()[1].outTangent, 0);
  EXPECT_FLOAT_EQ(auto3.keys()[0].outTangent, 1);
}

// --- animation clips ----------------------------------------------------------------

namespace {
// The x scale runs from 0 to 2 over the clip, so tests can read the playback position off the
// object: x is 2 × time / length. The y and z curves stay empty.
AnimationClip ScaleClip(std::string name, WrapMode mode, float length = 1) {
  AnimationClip c;
  c.name = std::move(name);
  c.length = length;
  c.wrapMode = mode;
  c.localScale.x = AnimationCurve::Linear(0, 0, length, 2);
  return c;
}
}  // namespace

TEST_F(Components, AnimationPlaysOnceThenStopsAtItsEndPose) {
  auto& anim = go.AddComponent<Animation>();
  anim.playAutomatically = false;
  AnimationClip clip = ScaleClip("ShowBonusWord", WrapMode::Once);
  int halfway = 0;
  clip.events.push_back({0.5f, "half", [&] { ++halfway; }});
  anim.AddClip(clip);
  // With automatic play off, frames pass without starting the clip.
  Frames(3);
  EXPECT_FALSE(anim.isPlaying());

  ASSERT_TRUE(anim.Play("ShowBonusWord"));
  EXPECT_FLOAT_EQ(go.transform().localScale().x, 0);  // sampled at once
  EXPECT_FLOAT_EQ(go.transform().localScale().y, 1);  // not animated: left alone
  Run(0.25f);
  EXPECT_NEAR(go.transform().localScale().x, 0.5f, 1e-5f);
  EXPECT_TRUE(anim.IsPlaying("ShowBonusWord"));
  EXPECT_FALSE(anim.IsPlaying("BonusEnd"));
  // Playback stands at 0.25 s and the event is due at 0.5 s; the next quarter second lands exactly
  // on it.
  EXPECT_EQ(halfway, 0);
  Run(0.25f);
  EXPECT_EQ(halfway, 1);
  // Steps beyond the event must not fire it a second time in the same pass.
  e.Step(0.1f);
  e.Step(0.1f);
  EXPECT_EQ(halfway, 1);
  // These bring playback to 1.1 s, past the clip's end at 1 s. The pose is still set to the exact
  // end value, not lost in the step that overshoots.
  for (int i = 0; i < 4; ++i) e.Step(0.1f);
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_FLOAT_EQ(go.transform().localScale().x, 2);

  // An unknown clip is refused and leaves playback as it was.
  ASSERT_TRUE(anim.Play());
  EXPECT_FALSE(anim.Play("BonusEnd"));
  EXPECT_TRUE(anim.IsPlaying("ShowBonusWord"));
}

TEST_F(Components, LoopingClipWrapsAndFiresEventsEveryCycle) {
  auto& anim = go.AddComponent<Animation>();
  AnimationClip clip = ScaleClip("Pulse", WrapMode::Loop);
  std::vector<std::string> fired;
  clip.events.push_back({0.0f, "start", [&] { fired.push_back("start"); }});
  clip.events.push_back({0.5f, "mid", [&] { fired.push_back("mid"); }});
  anim.AddClip(clip);
  Frames(1, 0.1f);  // playAutomatically: the first tick starts the default clip
  EXPECT_TRUE(anim.IsPlaying("Pulse"));
  for (int i = 0; i < 24; ++i) e.Step(0.1f);  // to 2.5 s of playback
  EXPECT_TRUE(anim.isPlaying());
  // The first tick also advances time, so 25 steps of 0.1 give 2.5 s; two full cycles are taken
  // off and 0.5 remains.
  EXPECT_NEAR(anim.time(), 0.5f, 1e-4f);
  EXPECT_NEAR(go.transform().localScale().x, 1.0f, 1e-4f);
  // Start fires at 0, 1 and 2 s and mid at 0.5, 1.5 and 2.5 s, so an event at time 0 fires in the
  // first cycle too, and again at each wrap.
  EXPECT_EQ(fired, (std::vector<std::string>{"start", "mid", "start", "mid", "start", "mid"}));
}

TEST_F(Components, ClampForeverHoldsTheEndAndKeepsPlaying) {
  auto& anim = go.AddComponent<Animation>();
  anim.playAutomatically = false;
  anim.AddClip(ScaleClip("Hold", WrapMode::ClampForever, 0.5f));
  anim.Play("Hold");
  // A full second, twice the clip's length; a clip played once would have stopped by now.
  Frames(60);
  EXPECT_TRUE(anim.IsPlaying("Hold"));
  EXPECT_FLOAT_EQ(go.transform().localScale().x, 2);
}

TEST_F(Components, ClipAlphaAndRotationReachTheObjectAndItsChildren) {
  auto& sprite = go.AddComponent<SpriteRenderer>();
  auto& child = e.CreateGameObject("label", &go.transform());
  auto& label = child.AddComponent<TextLabel>();
  auto& image = child.AddComponent<Image>();
  auto& anim = go.AddComponent<Animation>();
  anim.playAutomatically = false;
  AnimationClip fade;
  fade.name = "BonusEnd";
  fade.alpha = AnimationCurve::Linear(0, 1, 1, 0);
  fade.localEulerAngles.z = AnimationCurve::Linear(0, 0, 1, 90);
  anim.AddClip(fade);
  anim.Play("BonusEnd");
  Run(0.5f);
  // Halfway from 1 to 0. The one alpha curve drives the sprite on the object itself and both the
  // label and the image on its child.
  EXPECT_NEAR(sprite.color.a, 0.5f, 1e-5f);
  EXPECT_NEAR(label.color.a, 0.5f, 1e-5f);
  EXPECT_NEAR(image.color.a, 0.5f, 1e-5f);
  EXPECT_NEAR(go.transform().localEulerAngles().z, 45, 1e-3f);

  fade.alphaIncludesChildren = false;
  anim.AddClip(fade);  // replaces the clip of that name
  anim.Play("BonusEnd");
  // Play samples time 0 at once, so the sprite is back at 1, while the child keeps the 0.5 left by
  // the earlier run.
  EXPECT_FLOAT_EQ(sprite.color.a, 1);
  EXPECT_NEAR(label.color.a, 0.5f, 1e-5f);
}

TEST_F(Components, AnEventMayDestroyItsOwnObjectAtOnce) {
  auto& anim = go.AddComponent<Animation>();
  AnimationClip clip = ScaleClip("Die", WrapMode::Once, 0.1f);
  // A Ref turns empty when its object is destroyed, which makes it possible to check the outcome
  // afterwards; go itself would dangle.
  Ref<GameObject> ref = go;
  // Runs from inside the animation's own update, so the component must not touch itself once the
  // callback has destroyed it.
  clip.events.push_back({0.1f, "end", [&] { e.DestroyImmediate(ref.get()); }});
  anim.AddClip(clip);
  Frames(10);
  EXPECT_FALSE(ref);
}

TEST_F(Components, AnimatorKeepsParametersAndSwitchesNamedStates) {
  auto& animator = go.AddComponent<Animator>();
  animator.AddState("Idle", ScaleClip("idle", WrapMode::Loop));
  animator.AddState("Attention", ScaleClip("attention", WrapMode::Loop));
  animator.AddTransition("Idle", "Attention", "Nudge");
  // No state was asked for, so the animator enters the one added first.
  Frames(1);
  EXPECT_EQ(animator.currentState(), "Idle");

  animator.SetBool("Running", true);
  animator.SetFloat("Speed", 2.5f);
  EXPECT_TRUE(animator.GetBool("Running"));
  // A parameter that was never set reads as false.
  EXPECT_FALSE(animator.GetBool("Missing"));
  EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 2.5f);

  animator.SetTrigger("Nudge");
  Frames(1);
  EXPECT_EQ(animator.currentState(), "Attention");
  EXPECT_FALSE(animator.GetTrigger("Nudge"));  // consumed

  // Disabled, it holds its pose and time.
  float t = animator.stateTime();
  float sx = go.transform().localScale().x;
  animator.enabled = false;
  Frames(10);
  EXPECT_FLOAT_EQ(animator.stateTime(), t);
  EXPECT_FLOAT_EQ(go.transform().localScale().x, sx);
  animator.enabled = true;
  animator.speed = 2;
  e.Step(0.1f);
  // Time moves by step × speed, 0.1 × 2, and carries on from where it was held.
  EXPECT_NEAR(animator.stateTime(), t + 0.2f, 1e-5f);

  EXPECT_TRUE(animator.Play("Idle"));
  // A state that does not exist is refused, and the current one stays.
  EXPECT_FALSE(animator.Play("Nowhere"));
  EXPECT_EQ(animator.currentState(), "Idle");
}

// --- particles ---------------------------------------------------------------------

TEST_F(Components, ParticleEmissionSwitchStartsAndStopsNewParticles) {
  auto& ps = go.AddComponent<ParticleSystem>();
  ps.playOnAwake = false;
  ps.emission().rateOverTime = 20;
  ps.startLifetime = 0.5f;
  Frames(30);
  // A rate alone makes nothing; the system has to be played as well.
  EXPECT_EQ(ps.particleCount(), 0);

  ps.Play();
  ps.emission().enabled = false;  // the coin shower starts switched off
  Frames(30);
  // Playing and emitting are separate: with emission off the system runs on without new particles.
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);

  ps.emission().enabled = true;
  Frames(60);  // one second at 20/s with half-second lives: about ten alive
  // One either way, because a birth or a death can fall on the frame boundary.
  EXPECT_NEAR(ps.particleCount(), 10, 1);
  for (const auto& p : ps.particles()) EXPECT_LT(p.age, ps.startLifetime);

  ps.emission().enabled = false;
  // 31 frames are about 0.517 s, just over the half-second life of the youngest particle.
  Frames(31);
  EXPECT_EQ(ps.particleCount(), 0);  // the last ones ran out their lives
  EXPECT_TRUE(ps.isPlaying());
}

TEST_F(Components, NonLoopingBurstEndsAfterItsDurationAndLastParticle) {
  auto& ps = go.AddComponent<ParticleSystem>();  // plays on awake
  ps.loop = false;
  ps.duration = 1;
  ps.startLifetime = 1.5f;
  ps.emission().rateOverTime = 0;
  // A burst is a time and a count: 25 particles at the very start. With the rate at 0 they are the
  // only ones.
  ps.emission().bursts = {{0, 25}};
  ps.gravityModifier = 1;
  Frames(1);
  EXPECT_EQ(ps.particleCount(), 25);
  // 61 frames in all is just past the one-second duration, so emission is over, but the particles
  // live until 1.5 s.
  Frames(60);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());  // particles still alive
  // At 101 frames, about 1.68 s, the last particle has died, and that ends the system.
  Frames(40);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(Components, LoopingBurstRepeatsEachCycleAndTheStreamIsSeeded) {
  auto& a = go.AddComponent<ParticleSystem>();
  auto& other = e.CreateGameObject("other");
  auto& b = other.AddComponent<ParticleSystem>();
  for (ParticleSystem* ps : {&a, &b}) {
    ps->duration = 0.5f;
    ps->startLifetime = 10;
    ps->emission().rateOverTime = 0;
    ps->emission().bursts = {{0.1f, 4}};
    ps->randomSeed = 7;
  }
  Frames(60);
  // Cycles of 0.5 s with a burst at 0.1 put bursts at 0.1 and 0.6 s within this second: 2 × 4 = 8.
  // The ten-second life keeps them all for the count.
  EXPECT_EQ(a.particleCount(), 8);
  ASSERT_EQ(b.particleCount(), 8);
  // A tolerance of 0: with the same seed and the same steps the two systems must agree to the last
  // bit.
  for (int i = 0; i < 8; ++i) ExpectVec(a.particles()[i].position, b.particles()[i].position, 0);
  // The spread gives the particles different directions.
  EXPECT_NE(a.particles()[0].velocity.x, a.particles()[1].velocity.x);

  // Passing true also removes the living particles, which had about nine seconds left.
  a.Stop(true);
  EXPECT_FALSE(a.IsAlive());
}

// --- audio ---------------------------------------------------------------------------

TEST_F(Components, SoundStopsWhenItsClipHasPlayedLoopsWrap) {
  auto& src = go.AddComponent<AudioSource>();
  src.playOnAwake = false;
  src.clip = {"reel_stop", 0.5f};
  Frames(2);
  EXPECT_FALSE(src.isPlaying());
  src.Play();
  // Every Play gives a new serial, so a sound started again can be told from one that just went
  // on.
  const uint64_t serial = src.playSerial();
  Run(0.25f);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_FLOAT_EQ(src.time(), 0.25f);
  // The total of 0.625 s is past the 0.5 s clip, and without looping that ends it.
  Run(0.375f);
  EXPECT_FALSE(src.isPlaying());

  src.loop = true;
  src.pitch = 2;
  src.Play();
  EXPECT_NE(src.playSerial(), serial);
  // 0.75 less one clip length of 0.5 leaves the 0.25 checked below.
  Run(0.375f);  // 0.75 s of clip at double speed: wrapped
  EXPECT_TRUE(src.isPlaying());
  EXPECT_FLOAT_EQ(src.time(), 0.25f);
  src.Stop();
  EXPECT_FALSE(src.isPlaying());

  src.clip = {};
  src.Play();  // no clip: nothing plays
  EXPECT_FALSE(src.isPlaying());
}

TEST_F(Components, OneShotsRunOnTheirOwnClocks) {
  auto& src = go.AddComponent<AudioSource>();
  src.playOnAwake = false;
  src.PlayOneShot({"coin", 0.25f}, 0.5f);
  Run(0.125f);
  src.PlayOneShot({"chest", 0.375f});
  ASSERT_EQ(src.oneShots().size(), 2u);
  EXPECT_FLOAT_EQ(src.oneShots()[0].volumeScale, 0.5f);
  // Ids grow in the order the one-shots were started, so a later one can be told from an earlier
  // one.
  EXPECT_LT(src.oneShots()[0].id, src.oneShots()[1].id);
  EXPECT_TRUE(src.isPlaying());
  // The coin is now 0.3125 s old and past its 0.25 s; the chest, started later, is at 0.1875 s of
  // 0.375.
  Run(0.1875f);
  ASSERT_EQ(src.oneShots().size(), 1u);
  EXPECT_EQ(src.oneShots()[0].clip.name, "chest");
  Run(0.25f);
  EXPECT_FALSE(src.isPlaying());

  src.PlayOneShot({"coin", 0.2f});
  src.Stop();  // stops one-shots too
  EXPECT_TRUE(src.oneShots().empty());
}

TEST_F(Components, GlobalPauseFreezesEverySourceAndVolumeScales) {
  auto& src = go.AddComponent<AudioSource>();
  src.clip = {"spin_music", 1.0f};  // plays on awake
  src.volume = 0.8f;
  Run(0.25f);
  ASSERT_TRUE(src.isPlaying());
  ASSERT_EQ(src.listener(), &e.audio());  // wired on attach

  e.audio().pause = true;
  // Two and a half seconds under pause, longer than the clip, so time that leaked through would
  // show.
  for (int i = 0; i < 10; ++i) Run(0.25f);
  EXPECT_TRUE(src.heldByListener());
  EXPECT_FLOAT_EQ(src.time(), 0.25f);
  e.audio().pause = false;
  Run(0.25f);
  EXPECT_FLOAT_EQ(src.time(), 0.5f);

  src.Pause();
  EXPECT_FALSE(src.isPlaying());
  // This quarter second passes while the source itself is paused, so its time is still 0.5 after
  // UnPause.
  Run(0.25f);
  src.UnPause();
  EXPECT_FLOAT_EQ(src.time(), 0.5f);

  e.audio().volume = 0.5f;
  // The source's 0.8 times the listener's 0.5; mute then gives 0 whatever the two volumes are.
  EXPECT_FLOAT_EQ(src.effectiveVolume(), 0.4f);
  src.mute = true;
  EXPECT_FLOAT_EQ(src.effectiveVolume(), 0);
}

// --- renderers -------------------------------------------------------------------------

TEST_F(Components, SpriteBoundsFollowPivotScaleAndRotation) {
  auto& r = go.AddComponent<SpriteRenderer>();
  EXPECT_EQ(r.bounds().size(), Vec3{});  // no sprite
  // A sprite of 2 × 1 units with its pivot in the lower left corner, so it extends right and up
  // from the object's position.
  r.sprite = {"chest_closed", {2, 1}, {0, 0}};
  go.transform().SetPosition({10, 5, 0});
  Bounds b = r.bounds();
  ExpectVec(b.min(), {10, 5, 0});
  ExpectVec(b.max(), {12, 6, 0});

  go.transform().SetLocalScale({2, 3, 1});
  go.transform().SetLocalEulerAngles({0, 0, 90});
  b = r.bounds();  // 4 × 3 turned a quarter: x from -3 to 0, y from 0 to 4
  ExpectVec(b.min(), {7, 5, 0});
  ExpectVec(b.max(), {10, 9, 0});

  r.color = {1, 0.5f, 1, 1};
  r.material.color = {0.5f, 1, 1, 0.5f};
  // The sprite's and the material's colours are multiplied channel by channel, alpha included.
  ExpectColor(r.drawColor(), {0.5f, 0.5f, 1, 0.5f});
}

TEST_F(Components, TextLabelBoundsEstimateFromFontMetrics) {
  auto& label = go.AddComponent<TextLabel>();
  label.fontSize = 10;
  label.characterSize = 1;  // one world unit per line
  label.text = "<color=yellow>X5</color>-50\nX4";
  label.anchor = TextAnchor::MiddleCenter;
  go.transform().SetPosition({1, 1, 0});
  Vec2 s = label.EstimatedSize();
  // Five characters, X5-50, are the longer line, each estimated at 0.6 of the line height.
  EXPECT_NEAR(s.x, 5 * 0.6f, 1e-5f);  // the markup takes no room
  EXPECT_NEAR(s.y, 2, 1e-5f);
  Bounds b = label.bounds();
  ExpectVec(b.center, {1, 1, 0});
  EXPECT_NEAR(b.extents.x, 1.5f, 1e-5f);

  label.richText = false;
  EXPECT_EQ(label.displayText(), label.text);
  // With rich text off the tags are shown as characters, so they now take up width.
  EXPECT_GT(label.EstimatedSize().x, s.x);
  // A size of 0 stands for the default size.
  label.fontSize = 0;
  EXPECT_EQ(label.effectiveFontSize(), TextLabel::kDefaultFontSize);
}

TEST_F(Components, LineAndMeshRenderersGiveWorldGeometry) {
  auto& line = go.AddComponent<LineRenderer>();
  go.transform().SetPosition({0, 0, -2});
  // The count comes first, because it makes the slots that SetPosition fills.
  line.SetPositionCount(2);
  line.SetPosition(0, {1, 0, 0});
  line.SetPosition(1, {0, 1, 0});
  line.SetPosition(5, {9, 9, 9});  // out of range: ignored
  // In world space the points are taken as they are, and the object's z of -2 does not count; once
  // that is off, the same points are moved by the transform.
  EXPECT_EQ(line.WorldPositions()[0], (Vec3{1, 0, 0}));
  line.useWorldSpace = false;
  EXPECT_EQ(line.WorldPositions()[1], (Vec3{0, 1, -2}));

  auto& card = e.CreateGameObject("Card");
  auto& filter = card.AddComponent<MeshFilter>();
  auto& renderer = card.AddComponent<MeshRenderer>();
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  // The square's two triangles go into separate submeshes, which is why the count below is 2.
  mesh->SetTriangles({0, 2, 1}, 0);
  mesh->SetTriangles({0, 3, 2}, 1);
  mesh->RecalculateBounds();
  mesh->RecalculateNormals();
  filter.mesh = mesh;
  EXPECT_EQ(mesh->subMeshCount(), 2);
  EXPECT_EQ(mesh->Validate(), "");
  ExpectVec(mesh->normals[0], {0, 0, -1});  // wound clockwise seen from -z: faces -z
  card.transform().SetPosition({5, 0, 0});
  ExpectVec(renderer.bounds().center, {5, 0, 0});
  ExpectVec(renderer.bounds().extents, {1, 1, 0});
  renderer.material().mainTexture = {"cards", 512, 512};
  // The mesh has two submeshes, yet asking for the material leaves a single entry in the list.
  EXPECT_EQ(renderer.materials.size(), 1u);

  // One uv for four vertices: a list that is not empty must match the vertex count, and the
  // message names what is wrong.
  mesh->uv = {{0, 0}};
  EXPECT_NE(mesh->Validate().find("uv count"), std::string::npos);
  mesh->uv.clear();
  // Vertex indices run from 0 to 3 here, so 7 points past the end.
  mesh->SetTriangles({0, 1, 7}, 1);
  EXPECT_NE(mesh->Validate().find("out of range"), std::string::npos);
  mesh->RecalculateNormals();  // skips the bad triangle instead of reading past the vertices
}

// --- screen UI --------------------------------------------------------------------------

TEST_F(Components, UiRectsAnchorToTheScreenAndFollowTheTransform) {
  const Vec2 screen{600, 1000};
  auto& rect = go.AddComponent<RectTransformData>();
  auto& image = go.AddComponent<Image>();
  EXPECT_EQ(image.ScreenRect(screen), (Rect{250, 450, 100, 100}));  // centred by default

  rect.anchorMin = {0, 1};
  rect.anchorMax = {1, 1};  // stretched along the top edge
  rect.pivot = {0.5f, 1};
  rect.sizeDelta = {-20, 80};
  rect.anchoredPosition = {0, -10};
  // The width is the anchors' 600 plus -20, centred, so it starts at 10. The pivot is on the top
  // edge at 1000 - 10 = 990, and 80 below that is 910.
  EXPECT_EQ(image.ScreenRect(screen), (Rect{10, 910, 580, 80}));
  EXPECT_TRUE(image.Contains({300, 950}, screen));
  EXPECT_FALSE(image.Contains({300, 995}, screen));

  go.transform().SetLocalScale({0.5f, 0.5f, 1});  // an attention pulse shrinks it about its pivot
  // Halved about the pivot at (300, 990): the top edge stays, 290 wide starts at 300 - 145 = 155,
  // and 40 high starts at 950.
  EXPECT_EQ(image.ScreenRect(screen), (Rect{155, 950, 290, 40}));

  image.type = Image::Type::Filled;
  image.fillAmount = 1.7f;
  EXPECT_FLOAT_EQ(image.clampedFill(), 1);
  image.fillAmount = 0.25f;
  // A quarter of the width of 290 is 72.5, filled from the left edge.
  EXPECT_EQ(image.FilledScreenRect(screen), (Rect{155, 950, 72.5f, 40}));

  auto& bare = e.CreateGameObject("bare").AddComponent<UiText>();
  // Without a RectTransformData on the object there is no place on the screen, so the rectangle is
  // empty.
  EXPECT_EQ(bare.ScreenRect(screen), Rect{});
}

TEST_F(Components, ButtonRunsListenersOnlyWhenInteractable) {
  go.AddComponent<RectTransformData>();
  auto& image = go.AddComponent<Image>();
  image.sprite = {"button_rest"};
  auto& button = go.AddComponent<Button>();
  std::vector<std::string> calls;
  int once = 0;
  // Captured by reference because the id is known only when AddListener returns; by the time of a
  // click it has been assigned.
  once = button.onClick.AddListener([&] {
    calls.push_back("once");
    button.onClick.RemoveListener(once);  // a listener may remove itself
  });
  button.onClick.AddListener([&] { calls.push_back("always"); });
  EXPECT_TRUE(button.Click());
  EXPECT_TRUE(button.Click());
  // The first click runs both listeners, so the removal in mid-call does not make it skip the next
  // one. The second click finds just the remaining one.
  EXPECT_EQ(calls, (std::vector<std::string>{"once", "always", "always"}));

  button.interactable = false;
  EXPECT_FALSE(button.Click());
  // The refused click ran no listener, so there are still three calls.
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(button.state(), Button::State::Disabled);

  button.transition = Button::Transition::SpriteSwap;
  button.disabledSprite = {"button_off"};
  EXPECT_EQ(button.StateSprite().name, "button_off");
  button.interactable = true;
  button.SetPressed(true);
  EXPECT_EQ(button.StateSprite().name, "button_rest");  // no pressed sprite: the image's own
  button.pressedSprite = {"button_lit"};
  EXPECT_EQ(button.StateSprite().name, "button_lit");
}

TEST_F(Components, DropdownOpensPicksAndNotifiesOnChange) {
  const Vec2 screen{600, 1000};
  auto& rect = go.AddComponent<RectTransformData>();
  rect.sizeDelta = {200, 40};  // 200..400 × 480..520
  auto& dd = go.AddComponent<Dropdown>();
  dd.AddOptions({"Theme1", "Theme2", "Theme3", "Theme4", "Theme5"});
  std::vector<int> changes;
  dd.onValueChanged.AddListener([&](int v) { changes.push_back(v); });
  EXPECT_EQ(dd.captionText(), "Theme1");

  // A press outside the closed box is not taken, and the list stays shut.
  EXPECT_FALSE(dd.PressAt({10, 10}, screen));
  EXPECT_TRUE(dd.PressAt({300, 500}, screen));
  EXPECT_TRUE(dd.isExpanded());
  // Items as high as the box hang below its lower edge at 480: the first covers 440..480, the
  // second 400..440, so 380 falls in the third, index 2.
  EXPECT_TRUE(dd.PressAt({300, 380}, screen));  // third item: 360..400
  EXPECT_FALSE(dd.isExpanded());
  EXPECT_EQ(dd.value(), 2);
  dd.SetValue(2);   // unchanged: no call
  dd.SetValue(99);  // clamped to the last option
  dd.SetValueWithoutNotify(0);
  // The 2 comes from the press and the 4 from the clamped 99; the last change to 0 was silent,
  // though the caption follows it.
  EXPECT_EQ(changes, (std::vector<int>{2, 4}));
  EXPECT_EQ(dd.captionText(), "Theme1");
}
