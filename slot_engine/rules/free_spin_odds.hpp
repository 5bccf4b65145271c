#pragma once
// How many free spins one spin is expected to win with a symbol table.
//
// Each drawn strip position is the table's weighted draw (a wild brings its
// pieces on the positions after it), so the share of visible cells that show
// a scatter follows from the draw's exact weights; the face's 20 cells are
// then taken as independent, which is what the draw is apart from the short
// runs of wild pieces. A table whose figure is 1 or more gives free-spin
// series that, on average, win at least as many free spins as they play:
// such a series need never end.
#include <span>

#include "slot_engine/rules/slot_types.hpp"

namespace slots::rules {

struct FreeSpinOdds {
  double scatterCellShare = 0;  // share of visible cells showing a scatter
  double freeSpinsPerSpin = 0;  // expected free spins won by one spin
};

FreeSpinOdds ExpectedFreeSpins(std::span<const SymbolRule> table, int wildIconID);

}  // namespace slots::rules
