/*
 * Plays the dice scene over and over in a local engine: each throw reloads the scene, taps the
 * middle of the screen and steps 1/60 s at a time until the roll ends. The shared lists of Dice
 * are then read for faces, pips and coins, before the next load. DiceTripPayout throws nothing and
 * only hands on stored figures.
 */
#include "dice/dice_payout.hpp"

#include <cmath>

#include "dice/app_demo.hpp"
#include "dice/dice.hpp"
#include "dice/dice_scene.hpp"
#include "dice/die.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene_file.hpp"

namespace slots {

DicePayout SimulateDicePayout(int throws, uint64_t seed, const std::function<void(int)>& progress) {
  DicePayout out;
  eng::Engine engine;
  engine.random().Seed(seed);
  // Nobody watches: the GUI pass only draws the prompt.
  engine.SetGuiPassEnabled(false);
  RegisterDiceScene(engine);
  eng::RegisterSceneFile(engine, kDiceSceneName, kDiceSceneFile);
  constexpr float kStep = 1.0f / 60.0f;
  constexpr double kGiveUp = 30;  // seconds: a throw still rolling then is counted as it lies
  double sum = 0, squares = 0;
  for (int i = 0; i < throws; ++i) {
    engine.LoadSceneNow(kDiceSceneName);
    engine.Step(kStep);
    const eng::Screen& screen = engine.screen();
    engine.input().InjectTap({static_cast<float>(screen.width) / 2, static_cast<float>(screen.height) / 2});
    const double tappedAt = engine.time().time;
    auto* app = engine.FindObjectOfType<AppDemo>();
    if (!app) break;
    // The first step runs before any test, so the tap gets a frame. The roll has ended only when
    // diceRolledFlag is set and Dice::rolling is false.
    do {
      engine.Step(kStep);
    } while ((!app->diceRolledFlag || Dice::rolling) && engine.time().time - tappedAt < kGiveUp);
    const double settle = engine.time().time - tappedAt;
    out.longestSettle = std::max(out.longestSettle, settle);
    if (settle <= 6.0 + 1e-9) ++out.settledWithin6s;
    int pips = 0;
    for (const RollingDie& rd : Dice::allDice)
      if (const Die* die = rd.die.get()) {
        const int v = die->value;
        if (v >= 0 && v <= 6) ++out.faces[static_cast<size_t>(v)];
        pips += v;
        out.nudged += die->nudges > 0 ? 1 : 0;
      }
    if (pips >= 0 && pips <= 12) ++out.sums[static_cast<size_t>(pips)];
    const double coins = Dice::Value("");
    sum += coins;
    squares += coins * coins;
    ++out.throws;
    if (progress) progress(out.throws);
  }
  // The lists are static and outlive this local engine, so they are emptied while it still exists.
  Dice::Clear();
  Dice::ForgetEarlierRolls();
  if (out.throws > 0) {
    out.meanCoins = sum / out.throws;
    // Mean of the squares minus square of the mean: 6000 and 8000 coins give 50,000,000 -
    // 49,000,000, so a deviation of 1000. Rounding can push equal results just below zero, where
    // the root would be NaN.
    out.stddevCoins = std::sqrt(std::max(0.0, squares / out.throws - out.meanCoins * out.meanCoins));
  }
  return out;
}

rules::BonusPayout DiceTripPayout(const rules::BonusPayoutQuery& /*q*/) {
  return rules::BonusPayout::FromRuns(kMeasuredDiceMean, kMeasuredDiceSd, kMeasuredDiceThrows,
                                      "from 10000 headless throws with the real physics (ideal 7000)");
}

// Dice on an edge (face 0) stay out of the count. With 60 readings 10 are expected per face; 12,
// 8, 10, 10, 10, 10 give 0.4 + 0.4 = 0.8.
double FaceChiSquare(const DicePayout& p) {
  int n = 0;
  for (int face = 1; face <= 6; ++face) n += p.faces[static_cast<size_t>(face)];
  if (n == 0) return 0;
  const double expected = n / 6.0;
  double chi = 0;
  for (int face = 1; face <= 6; ++face) {
    const double d = p.faces[static_cast<size_t>(face)] - expected;
    chi += d * d / expected;
  }
  return chi;
}

}  // namespace slots
