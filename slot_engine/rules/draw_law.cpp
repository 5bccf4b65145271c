/*
 * Turns the symbol table and strip lengths into exact probabilities: first the chance of each
 * symbol in a free draw, then, per reel, how many wild pieces are still pending when the face
 * begins. The second step runs a Markov chain over the positions below the face, using the wild
 * chance from the first. Input it cannot describe is refused by throwing.
 */
#include "slot_engine/rules/draw_law.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "slot_engine/rules/exact_return.hpp"

namespace slots::rules {

DrawLaw MakeDrawLaw(std::span<const SymbolRule> table, int wildIconID, const StripGeometry& geometry) {
  DrawLaw d;
  const int n = static_cast<int>(table.size());
  if (n < 2) throw ExactRefusal("the symbol table has fewer than 2 entries, so no symbol is ever drawn");
  d.wild = FindWildRange(table, wildIconID);
  std::vector<uint64_t> weight(table.size(), 0);
  uint64_t total = 0;
  // The table's last entry gets no weight: it is never drawn.
  for (int k = 0; k + 1 < n; ++k) {
    const uint64_t c = AcceptedSteps(DrawDivisor(table, d.wild, k));
    // The whole wild range pools its weight on its first piece, the symbol such a draw gives.
    weight[static_cast<size_t>(d.wild.Contains(k) ? d.wild.first : k)] += c;
    total += c;
  }
  if (total == 0) throw ExactRefusal("no entry of the symbol table can be drawn");
  for (size_t k = 0; k < weight.size(); ++k) {
    if (weight[k] == 0) continue;
    d.outcome.push_back(static_cast<int>(k));
    d.chance.push_back(static_cast<double>(weight[k]) / static_cast<double>(total));
    if (d.wild.count > 0 && static_cast<int>(k) == d.wild.first) d.wildChance = d.chance.back();
  }
  d.states = std::max(d.wild.count, 1);
  const size_t s = static_cast<size_t>(d.states);
  for (int r = 0; r < kNumReels; ++r) {
    const int len = StripLength(geometry, r);
    if (len < kIndependentStrip)
      throw ExactRefusal(fmt::format(
          "reel {}'s strip has {} positions: below {} the face still shows part of the previous spin's face, so a "
          "spin's result depends on the spin before (give the strips at least {} positions: iconsPerReel >= {})",
          r, len, kIndependentStrip, kIndependentStrip, kIndependentStrip));
    auto& start = d.faceStart[static_cast<size_t>(r)];
    start.assign(s * s, 0.0);
    for (size_t s0 = 0; s0 < s; ++s0) {
      std::vector<double> p(s, 0.0), next(s);
      p[s0] = 1;
      // A strip of 10 with a 4-row face takes 6 steps.
      for (int t = 0; t < len - kNumSlots; ++t) {
        std::fill(next.begin(), next.end(), 0.0);
        for (size_t q = 0; q < s; ++q) {
          // A pending piece is placed with certainty; only at 0 is there a free draw. With 3
          // pieces, a wild drawn there leaves 2 pending.
          if (q > 0) next[q - 1] += p[q];
          else if (s > 1) {
            next[s - 1] += p[0] * d.wildChance;
            next[0] += p[0] * (1 - d.wildChance);
          } else {
            next[0] += p[0];
          }
        }
        p.swap(next);
      }
      for (size_t q = 0; q < s; ++q) start[s0 * s + q] = p[q];
    }
  }
  return d;
}

}  // namespace slots::rules
