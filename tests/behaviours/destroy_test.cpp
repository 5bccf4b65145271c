// DestroyAfter and DestroyWhenParticlesEnd: the object goes at the right
// frame, not one early, and never takes anything else with it.
#include <cmath>

#include "behaviour_fixture.hpp"
#include "platform/engine/behaviours/destroy_after.hpp"
#include "platform/engine/behaviours/destroy_when_particles_end.hpp"
#include "platform/engine/render_components.hpp"

using namespace eng;

namespace {
struct Destroying : slots_test::BehaviourTest {
  // A short burst: emits for `duration`, each particle lives `lifetime`.
  ParticleSystem& Effect(GameObject& go, float duration = 0.5f, float lifetime = 0.25f, bool loop = false) {
    auto& p = go.AddComponent<ParticleSystem>();
    p.duration = duration;
    p.startLifetime = lifetime;
    p.loop = loop;
    p.emission().rateOverTime = 40;
    return p;
  }
};
}  // namespace

TEST_F(Destroying, AfterItsDelayCountedFromTheFirstFrameAndNotAFrameSooner) {
  struct Case {
    float delay;
    double step;
    int lastFrameAlive;  // frames run (the first included) with the object still there
  };
  const Case cases[] = {
      {0.5f, 1.0 / 60, 30},  // started at 1/60 s, due at 31/60 s
      {0.3f, 1.0 / 16, 5},   // due at 0.3625 s: frame 6 (0.375 s) is the first at or after it
      {0.25f, 1.0 / 16, 4},  // due exactly on frame 5
      {0, 1.0 / 60, 0},      // at the end of the first frame
      {-1, 1.0 / 60, 0},
      {NAN, 1.0 / 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << " step " << c.step);
    Ref<GameObject> go = &e.CreateGameObject("spark");
    go->AddComponent<DestroyAfter>().delay = c.delay;
    if (c.lastFrameAlive > 0) {
      Frames(c.lastFrameAlive, c.step);
      ASSERT_TRUE(go);
    }
    Frames(1, c.step);
    EXPECT_FALSE(go);
  }
}

TEST_F(Destroying, AHiddenObjectStartsCountingWhenShown) {
  Ref<GameObject> go = &e.CreateGameObject("banner");
  go->SetActive(false);
  go->AddComponent<DestroyAfter>().delay = 0.5f;
  Frames(120);
  ASSERT_TRUE(go);
  go->SetActive(true);
  Frames(30);
  EXPECT_TRUE(go);
  Frames(1);
  EXPECT_FALSE(go);
}

TEST_F(Destroying, AnObjectGoneBeforeItsTimeLeavesItsSlotsNextTenantAlone) {
  Ref<GameObject> first = &e.CreateGameObject("spark");
  first->AddComponent<DestroyAfter>().delay = 0.5f;
  Frames(10);
  e.DestroyImmediate(first.get());
  Frames(1);
  // New objects reuse the freed slots in the engine's table.
  Ref<GameObject> next = &e.CreateGameObject("next");
  next->AddComponent<SpriteRenderer>();
  Frames(60);
  EXPECT_FALSE(first);
  EXPECT_TRUE(next);
  EXPECT_NE(next->GetComponent<SpriteRenderer>(), nullptr);
}

TEST_F(Destroying, WhenItsEffectsHavePlayedAndTheirLastParticleHasDied) {
  struct Case {
    const char* what;
    bool childEffect;   // a second, longer effect on a child
    bool stopEarly;     // the game stops the effect part-way
  };
  const Case cases[] = {{"one effect", false, false}, {"waits for a longer child effect", true, false},
                        {"an effect stopped part-way still lets its particles die", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The witness is a twin that nothing destroys: it tells when the effect ends.
    Ref<GameObject> go = &e.CreateGameObject("burst");
    auto& witnessGo = e.CreateGameObject("witness");
    Effect(*go);
    ParticleSystem& witness = Effect(witnessGo);
    if (c.childEffect) {
      Effect(e.CreateGameObject("smoke", &go->transform()), 1.0f, 0.5f);
      Effect(e.CreateGameObject("smoke", &witnessGo.transform()), 1.0f, 0.5f);
    }
    go->AddComponent<DestroyWhenParticlesEnd>();
    bool ended = false;
    for (int frame = 0; frame < 300 && !ended; ++frame) {
      if (c.stopEarly && frame == 12) {
        go->GetComponent<ParticleSystem>()->Stop();
        witness.Stop();
      }
      Frames(1);
      ended = true;
      for (ParticleSystem* p : witnessGo.GetComponentsInChildren<ParticleSystem>()) ended = ended && !p->IsAlive();
      ASSERT_EQ(static_cast<bool>(go), !ended) << "frame " << frame;
    }
    EXPECT_TRUE(ended);
    e.DestroyImmediate(&witnessGo);
  }
}

TEST_F(Destroying, AnEffectNotYetFiredOrLoopingKeepsItsObject) {
  Ref<GameObject> waiting = &e.CreateGameObject("waiting");
  Effect(*waiting).playOnAwake = false;
  waiting->AddComponent<DestroyWhenParticlesEnd>();
  Ref<GameObject> looping = &e.CreateGameObject("looping");
  Effect(*looping, 0.5f, 0.25f, true);
  looping->AddComponent<DestroyWhenParticlesEnd>();
  Ref<GameObject> bare = &e.CreateGameObject("bare");
  bare->AddComponent<DestroyWhenParticlesEnd>();
  Frames(300);
  EXPECT_TRUE(waiting);
  EXPECT_TRUE(looping);
  EXPECT_TRUE(bare);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning: DestroyWhenParticlesEnd on 'bare' has no particle effect to wait for"});
  // Fired at last, the waiting one goes once it has run out.
  waiting->GetComponent<ParticleSystem>()->Play();
  Frames(60);
  EXPECT_FALSE(waiting);
}
