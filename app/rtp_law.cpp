#include "app/rtp_law.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include <fmt/format.h>

#include "platform/engine/numeric.hpp"
#include "slot_engine/rules/bonus_rotation.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/round_law.hpp"

namespace slots {
namespace {

// The largest grid a round's law is worked out on.
constexpr int64_t kGridLimit = int64_t{1} << 22;

// The smallest denominator (of a short list) making every value whole, or 0.
int64_t WholeDenominator(const std::vector<double>& values) {
  constexpr int64_t kDenominators[] = {1, 2, 4, 5, 8, 10, 20, 25, 40, 50, 100, 125, 200, 250, 500, 1000};
  for (int64_t d : kDenominators) {
    bool ok = true;
    for (double v : values) {
      const double x = v * static_cast<double>(d);
      ok = ok && std::isfinite(x) && std::abs(x) < 1e12 && std::abs(x - std::nearbyint(x)) <= 1e-6 * std::max(1.0, std::abs(x));
    }
    if (ok) return d;
  }
  return 0;
}

// The law of the sum of `picks` of `values` (units), every set of them equally likely.
std::map<int64_t, double> ChestSums(const std::vector<int64_t>& values, int picks) {
  const size_t c = static_cast<size_t>(std::clamp(picks, 0, static_cast<int>(values.size())));
  // ways[k]: sets of k values so far, counted per sum (as a share of all sets of k).
  std::vector<std::map<int64_t, double>> ways(c + 1);
  ways[0][0] = 1;
  double sets = 1;  // values.size() choose c, built up alongside
  size_t seen = 0;
  for (int64_t v : values) {
    ++seen;
    for (size_t k = std::min(c, seen); k >= 1; --k)
      for (const auto& [s, w] : ways[k - 1]) ways[k][s + v] += w;
  }
  for (size_t k = 0; k < c; ++k) sets = sets * static_cast<double>(values.size() - k) / static_cast<double>(k + 1);
  std::map<int64_t, double> out;
  for (const auto& [s, w] : ways[c]) out[s] += w / sets;
  return out;
}

// What a round's law takes apart or counts at a mean about its bonus games.
std::vector<std::string> BonusApproximations(const rules::ExactFigures& f, const TripPayouts& trips) {
  std::vector<std::string> out;
  if (!(f.bonusChance > 0)) return out;
  out.push_back(
      "a spin's bonus game is taken apart from the spin's own line win and scatters (in play the bonus symbols take "
      "cells the lines and scatters would use)");
  out.push_back(
      "each bonus game is the chest game or one of the four trips with chance 1/5, independently (in play they come "
      "in turn)");
  out.push_back(
      "a chest game opens chests of which every set is equally likely (in play the order carries over from game to "
      "game)");
  for (const BonusPayoutSource& s : BonusPayoutSources()) {
    const auto& t = trips.byKind[static_cast<size_t>(s.kind)];
    if (!t) out.push_back(fmt::format("the {} trip has no figure yet and is counted as 0", s.title));
    else if (t->law.empty())
      out.push_back(fmt::format(
          "the {} trip is counted at its mean, {} coins, as the simulator adds it (its spread, sd {}, is left out)",
          s.title, eng::FormatNumber(t->meanCoins), eng::FormatNumber(t->sdCoins)));
  }
  return out;
}

}  // namespace

SpinLawFigures SpinFiguresOf(const rules::SpinLaw& law, double boostFactor) {
  SpinLawFigures s;
  s.hitFrequency = law.hitChance;
  s.peakStates = law.peakStates;
  const double unit = law.UnitLineBets() * boostFactor;
  for (const auto& byWin : law.byScatters)
    for (const auto& [w, p] : byWin) s.winSizes[static_cast<size_t>(WinBucket(static_cast<double>(w) * unit))] += p;
  s.largestLineBets = static_cast<double>(law.largest) * unit;
  return s;
}

RoundLawFigures RoundFiguresOf(const rules::SpinLaw& law, int boostFactor, const rules::ExactFigures& f,
                               const std::vector<float>& chestValues, double lineBet, int lineCount,
                               const TripPayouts& trips) {
  RoundLawFigures r;
  if (!(lineBet > 0) || lineCount < 1)
    throw rules::ExactRefusal("the line bet is 0, so a round's result has no size against its stake");
  // Everything in units of 1/den line bets.
  std::vector<double> chestLineBets(chestValues.begin(), chestValues.end());
  const int64_t chestDen = WholeDenominator(chestLineBets);
  if (chestDen == 0)
    throw rules::ExactRefusal("a chest value is not a whole multiple of 1/1000 line bet, so a round's coins cannot be "
                              "added up exactly");
  int64_t den = std::lcm(law.unitDenominator, chestDen);
  // The trips' coins on the grid too when a fine enough one holds them.
  std::vector<double> tripLineBets;
  for (const auto& t : trips.byKind) {
    if (!t) continue;
    if (t->law.empty()) tripLineBets.push_back(t->meanCoins / lineBet);
    for (const auto& o : t->law) tripLineBets.push_back(o.coins / lineBet);
  }
  if (const int64_t tripDen = WholeDenominator(tripLineBets); tripDen > 0) {
    const int64_t finer = std::lcm(den, tripDen);
    if (100 * static_cast<int64_t>(lineCount) * finer <= kGridLimit) den = finer;
  }
  const int64_t lineUnit = law.unitNumerator * (den / law.unitDenominator) * boostFactor;
  std::vector<int64_t> chest;
  for (double v : chestLineBets) chest.push_back(std::llround(v * static_cast<double>(den)));
  const int64_t stake0 = static_cast<int64_t>(lineCount) * den;

  // One spin's bonus coins, apart from its lines and scatters.
  const double kindChance = 1.0 / rules::kBonusKinds;
  std::map<int64_t, double> bonus;
  bonus[0] += 1 - f.bonusChance;
  bool rounded = false;
  auto tripUnits = [&](double coins) {
    const double x = coins / lineBet * static_cast<double>(den);
    if (!std::isfinite(x) || x < 0 || x > 1e15)
      throw rules::ExactRefusal(fmt::format("a trip pays {} coins, which no grid of coins holds", coins));
    const int64_t u = std::llround(x);
    rounded = rounded || std::abs(x - static_cast<double>(u)) > 1e-6 * std::max(1.0, x);
    return u;
  };
  for (int b = 3; b <= 5; ++b) {
    const double pb = f.bonusState[static_cast<size_t>(b)];
    if (pb == 0) continue;
    for (const auto& [s, w] : ChestSums(chest, b)) bonus[s] += pb * kindChance * w;
    for (int k = 2; k <= rules::kBonusKinds; ++k) {
      const auto& t = trips.byKind[static_cast<size_t>(k)];
      if (!t) bonus[0] += pb * kindChance;
      else if (t->law.empty()) bonus[tripUnits(t->meanCoins)] += pb * kindChance;
      else
        for (const auto& o : t->law) bonus[tripUnits(o.coins)] += pb * kindChance * o.probability;
    }
  }
  // The grid: the common divisor of everything a round can add.
  int64_t g = std::gcd(lineUnit, stake0);
  for (int64_t c : chest) g = std::gcd(g, c);
  for (const auto& [u, p] : bonus) g = std::gcd(g, u);
  if (g <= 0) g = 1;
  const int64_t stake = stake0 / g;
  const int64_t cap = 100 * stake;
  if (cap > kGridLimit)
    throw rules::ExactRefusal(fmt::format("a round's bands need a grid of {} steps (at most {}): the line bet, chest "
                                          "values and trips share no coarser unit",
                                          cap, kGridLimit));
  r.gridCoins = lineBet * static_cast<double>(g) / static_cast<double>(den);

  // Per award: the law of the spin's own coins, its lines with its bonus game.
  std::map<int, std::vector<double>> byAward;
  for (int n = 0; n <= rules::kFaceCells; ++n) {
    const auto& lines = law.byScatters[static_cast<size_t>(n)];
    if (lines.empty()) continue;
    auto& v = byAward[rules::ScatterAward(n, 0)];
    v.resize(static_cast<size_t>(cap) + 2, 0.0);
    for (const auto& [w, p] : lines)
      for (const auto& [x, px] : bonus) {
        const int64_t z = (w * lineUnit + x) / g;
        v[static_cast<size_t>(std::min(z, cap + 1))] += p * px;
      }
  }
  rules::RoundLawQuery q;
  q.cap = cap;
  for (const auto& [a, v] : byAward) {
    rules::GridLaw gl;
    for (size_t z = 0; z < v.size(); ++z)
      if (v[z] > 0) gl.emplace_back(static_cast<int64_t>(z), v[z]);
    q.spinByAward.emplace_back(a, std::move(gl));
  }
  const rules::RoundLaw round = rules::ComputeRoundLaw(q);
  r.generations = round.generations;
  r.unresolved = round.unresolved;
  // The bands of app/sim_report.hpp: 0, (0, 1], (1, 5], (5, 20], (20, 100] stakes, above.
  const int64_t edges[] = {0, stake, 5 * stake, 20 * stake, 100 * stake};
  for (int64_t z = 0; z <= cap; ++z) {
    size_t band = 0;
    while (band < 5 && z > edges[band]) ++band;
    r.bands[band] += round.p[static_cast<size_t>(z)];
  }
  r.bands[kRoundBands - 1] += round.above;
  r.hitFrequency = 1 - r.bands[0] - r.unresolved;

  r.approximations = BonusApproximations(f, trips);
  if (f.bonusChance > 0 && rounded)
    r.approximations.push_back(fmt::format("trip coins are rounded to the grid of {} coins", eng::FormatNumber(r.gridCoins)));
  return r;
}

RoundHitFigures RoundHitOf(const rules::SpinHit& hit, const rules::ExactFigures& f,
                           const std::vector<float>& chestValues, const TripPayouts& trips) {
  // P(a spin's bonus game pays nothing), its kinds as the round's law takes them.
  double quiet = 1 - f.bonusChance;
  const size_t chests = chestValues.size();
  const auto empties = static_cast<size_t>(std::count(chestValues.begin(), chestValues.end(), 0.0f));
  const double kindChance = 1.0 / rules::kBonusKinds;
  for (int b = 3; b <= 5; ++b) {
    const double pb = f.bonusState[static_cast<size_t>(b)];
    if (pb == 0) continue;
    // Every set of b chests equally likely: all of them empty.
    double allEmpty = 1;
    const auto picks = static_cast<size_t>(std::min<size_t>(static_cast<size_t>(b), chests));
    for (size_t k = 0; k < picks; ++k)
      allEmpty *= empties > k ? static_cast<double>(empties - k) / static_cast<double>(chests - k) : 0.0;
    quiet += pb * kindChance * allEmpty;
    for (int k = 2; k <= rules::kBonusKinds; ++k) {
      const auto& t = trips.byKind[static_cast<size_t>(k)];
      double nothing = 0;
      if (!t) nothing = 1;
      else if (t->law.empty()) nothing = t->meanCoins == 0 ? 1 : 0;
      else
        for (const auto& o : t->law) nothing += o.coins == 0 ? o.probability : 0;
      quiet += pb * kindChance * nothing;
    }
  }
  // A round wins nothing when its spin pays nothing, its bonus game nothing,
  // and every free spin it wins starts a round that wins nothing: on a grid
  // of one step, everything else is above it.
  rules::RoundLawQuery q;
  q.cap = 0;
  double nothing = 0;
  std::map<int, double> byAward;
  for (int n = 0; n <= rules::kFaceCells; ++n) {
    const double p = hit.zeroByScatters[static_cast<size_t>(n)] * quiet;
    if (p == 0) continue;
    byAward[rules::ScatterAward(n, 0)] += p;
    nothing += p;
  }
  byAward[0] += 0;  // the spins that win something sit with award 0: their round wins anyway
  for (const auto& [a, p] : byAward) {
    rules::GridLaw gl;
    if (p > 0) gl.emplace_back(0, p);
    if (a == 0 && nothing < 1) gl.emplace_back(1, 1 - nothing);
    q.spinByAward.emplace_back(a, std::move(gl));
  }
  const rules::RoundLaw round = rules::ComputeRoundLaw(q);
  RoundHitFigures r;
  r.unresolved = round.unresolved;
  r.generations = round.generations;
  r.hitFrequency = 1 - round.p[0] - round.unresolved;
  r.approximations = BonusApproximations(f, trips);
  return r;
}

}  // namespace slots
