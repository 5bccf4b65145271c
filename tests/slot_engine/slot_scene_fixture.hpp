#pragma once
// A headless "Plomvale" with a seeded engine and in-memory settings, plus
// helpers that put a chosen face under the spin that just started.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/plomvale_scene.hpp"

namespace slots::testing {

// Symbol indices of the scene's table used by the tests.
inline constexpr int kCopper = 0;    // Normal, xFive 50
inline constexpr int kScatter = 7;
inline constexpr int kBonus = 8;
inline constexpr int kWildTail = 9;  // three pieces: 9, 10, 11

class SlotScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.random().Seed(7);
    RegisterPlomvaleScene(engine);
    engine.LoadSceneNow(kPlomvaleSceneName);
    run.RunFrames(1);  // the start routine
    m = engine.FindObjectOfType<OrventSlots>();
    ASSERT_NE(m, nullptr);
    u = m->userData.get();
    ASSERT_NE(u, nullptr);
  }

  // Replaces the face the spin will show and judges it again, as if the
  // strips had been drawn that way.
  void ForceFace(const std::array<int, 20>& face) {
    m->faceIcons.assign(face.begin(), face.end());
    m->tempScatter = 0;
    m->CalculatePayout();
  }

  // Each reel shows one symbol in all four rows.
  static std::array<int, 20> Columns(std::array<int, 5> perReel) {
    std::array<int, 20> f{};
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 4; ++k) f[static_cast<size_t>(r * 4 + k)] = perReel[static_cast<size_t>(r)];
    return f;
  }
  // A face without any paying run: neighbouring reels never share a symbol.
  static std::array<int, 20> LosingFace() { return Columns({0, 1, 2, 3, 4}); }

  bool Settle(double maxSeconds = 20) {
    const uint64_t before = m->settledSpins();
    return run.RunUntil([&] { return m->settledSpins() != before; }, maxSeconds);
  }

  void SpinFace(const std::array<int, 20>& face) {
    m->Spin(m->GetTotalBet());
    ASSERT_TRUE(m->spinning);
    ForceFace(face);
    ASSERT_TRUE(Settle());
  }

  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  OrventSlots* m = nullptr;
  UserData* u = nullptr;
};

}  // namespace slots::testing
