// The slot scene drawn offscreen: a real frame, and a different one once the reels spin.
#include <gtest/gtest.h>

#include <set>

#include "app/game_session.hpp"
#include "platform/backend/sdl/sdl_runner.hpp"
#include "platform/backend/sdl/spin_key.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace {

TEST(SlotSceneSmoke, PlomvaleDrawsAndChangesWhenTheReelsSpin) {
  slots::SessionOptions so;
  so.seed = 7;
  so.inMemorySettings = true;
  so.startScene = "Plomvale";
  std::string error;
  auto session = slots::OpenSession(so, &error);
  ASSERT_TRUE(session) << error;  // a missing scene fails here, it is not skipped
  eng::Engine& e = *session->engine;
  eng::sdl::SdlRunOptions ro;
  ro.offscreen = true;
  ro.audio = false;
  auto runner = eng::sdl::SdlRunner::Open(e, ro, &error);
  ASSERT_TRUE(runner) << error;

  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) runner->Frame(1.0f / 60.0f, false);
  };
  frames(60);
  int w = 0, h = 0;
  std::vector<uint32_t> before = runner->ReadPixels(&w, &h);
  ASSERT_EQ(before.size(), static_cast<size_t>(600 * 1024));
  std::set<uint32_t> colours(before.begin(), before.end());
  EXPECT_GT(colours.size(), 200u) << "a blank frame";
  EXPECT_GT(runner->stats().sprites, 30);

  // The spin key's path: a tap on the spin button must start the spin.
  auto* machine = e.FindObjectOfType<slots::OrventSlots>();
  ASSERT_NE(machine, nullptr);
  ASSERT_TRUE(eng::sdl::PressSpinButton(e)) << "no spin button found";
  frames(3);
  ASSERT_TRUE(machine->spinning) << "the tap on the spin button did not start a spin";
  frames(20);
  std::vector<uint32_t> during = runner->ReadPixels(&w, &h);
  size_t changed = 0;
  for (size_t i = 0; i < before.size() && i < during.size(); ++i) changed += before[i] != during[i];
  EXPECT_GT(changed, 5000u) << "the frame did not change with the spin";
}

}  // namespace
