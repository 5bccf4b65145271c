// The wheel of fortune as a player meets it in its scene: the draw, the
// turn, the pointer on the pins and slices through the real 2D physics, the
// purse and the hand-off, the themes, the back key and the free-spin timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/physics2d/physics2d.hpp"
#include "wheel/spin_turn_timer.hpp"
#include "wheel_fixture.hpp"

namespace Rondavix::testing {
namespace {

using WheelScene = WheelStage;

TEST_F(WheelScene, AFirstVisitShowsAFullPurseSixteenSlicesAndOneFreeSpin) {
  Load();
  EXPECT_EQ(ui->Coins(), 3000);
  EXPECT_EQ(Label("Canvas/Purse/CoinsText"), "3000");
  EXPECT_EQ(ui->spinTurnType, TurnType::FreeOnly);
  EXPECT_TRUE(Shown(kFreeSpin));
  EXPECT_FALSE(Shown(kPaidSpin));
  EXPECT_FALSE(Shown(kTimer));
  EXPECT_FALSE(Shown(kCollect));
  ASSERT_EQ(wheel->chunkSlices.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    ChunkSlice& s = Slice(i);
    EXPECT_EQ(s.myIndex, i);
    EXPECT_NEAR(Mod360(s.transform().localEulerAngles().z), Mod360(-22.5f * static_cast<float>(i)), 1e-3f);
    EXPECT_EQ(s.valueText->text, std::to_string(Record().rewarItem[static_cast<size_t>(i)].rewardQuantity));
    EXPECT_EQ(s.iconSpRend->sprite.name, Record().rewarItem[static_cast<size_t>(i)].rewardSprite.name);
  }
  // The purse is the wheel's own and comes back on the next visit.
  Tap(kFreeSpin);
  ASSERT_TRUE(ToTheEnd());
  const int purse = ui->Coins();
  EXPECT_GT(purse, 3000);
  Load();
  EXPECT_EQ(ui->Coins(), purse);
}

TEST_F(WheelScene, EverySliceIsEquallyLikelyWhateverItsReward) {
  // The draw alone: no physics, the longest frames the engine takes.
  engine.services().Remove<eng::Physics2DWorld>();
  Load();
  run.SetStep(0.1);
  eng::LogCapture log(engine.log());
  constexpr int kSpins = 480;
  std::map<int, int> seen;
  for (int n = 0; n < kSpins; ++n) {
    wheel->StartSpin();
    ASSERT_TRUE(ToTheEnd(20));
    ASSERT_EQ(wheel->SelectedReward(), wheel->drawnReward());
    ++seen[wheel->SelectedReward()];
  }
  ASSERT_EQ(seen.size(), 16u);
  const double expected = kSpins / 16.0;
  double chi2 = 0;
  for (const auto& [slice, count] : seen) chi2 += (count - expected) * (count - expected) / expected;
  EXPECT_LT(chi2, 37.70) << "15 degrees of freedom, p = 0.001";
  EXPECT_TRUE(log.Contains("You have won " + std::to_string(wheel->SelectedReward())));
}

// Frame lengths a device may give, by frame number.
struct FramePattern {
  const char* name;
  float (*dt)(int frame);
};
const FramePattern kFrames[] = {
    {"steady 60 a second", [](int) { return 1.0f / 60; }},
    {"slow 20 a second", [](int) { return 1.0f / 20; }},
    {"jittery", [](int f) {
       static const float kSteps[] = {1.0f / 240, 1.0f / 30, 1.0f / 90, 0.1f, 1.0f / 60, 0.013f};
       return kSteps[f % 6];
     }},
    {"a stall in the middle", [](int f) { return f == 120 ? 0.75f : 1.0f / 60; }},
};

TEST_F(WheelScene, ATurnLastsFiveOrTenSecondsAndEndsOnItsStopAngleWhateverTheFrames) {
  Load();
  for (const FramePattern& p : kFrames) {
    SCOPED_TRACE(p.name);
    std::set<int> lengths;
    for (int spin = 0; spin < 12 && lengths.size() < 2; ++spin) {
      wheel->StartSpin();
      ASSERT_TRUE(wheel->spinning);  // the first step ran at once
      const int factor = wheel->randomTime;
      // The turn counts the frame it started in.
      const double started = engine.time().time - engine.time().deltaTime;
      float longest = 0;
      for (int f = 0; wheel->spinning && f < 10000; ++f) {
        const float dt = p.dt(f);
        longest = std::max(longest, dt);
        engine.Step(dt);
      }
      ASSERT_FALSE(wheel->spinning);
      const double took = engine.time().time - started;
      EXPECT_GE(took, 5.0 * factor - 1e-3);
      // Within a frame, give or take the rounding of the summed frame times.
      EXPECT_LE(took, 5.0 * factor + 2 * longest + 1e-3);
      EXPECT_NEAR(Angle(), Mod360(wheel->maxAngle()), 0.01f);
      EXPECT_EQ(wheel->SelectedReward(), wheel->drawnReward());
      lengths.insert(factor);
    }
    EXPECT_EQ(lengths, (std::set<int>{1, 2}));
  }
}

TEST_F(WheelScene, ASecondTurnStartsFromTheFirstsRestAngle) {
  Load();
  run.SetStep(0.1);
  for (int spin = 0; spin < 3; ++spin) {
    SCOPED_TRACE(spin);
    const float rest = Angle();
    wheel->StartSpin();
    EXPECT_NEAR(Angle(), rest, 0.01f);  // no jump at the start
    ASSERT_TRUE(ToTheEnd());
    EXPECT_NEAR(Angle(), Mod360(wheel->maxAngle()), 0.01f);
    // At rest the paid slice sits where slice 0 starts.
    EXPECT_NEAR(Mod360(Slice(wheel->drawnReward()).transform().eulerAngles().z + 180.0f), 180.0f, 0.02f);
  }
}

// Every pin the pointer touches lights; the slice areas it passes light in
// turn; at rest it hangs free over the slice that is paid.
TEST_F(WheelScene, ThePointerTicksOnThePinsLightsTheSlicesAndRestsOverThePaidSlice) {
  Load();
  eng::GameObject* pointer = FindAny("Pointer");
  ASSERT_NE(pointer, nullptr);
  eng::LogCapture log(engine.log());
  for (int spin = 0; spin < 3; ++spin) {
    SCOPED_TRACE(spin);
    std::set<const eng::SpriteRenderer*> pinsLit;
    std::set<int> slicesLit;
    int ticking = 0;
    if (spin == 0) Tap(kFreeSpin);
    else wheel->StartSpin();
    ASSERT_TRUE(wheel->spinning);
    while (wheel->spinning) {
      run.RunFrames(1);
      for (int i = 0; i < 16; ++i) {
        ChunkSlice& s = Slice(i);
        if (s.spRend->sprite.name == wheel->chunkSp[1].name) slicesLit.insert(i);
        for (const auto& pin : s.pointCollider)
          if (pin->pointSprite->sprite.name == wheel->pointSp[1].name) pinsLit.insert(pin->pointSprite.get());
      }
      int playing = 0;
      for (const auto& a : wheel->audSource) playing += a->isPlaying() && a->clip == wheel->pointHitSound;
      ticking = std::max(ticking, playing);
    }
    EXPECT_EQ(pinsLit.size(), 16u);  // every rim pin, at least once
    EXPECT_EQ(slicesLit.size(), 16u);
    EXPECT_GE(ticking, 2);  // ticks overlap while the wheel is fast
    run.RunSeconds(1.5);
    EXPECT_LT(std::fabs(pointer->GetComponent<eng::RevoluteJoint2D>()->jointAngle()), 8.0f);
    EXPECT_EQ(wheel->SelectedReward(), wheel->drawnReward());
  }
  // The pointer's last slice was the drawn one every time.
  EXPECT_FALSE(log.ContainsSubstring("The wheel stopped on slice"));
}

TEST_F(WheelScene, FiveTicksSoundAtOnceAndAFurtherContactOnlyLightsItsPin) {
  Load();
  wheel->pointHitSound.length = 60;  // each tick outlasts the turn
  ASSERT_EQ(wheel->audSource.size(), 5u);
  std::vector<double> startedAt(5, -1);
  std::set<const eng::SpriteRenderer*> pinsLit;
  wheel->StartSpin();
  while (wheel->spinning) {
    run.RunFrames(1);
    for (size_t i = 0; i < 5; ++i)
      if (startedAt[i] < 0 && wheel->audSource[i]->isPlaying()) startedAt[i] = engine.time().time;
    for (int s = 0; s < 16; ++s)
      for (const auto& pin : Slice(s).pointCollider)
        if (pin->pointSprite->sprite.name == wheel->pointSp[1].name) pinsLit.insert(pin->pointSprite.get());
  }
  EXPECT_GT(pinsLit.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(startedAt[i], 0);
    EXPECT_TRUE(wheel->audSource[i]->isPlaying());
    // Never started again: the later contacts found no idle player.
    EXPECT_NEAR(wheel->audSource[i]->time(), engine.time().time - startedAt[i], 0.02);
  }
}

struct WinCase {
  const char* type;
  bool pays;
};

TEST_F(WheelScene, ACoinWinOfNIsShownAddedToThePurseAndHandedOnAndOtherRewardsPayNothing) {
  for (const WinCase& c : {WinCase{"Coin", true}, WinCase{"Diamond", false}, WinCase{"Shield", false}}) {
    SCOPED_TRACE(c.type);
    engine.settings().DeleteAll();
    SpinWheelSetup::ForgetInstance();
    slots::WheelScore::coins = 0;
    Load(SetupJson(false, false, c.type));
    eng::LogCapture log(engine.log());
    Tap(kFreeSpin);
    EXPECT_FALSE(Shown(kFreeSpin));
    ASSERT_TRUE(ToTheEnd());
    const int r = wheel->drawnReward();
    const int n = c.pays ? 100 * (r + 1) : 0;
    EXPECT_TRUE(log.Contains("You have won " + std::to_string(r)));
    EXPECT_DOUBLE_EQ(slots::WheelScore::coins, n);
    EXPECT_EQ(ui->Coins(), 3000 + n);
    EXPECT_EQ(engine.settings().GetInt(kCoinsKey, 3000), 3000 + n);
    for (const char* result : {"Canvas/ExitText", "Canvas/ScoreImage", "Canvas/ScoreText", kCollect})
      EXPECT_TRUE(Shown(result)) << result;
    if (c.pays) {
      EXPECT_EQ(Label("Canvas/ScoreText"), " " + std::to_string(n) + " COINS");
      EXPECT_EQ(Label("Canvas/AnimCost"), "+ " + std::to_string(n));
      EXPECT_TRUE(FindAny("UIManager")->GetComponent<eng::AudioSource>()->isPlaying());
    }
    // The paid slice blinks until the scene is left.
    const eng::SpriteRenderer* paid = Slice(r).spRend.get();
    std::set<std::string> looks;
    for (int f = 0; f < 90; ++f) {
      run.RunFrames(1);
      looks.insert(paid->sprite.name);
    }
    EXPECT_EQ(looks, (std::set<std::string>{wheel->chunkSp[0].name, wheel->chunkSp[1].name}));
  }
}

// Paid spins: the price comes out of the wheel's purse, and the slot is
// handed the visit's coin wins, never a price.
TEST_F(WheelScene, PaidSpinsArePaidFromThePurseAndHandOnOnlyWhatTheyWon) {
  struct PaidCase {
    const char* type;
    int purse;
    bool canPay;
  };
  for (const PaidCase& c : {PaidCase{"Coin", 3000, true}, PaidCase{"Magnet", 3000, true}, PaidCase{"Coin", 250, false}}) {
    SCOPED_TRACE(std::string(c.type) + " with " + std::to_string(c.purse));
    engine.settings().DeleteAll();
    engine.settings().SetInt(kCoinsKey, c.purse);
    SpinWheelSetup::ForgetInstance();
    slots::WheelScore::coins = 0;
    Load(SetupJson(false, true, c.type, 300));
    EXPECT_EQ(ui->spinTurnType, TurnType::PaidOnly);
    EXPECT_TRUE(Shown(kPaidSpin));
    EXPECT_FALSE(Shown(kFreeSpin));
    EXPECT_FALSE(Shown(kTimer));
    EXPECT_EQ(Label("Canvas/PaidTurn/Spin Button/Cost"), "-300");
    Tap(kPaidSpin);
    if (!c.canPay) {
      EXPECT_FALSE(wheel->spinning);
      EXPECT_EQ(ui->Coins(), c.purse);
      continue;
    }
    EXPECT_TRUE(wheel->spinning);
    EXPECT_EQ(ui->Coins(), c.purse - 300);
    EXPECT_EQ(Label("Canvas/AnimCost"), " -300");
    EXPECT_DOUBLE_EQ(slots::WheelScore::coins, 0);  // not -300: the slot is never charged
    EXPECT_FALSE(ButtonAt(kPaidSpin)->interactable);
    double won = 0;
    int purse = c.purse - 300;
    for (int spin = 0; spin < 2; ++spin) {
      ASSERT_TRUE(ToTheEnd());
      const int n = std::string(c.type) == "Coin" ? 100 * (wheel->drawnReward() + 1) : 0;
      won += n;
      purse += n;
      EXPECT_DOUBLE_EQ(slots::WheelScore::coins, won);
      EXPECT_EQ(ui->Coins(), purse);
      EXPECT_TRUE(ButtonAt(kPaidSpin)->interactable);
      if (spin == 0) {
        Tap(kPaidSpin);
        purse -= 300;
        EXPECT_DOUBLE_EQ(slots::WheelScore::coins, won);
      }
    }
  }
}

TEST_F(WheelScene, TheBackKeyLeavesOnlyWhileCollectIsOffered) {
  Load();
  engine.input().InjectKey(eng::Key::Escape);
  run.RunFrames(3);
  EXPECT_EQ(engine.activeScene(), "demo");
  Tap(kFreeSpin);
  run.RunSeconds(1);
  engine.input().InjectKey(eng::Key::Escape);
  run.RunFrames(3);
  EXPECT_EQ(engine.activeScene(), "demo");
  ASSERT_TRUE(ToTheEnd());
  engine.input().InjectKey(eng::Key::Escape);
  run.RunFrames(3);
  EXPECT_EQ(engine.activeScene(), "Plomvale");
}

TEST_F(WheelScene, AThemeFromTheDropDownReskinsTheWheelAtOnce) {
  Load();
  // The five themes, in the order the skin folders list them.
  ASSERT_EQ(ui->chunkSp.size(), 5u);
  EXPECT_EQ(ui->chunkSp[0].name, "Skins/Chunk/chunk_1_ruby");
  EXPECT_EQ(ui->arrowSp[4].name, "Skins/BgArrow/bgarrow_5_onyx");
  for (auto* set : {&ui->dotSp, &ui->circleBorderSp, &ui->arrowSp}) EXPECT_EQ(set->size(), 5u);
  auto* dropDown = FindAny("Canvas/ThemeDropdown")->GetComponent<eng::Dropdown>();
  dropDown->SetValue(2);
  EXPECT_EQ(FindAny("Border")->GetComponent<eng::SpriteRenderer>()->sprite.name, "Skins/Border/border_3_emerald");
  EXPECT_EQ(FindAny("PointerMount")->GetComponent<eng::SpriteRenderer>()->sprite.name,
            "Skins/BgArrow/bgarrow_3_emerald");
  EXPECT_EQ(wheel->chunkSp[0].name, "Skins/Chunk/chunk_3_emerald");
  EXPECT_EQ(wheel->pointSp[0].name, "Skins/Dot/dot_3_emerald");
  EXPECT_EQ(wheel->chunkSp[1].name, "wheel_slice_lit");  // the lit pictures stay
  // After a turn nothing repaints the wheel, so a new theme shows at once.
  wheel->StartSpin();
  ASSERT_TRUE(ToTheEnd());
  dropDown->SetValue(4);
  for (int i = 0; i < 16; ++i) {
    const std::string& look = Slice(i).spRend->sprite.name;
    EXPECT_TRUE(look == "Skins/Chunk/chunk_5_onyx" || look == "wheel_slice_lit") << i << ": " << look;
    EXPECT_EQ(Slice(i).pointCollider[0]->pointSprite->sprite.name, "Skins/Dot/dot_5_onyx");
  }
  std::set<std::string> looks;
  for (int f = 0; f < 90; ++f) {
    run.RunFrames(1);
    looks.insert(Slice(wheel->drawnReward()).spRend->sprite.name);
  }
  EXPECT_EQ(looks.size(), 2u);  // still blinking
}

// --- the free-spin timer, with both buttons offered ---------------------------------

using TurnTimerScene = WheelStage;

TEST_F(TurnTimerScene, WithNoStoredStartAFullCooldownCountsDown) {
  Load(SetupJson(true, true));
  EXPECT_EQ(ui->spinTurnType, TurnType::Both);
  EXPECT_TRUE(Shown(kTimer));
  EXPECT_TRUE(Shown(kPaidSpin));
  EXPECT_FALSE(Shown(kFreeSpin));
  run.RunFrames(1);
  EXPECT_EQ(Label(kTimer), "Next Free Spin: 0:30:00");
  engine.clock().Advance(55);
  run.RunFrames(1);
  EXPECT_EQ(Label(kTimer), "Next Free Spin: 0:29:05");
  engine.clock().Advance(29 * 60 + 5);
  run.RunFrames(1);
  EXPECT_TRUE(Shown(kFreeSpin));
  EXPECT_FALSE(Shown(kPaidSpin));
  EXPECT_FALSE(Shown(kTimer));
}

TEST_F(TurnTimerScene, AStartThatDoesNotParseGivesTheFreeSpinAtOnceAndTheNextCooldownStartsThen) {
  engine.settings().SetString(kTimerKey, "next Tuesday");
  Load(SetupJson(true, true));
  run.RunFrames(1);
  EXPECT_TRUE(Shown(kFreeSpin));
  EXPECT_FALSE(Shown(kPaidSpin));
  EXPECT_FALSE(Shown(kTimer));
  EXPECT_EQ(engine.settings().GetString(kTimerKey), TimerKeyText(engine.clock().Now()));
  Tap(kFreeSpin);
  engine.clock().Advance(10);
  ASSERT_TRUE(ToTheEnd());
  run.RunFrames(1);
  // The timer is back and counts from the free spin's arrival; no second free spin.
  EXPECT_TRUE(Shown(kTimer));
  EXPECT_TRUE(Shown(kPaidSpin));
  EXPECT_FALSE(Shown(kFreeSpin));
  EXPECT_EQ(Label(kTimer), "Next Free Spin: 0:29:50");
}

TEST_F(TurnTimerScene, APauseStoresThePurseAndTheCooldownsStart) {
  Load(SetupJson(true, true));
  run.RunFrames(1);
  const std::string start = TimerKeyText(engine.clock().Now());
  engine.clock().Advance(100);
  engine.SendApplicationPause(true);
  EXPECT_EQ(engine.settings().GetString(kTimerKey), start);
  EXPECT_EQ(engine.settings().GetInt(kCoinsKey), 3000);
}

}  // namespace
}  // namespace Rondavix::testing
