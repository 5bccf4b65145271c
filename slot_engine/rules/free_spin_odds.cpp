#include "slot_engine/rules/free_spin_odds.hpp"

#include <cmath>

#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/symbol_draw.hpp"

namespace slots::rules {

FreeSpinOdds ExpectedFreeSpins(std::span<const SymbolRule> table, int wildIconID) {
  FreeSpinOdds out;
  const int drawable = static_cast<int>(table.size()) - 1;  // the last entry is never drawn
  if (drawable < 1) return out;
  const WildRange wild = FindWildRange(table, wildIconID);
  double total = 0, scatterDraws = 0, wildDraws = 0;
  for (int k = 0; k < drawable; ++k) {
    const double w = static_cast<double>(AcceptedSteps(DrawDivisor(table, wild, k)));
    total += w;
    if (wild.Contains(k)) wildDraws += w;
    else if (table[static_cast<size_t>(k)].iconType == IconType::Scatter) scatterDraws += w;
  }
  if (!(total > 0)) return out;
  scatterDraws /= total;
  wildDraws /= total;
  // A drawn wild fills one cell per piece; a piece of scatter type shows a scatter.
  int scatterPieces = 0;
  for (int j = 0; j < wild.count; ++j)
    if (table[static_cast<size_t>(wild.first + j)].iconType == IconType::Scatter) ++scatterPieces;
  const double cellsPerDraw = 1 + (wild.count > 0 ? (wild.count - 1) * wildDraws : 0);
  const double p = (scatterDraws + wildDraws * scatterPieces) / cellsPerDraw;
  out.scatterCellShare = p;

  // Binomial over the face: C(n, c) p^c (1 - p)^(n - c), times the award.
  const int n = kFaceCells;
  double expected = 0;
  for (int c = 3; c <= n; ++c) {
    const double ways = std::exp(std::lgamma(n + 1.0) - std::lgamma(c + 1.0) - std::lgamma(n - c + 1.0));
    const double chance = ways * std::pow(p, c) * std::pow(1 - p, n - c);
    expected += chance * ScatterAward(c, 0);
  }
  out.freeSpinsPerSpin = expected;
  return out;
}

}  // namespace slots::rules
