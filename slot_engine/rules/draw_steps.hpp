#pragma once
// The face's 20 cells as the strips draw them, one step at a time: the
// hidden positions below each reel's face (folded into one move of the
// pending wild pieces) and each face cell's draw. Walks over the face's law
// read these forwards (reel 0's bottom row first) or, for lines counted from
// the right, backwards through the time-reversed law of the same draws.
#include <span>
#include <vector>

#include "slot_engine/rules/draw_law.hpp"

namespace slots::rules {

// One draw of the face's cells: from `pending` before, the symbol and the
// pending count after, with its chance.
struct DrawBranch {
  int symbol = 0;
  int pendingAfter = 0;
  double chance = 0;
};

// What the walk does next: move the pending count through a strip's hidden
// positions, read one face cell, or close a reel (in counting order).
struct DrawStep {
  enum Kind { Hidden, Cell, ReelEnd } kind = Cell;
  int reel = 0, row = 0, position = 0;  // position: the reel's place in counting order
  std::vector<std::vector<DrawBranch>> branches;  // [pending before]
  std::vector<double> hidden;                 // [from * states + to]
};

// The forward walk of the draws: every strip from its first position,
// reel 0 first, a reel's face from its bottom row up.
std::vector<DrawStep> ForwardSteps(const DrawLaw& d);

// The same draws read backwards (reel 4's top row first): each step's law
// reversed with the forward marginals of the pending count. Returns the
// steps and the law of the pending count the backward walk starts from.
std::vector<DrawStep> ReversedSteps(const DrawLaw& d, std::vector<double>& start);

// Symbols a walk may swap without changing anything to come: plain symbols
// drawn with the same chance that pay the same, and wild pieces that pay the
// same. A walk relabels runs to their classes' first members so that walks
// differing only by such a swap merge.
struct SymbolClasses {
  std::vector<int> classOf;               // per symbol; -1: kept as it is
  std::vector<std::vector<int>> members;  // per class, in table order
  std::vector<int> piece;                 // per wild symbol: the first wild paying the same
};

// `pay[k]` is what symbol k's runs pay by length, in the walk's own terms.
template <class PayRows>
SymbolClasses MakeSymbolClasses(std::span<const SymbolRule> table, const DrawLaw& d, const PayRows& pay) {
  SymbolClasses s;
  const size_t n = table.size();
  s.classOf.assign(n, -1);
  s.piece.resize(n);
  std::vector<double> chance(n, 0.0);
  for (size_t j = 0; j < d.outcome.size(); ++j) chance[static_cast<size_t>(d.outcome[j])] = d.chance[j];
  for (size_t k = 0; k < n; ++k) {
    s.piece[k] = static_cast<int>(k);
    if (table[k].iconType == IconType::Wild) {
      // Any wild, a piece of the chain or one drawn alone, prices a run of
      // wilds by its pay alone.
      for (size_t p = 0; p < k; ++p)
        if (table[p].iconType == IconType::Wild && pay[p] == pay[k]) {
          s.piece[k] = static_cast<int>(p);
          break;
        }
      continue;
    }
    if (table[k].iconType != IconType::Normal || chance[k] == 0) continue;
    for (size_t c = 0; c < s.members.size() && s.classOf[k] < 0; ++c) {
      const size_t m = static_cast<size_t>(s.members[c].front());
      if (chance[m] == chance[k] && pay[m] == pay[k]) {
        s.classOf[k] = static_cast<int>(c);
        s.members[c].push_back(static_cast<int>(k));
      }
    }
    if (s.classOf[k] < 0) {
      s.classOf[k] = static_cast<int>(s.members.size());
      s.members.push_back({static_cast<int>(k)});
    }
  }
  return s;
}

}  // namespace slots::rules
