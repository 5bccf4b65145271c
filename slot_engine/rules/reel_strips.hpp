#pragma once
// Reel strip geometry and the strip build: each new strip starts with the
// reel's previous column (after the first build) and ends with the column the
// reel will show, so the face is known before anything moves.
#include <array>
#include <span>
#include <vector>

#include "platform/engine/random.hpp"
#include "slot_engine/rules/slot_types.hpp"

namespace slots::rules {

struct StripGeometry {
  int iconsPerReel = 0;
  int iconsPerReelDifference = 0;
};

// Strip length of reel r: r * iconsPerReelDifference + iconsPerReel, but never
// fewer than the 4 rows the face reads from the strip's top.
int StripLength(const StripGeometry& g, int reel);

// The symbol a strip position gets: the previous face at positions 0-3 once
// the first strips exist (position 0 the previous Bottom row, 3 the Top row),
// otherwise the drawn symbol. The draw has happened either way.
int StripPositionSymbol(int reel, int position, bool iconsSet, std::span<const int> prevFaceIcons,
                        int drawn);

// Where the reel rests after the spin: (2 - L) * h0 + reelOffsetY.
float TargetPosition(int stripLength, float h0, float reelOffsetY);

using Strips = std::array<std::vector<int>, kNumReels>;

// Builds all five strips as the machine does (nextIconWild starts at 0 and
// carries across reels; pieces left after reel 4 are dropped). The vectors are
// reused, so repeated builds do not allocate once they have grown.
void BuildStrips(std::span<const SymbolRule> table, int wildIconID, const StripGeometry& g,
                 bool iconsSet, std::span<const int> prevFaceIcons, eng::Random& random,
                 Strips& out);

// faceIcons[r * 4 + k] = strip r's position L(r) - 1 - k.
Face ReadFace(const Strips& strips);

}  // namespace slots::rules
