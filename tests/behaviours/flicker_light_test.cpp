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
    int switchesPerEight;  // whole periods in eight frames, as a fraction of 8: floor(k * this / 8)
    bool startOn;
  };
  // 0.25 s at 60 fps: every 15 frames; 0.125 s: every 7.5 frames (8, 15, 23, 30, ...);
  // 0.1 s at 16 fps: the first frame at or after each tenth (2, 4, 5, 7, 8, ...).
  const Case cases[] = {
      {0.25f, 1.0 / 60, 0, true}, {0.125f, 1.0 / 60, 0, false}, {0.1f, 1.0 / 16, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "period " << c.period << " step " << c.step);
    auto& go = e.CreateGameObject("lamp");
    auto& light = go.AddComponent<Light>();
    light.enabled = c.startOn;
    auto& f = go.AddComponent<FlickerLight>();
    f.period = c.period;
    Frames(1, c.step);  // the first frame: the count starts here
    // Whole periods after k further frames, in exact integers.
    auto turns = [&](int k) {
      if (c.switchesPerEight) return k * c.switchesPerEight / 8;
      const int framesTimesTwo = static_cast<int>(std::lround(2 * c.period / c.step));  // 30 or 15
      return 2 * k / framesTimesTwo;
    };
    for (int k = 0; k <= 90; ++k) {
      if (k > 0) Frames(1, c.step);
      const bool expectOn = (turns(k) % 2 == 0) == c.startOn;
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
