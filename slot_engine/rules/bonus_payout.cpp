/*
 * Builds the figure for what one bonus trip pays, draws from it and checks it. The factories fill
 * one struct, and later calls tell the cases apart by its data: a non-empty law is sampled,
 * otherwise the mean stands in. They validate nothing, so a bad figure shows only when
 * BonusPayoutFault is asked.
 */
#include "slot_engine/rules/bonus_payout.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

namespace slots::rules {

BonusPayout BonusPayout::FromLaw(std::vector<BonusPayoutOutcome> law, std::string method) {
  BonusPayout p;
  double mean = 0, second = 0;
  for (const auto& o : law) {
    mean += o.coins * o.probability;
    second += o.coins * o.coins * o.probability;
  }
  p.meanCoins = mean;
  // Rounding can push the difference just below zero when one outcome is certain, and the root
  // would then be NaN. Coins 0 and 10 at 0.5 each give mean 5, second 50 and a deviation of 5.
  p.sdCoins = std::sqrt(std::max(0.0, second - mean * mean));
  p.law = std::move(law);
  p.method = std::move(method);
  return p;
}

BonusPayout BonusPayout::FromRuns(double mean, double sd, uint64_t runs, std::string method) {
  BonusPayout p;
  p.meanCoins = mean;
  p.sdCoins = sd;
  p.runs = runs;
  p.method = std::move(method);
  return p;
}

BonusPayout BonusPayout::FromMean(double mean, double sd, std::string method) {
  BonusPayout p;
  p.meanCoins = mean;
  p.sdCoins = sd;
  p.method = std::move(method);
  return p;
}

double BonusPayout::MeanError() const {
  return runs > 1 ? sdCoins / std::sqrt(static_cast<double>(runs)) : 0.0;
}

double BonusPayout::Draw(eng::Random& random) const {
  if (law.empty()) return meanCoins;
  // 53 random bits against the running sum; the last outcome takes what
  // rounding leaves over.
  const double u = static_cast<double>(random.NextU64() >> 11) * 0x1.0p-53;
  double acc = 0;
  // The strict comparison keeps a leading outcome of probability 0 from being drawn at u = 0.
  for (size_t i = 0; i + 1 < law.size(); ++i) {
    acc += law[i].probability;
    if (u < acc) return law[i].coins;
  }
  return law.back().coins;
}

std::string BonusPayoutFault(const BonusPayout& p) {
  if (!std::isfinite(p.meanCoins)) return "its mean payout is not a number";
  if (!std::isfinite(p.sdCoins) || p.sdCoins < 0) return "its standard deviation is not a number of at least 0";
  // Measured and mean-only figures carry no law, so they pass here.
  if (p.law.empty()) return {};
  double sum = 0;
  for (size_t i = 0; i < p.law.size(); ++i) {
    const auto& o = p.law[i];
    if (!std::isfinite(o.coins)) return fmt::format("outcome {} of its law pays no finite number of coins", i);
    if (!std::isfinite(o.probability) || o.probability < 0)
      return fmt::format("outcome {} of its law has the probability {}, not a number from 0 to 1", i, o.probability);
    sum += o.probability;
  }
  if (std::abs(sum - 1) > 1e-9) return fmt::format("the probabilities of its law add up to {:.12g}, not 1", sum);
  return {};
}

}  // namespace slots::rules
