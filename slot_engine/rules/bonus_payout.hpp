#pragma once
// What a bonus game played in a scene of its own (wheel "demo", memory
// "memorygame_qx", dice "demoDice", horse race "HorseRaceGame") pays on one
// trip, as the machine's math sees it: the simulator adds it to the round
// that started the trip, and `slots rtp` counts it through the bonus
// rotation.
//
// A game states its figure with a pure function in its own folder, e.g.
//
//   slots::rules::BonusPayout WheelTripPayout(const slots::rules::BonusPayoutQuery& q);
//
// built from its own rules (no scene, no engine), and names it in its row of
// kBonusPayoutSources (app/bonus_payouts.cpp): that one line is all the
// registration there is. The function gets the bet in force when the trip
// starts, because some games scale with it; most pay fixed coins, and then
// their share of the stake falls as the bet rises.
//
// Three ways to state it, weakest last:
//   BonusPayout::FromLaw({{coins, probability}, ...}, "exact: ...")
//       the exact law of one trip's coins (probabilities add up to 1);
//       mean and spread follow from it, and the simulator draws from it;
//   BonusPayout::FromRuns(mean, sd, runs, "from N headless runs of ...")
//       measured: a mean and standard deviation over `runs` played trips;
//       the simulator adds the mean per trip;
//   BonusPayout::FromMean(mean, sd, "exact: ...")
//       an exact mean (and spread) without the whole law.
// The text says in a few words how the figure was found; both reports print it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/random.hpp"

namespace slots::rules {

// The bet in force when a trip starts.
struct BonusPayoutQuery {
  int betIndex = 0;
  double lineBet = 0;
  int lineCount = 0;
  double TotalBet() const { return lineBet * lineCount; }
};

struct BonusPayoutOutcome {
  double coins = 0;
  double probability = 0;
};

struct BonusPayout {
  double meanCoins = 0;  // expected coins one trip credits
  double sdCoins = 0;    // standard deviation of one trip's coins
  // The exact law of one trip's coins when known (else empty).
  std::vector<BonusPayoutOutcome> law;
  // Trips measured for a figure found by playing (0: computed).
  uint64_t runs = 0;
  std::string method;  // how the figure was found, e.g. "exact: 8 segments" or "from 20000 headless runs"

  static BonusPayout FromLaw(std::vector<BonusPayoutOutcome> law, std::string method);
  static BonusPayout FromRuns(double mean, double sd, uint64_t runs, std::string method);
  static BonusPayout FromMean(double mean, double sd, std::string method);

  bool exact() const { return runs == 0; }
  // Standard error of the mean (0 for an exact figure).
  double MeanError() const;

  // One trip's coins for a simulation: drawn from the law when there is one,
  // else the mean (a trip then adds no spread of its own).
  double Draw(eng::Random& random) const;
};

// Why a stated figure cannot be used ("" when it can): a mean or spread that
// is not a finite number, a negative spread, an empty or negative-probability
// law or one whose probabilities do not add up to 1.
std::string BonusPayoutFault(const BonusPayout& p);

}  // namespace slots::rules
