// FlickerLight: the light turns over on its period, counted from its first
// frame, whatever the frame length.
#include <cmath>

#include "behaviour_fixture.hpp"
#include "platform/engine/behaviours/flicker_light.hpp"

using namespace eng;

namespace {
struct Flicker : slots_test::BehaviourTest {};
}  // namespace

TEST_F(Flicker, SwitchesOnEveryWholePeriodOverManyFrames) {
  struct Case {
    float period;
    double step;
    int num, den;  // whole periods after k frames: k * num / den, in exact integers
    bool startOn;
    int frames;
  };
  const Case cases[] = {
      {0.25f, 1.0 / 60, 1, 15, true, 90},    // every 15 frames
      {0.125f, 1.0 / 60, 2, 15, false, 90},  // every 7.5 frames: 8, 15, 23, 30, ...
      {0.1f, 1.0 / 16, 5, 8, true, 90},      // the first frame at or after each tenth: 2, 4, 5, 7, 8, ...
      // 1/50 s rounds down as a float, so game time falls ever further short
      // of whole seconds; each switch must still land on its own frame.
      {1.0f, 1.0 / 50, 1, 50, true, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "period " << c.period << " step " << c.step);
    auto& go = e.CreateGameObject("lamp");
    auto& light = go.AddComponent<Light>();
    light.enabled = c.startOn;
    auto& f = go.AddComponent<FlickerLight>();
    f.period = c.period;
    Frames(1, c.step);  // the first frame: the count starts here
    for (int k = 0; k <= c.frames; ++k) {
      if (k > 0) Frames(1, c.step);
      const bool expectOn = (k * c.num / c.den % 2 == 0) == c.startOn;
      ASSERT_EQ(light.enabled, expectOn) << "frame " << k;
    }
    e.DestroyImmediate(&go);
  }
}

TEST_F(Flicker, DisablingPutsTheLightBackAndEnablingStartsAFreshCount) {
  auto& lampGo = e.CreateGameObject("lamp");
  auto& light = lampGo.AddComponent<Light>();
  // The switch may sit elsewhere and point at the light.
  auto& f = e.CreateGameObject("switch").AddComponent<FlickerLight>();
  f.light = &light;
  f.period = 0.25f;
  Frames(16);  // one period in: off
  ASSERT_FALSE(light.enabled);
  f.SetEnabled(false);
  EXPECT_TRUE(light.enabled);
  Frames(30);
  EXPECT_TRUE(light.enabled);  // left alone while disabled
  f.SetEnabled(true);
  Frames(15);  // frames 0 ... 14 of the new count: on
  EXPECT_TRUE(light.enabled);
  Frames(1);
  EXPECT_FALSE(light.enabled);
}

TEST_F(Flicker, WithoutALightOrAPeriodItWarnsOnceAndTouchesNothing) {
  for (float period : {0.0f, -1.0f, NAN, INFINITY}) {
    SCOPED_TRACE(period);
    auto& go = e.CreateGameObject("lamp");
    auto& light = go.AddComponent<Light>();
    go.AddComponent<FlickerLight>().period = period;
    Frames(40);
    EXPECT_TRUE(light.enabled);
    e.DestroyImmediate(&go);
  }
  e.CreateGameObject("dark").AddComponent<FlickerLight>();
  Frames(40);
  EXPECT_EQ(log.lines().size(), 5u);
  EXPECT_TRUE(log.Contains("warning: FlickerLight on 'dark' has no light to switch"));
  EXPECT_TRUE(log.Contains("warning: FlickerLight on 'lamp' has a period that is not a finite number above 0"));
}
