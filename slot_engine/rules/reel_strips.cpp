/*
 * Draws five columns of symbols and reads the visible face back from their far ends. BuildStrips
 * sizes a column with StripLength, draws for each position and lets StripPositionSymbol put the
 * previous face over the first four. ReadFace needs only the finished strips, so the face is
 * settled as soon as they are built.
 */
#include "slot_engine/rules/reel_strips.hpp"

#include <algorithm>

#include "slot_engine/rules/symbol_draw.hpp"

namespace slots::rules {

int StripLength(const StripGeometry& g, int reel) {
  // Computed in 64 bits so that large settings cannot overflow before the clamp.
  const long long len = static_cast<long long>(reel) * g.iconsPerReelDifference + g.iconsPerReel;
  return static_cast<int>(std::clamp<long long>(len, kNumSlots, 1 << 20));
}

int StripPositionSymbol(int reel, int position, bool iconsSet, std::span<const int> prevFaceIcons,
                        int drawn) {
  if (iconsSet && position >= 0 && position < kNumSlots) {
    // For reel 1, position 0 reads face index 1 * 4 + 3 = 7. A previous face too short for the
    // index leaves the drawn symbol.
    const size_t at = static_cast<size_t>(FaceIndex(reel, kNumSlots - 1 - position));
    if (at < prevFaceIcons.size()) return prevFaceIcons[at];
  }
  return drawn;
}

float TargetPosition(int stripLength, float h0, float reelOffsetY) {
  return static_cast<float>(2 - stripLength) * h0 + reelOffsetY;
}

void BuildStrips(std::span<const SymbolRule> table, int wildIconID, const StripGeometry& g,
                 bool iconsSet, std::span<const int> prevFaceIcons, eng::Random& random,
                 Strips& out) {
  int nextIconWild = 0;
  for (int r = 0; r < kNumReels; ++r) {
    auto& strip = out[static_cast<size_t>(r)];
    const int len = StripLength(g, r);
    strip.resize(static_cast<size_t>(len));
    for (int p = 0; p < len; ++p) {
      // Drawn even where the previous face replaces it, so the generator and nextIconWild advance
      // the same way in both cases.
      const int drawn = table.empty() ? 0 : DrawSymbol(table, wildIconID, nextIconWild, random);
      strip[static_cast<size_t>(p)] = StripPositionSymbol(r, p, iconsSet, prevFaceIcons, drawn);
    }
  }
}

Face ReadFace(const Strips& strips) {
  Face face{};
  for (int r = 0; r < kNumReels; ++r) {
    const auto& strip = strips[static_cast<size_t>(r)];
    const int len = static_cast<int>(strip.size());
    for (int k = 0; k < kNumSlots; ++k) {
      const int p = len - 1 - k;
      face[static_cast<size_t>(FaceIndex(r, k))] = p >= 0 ? strip[static_cast<size_t>(p)] : 0;
    }
  }
  return face;
}

}  // namespace slots::rules
