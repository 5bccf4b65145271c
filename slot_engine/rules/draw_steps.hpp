#pragma once
// The face's 20 cells as the strips draw them, one step at a time: the
// hidden positions below each reel's face (folded into one move of the
// pending wild pieces) and each face cell's draw. Walks over the face's law
// read these forwards (reel 0's bottom row first) or, for lines counted from
// the right, backwards through the time-reversed law of the same draws.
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

}  // namespace slots::rules
