// Space presses the spin button by tapping where it shows, the same path a finger takes.
#include <gtest/gtest.h>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/backend/sdl/spin_key.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/physics.hpp"

using namespace eng;

namespace {

// Checks that the spin button is pressed by a tap at its projected screen point, and that the
// press is refused when there is no button to see. The counter sits on the same object as the
// collider, so its totals show that the tap went through the engine's input and reached the
// button. The tap is only queued by the press call; the frames run afterwards deliver it.
struct SpinPressCounter final : Behaviour {
  int downs = 0, ups = 0;
  void OnMouseDown() override { ++downs; }
  void OnMouseUp() override { ++ups; }
};

TEST(SpinKey, TapsTheSpinButtonThroughTheSlotCamera) {
  Engine e;
  // The slot camera sees the button off centre; a second camera elsewhere must not be used.
  auto& other = e.CreateGameObject("Main Camera");
  // A lookup by this tag would pick the wrong camera, whose view is centred about 98 units from
  // the button.
  other.tag = "MainCamera";
  other.transform().SetPosition({100, 0, -10});
  other.AddComponent<Camera>();
  auto& slotCam = e.CreateGameObject("SlotCamera");
  slotCam.transform().SetPosition({0, 0, -10});
  slotCam.AddComponent<Camera>().depth = 1;
  auto& button = e.CreateGameObject("Spin Button");
  button.transform().SetPosition({1.5f, -3, 0});
  button.AddComponent<BoxCollider>();
  auto& counter = button.AddComponent<SpinPressCounter>();
  HeadlessRunner run(e);
  run.RunFrames(1);

  auto p = sdl::SpinButtonScreenPoint(e);
  ASSERT_TRUE(p);
  Vec3 expected = slotCam.GetComponent<Camera>()->WorldToScreenPoint({1.5f, -3, 0});
  EXPECT_NEAR(p->x, expected.x, 0.01);
  EXPECT_NEAR(p->y, expected.y, 0.01);
  ASSERT_TRUE(sdl::PressSpinButton(e));
  run.RunFrames(2);
  // Exactly one of each: the tap is released again and does not repeat over the two frames.
  EXPECT_EQ(counter.downs, 1);
  EXPECT_EQ(counter.ups, 1);
}

TEST(SpinKey, NothingToPressWithoutAVisibleButton) {
  Engine e;
  auto& cam = e.CreateGameObject("Main Camera");
  cam.transform().SetPosition({0, 0, -10});
  cam.AddComponent<Camera>();
  EXPECT_FALSE(sdl::PressSpinButton(e));
  auto& button = e.CreateGameObject("Spin Button");
  button.transform().SetPosition({50, 0, 0});  // off screen
  EXPECT_FALSE(sdl::PressSpinButton(e));
  // Back in front of the camera, so only the inactive state is left to refuse the press.
  button.transform().SetPosition({0, 0, 0});
  button.SetActive(false);  // hidden
  EXPECT_FALSE(sdl::PressSpinButton(e));
}

}  // namespace
