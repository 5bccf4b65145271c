// The weighted symbol draw, wild pieces and the strip geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "slot_engine/rules/reel_strips.hpp"
#include "slot_engine/rules/symbol_draw.hpp"

namespace slots::rules {
namespace {

SymbolRule Sym(Frequency f, IconType t = IconType::Normal, int wilds = 1) {
  SymbolRule s;
  s.iconType = t;
  s.frequency = f;
  s.numOfWilds = wilds;
  return s;
}

std::vector<int> Counts(const std::vector<SymbolRule>& table, int wildIconID, int draws, uint64_t seed) {
  eng::Random rng(seed);
  std::vector<int> counts(table.size(), 0);
  int pending = 0;
  for (int i = 0; i < draws; ++i) ++counts[static_cast<size_t>(DrawSymbol(table, wildIconID, pending, rng))];
  return counts;
}

// |observed - expected| within 6 standard deviations of a binomial count:
// the seeds are fixed, and the bound is far from anything a correct draw gives.
void ExpectNear(int observed, double p, int draws) {
  const double mean = p * draws, sd = std::sqrt(draws * p * (1 - p));
  EXPECT_NEAR(observed, mean, 6 * sd + 1);
}

TEST(DrawSymbol, MostCommonEntriesEquallyLikelyAndLastNeverDrawn) {
  const std::vector<SymbolRule> table(8, Sym(Frequency::MostCommon));
  const int draws = 700000;
  const auto counts = Counts(table, -1, draws, 11);
  for (int k = 0; k < 7; ++k) ExpectNear(counts[static_cast<size_t>(k)], 1.0 / 7, draws);
  EXPECT_EQ(counts[7], 0);
}

TEST(DrawSymbol, FrequenciesWeighOneOverFPlusOne) {
  const std::vector<SymbolRule> table{Sym(Frequency::MostCommon), Sym(Frequency::Common),
                                      Sym(Frequency::LessCommon), Sym(Frequency::Rare),
                                      Sym(Frequency::MostCommon)};
  const int draws = 800000;
  const auto counts = Counts(table, -1, draws, 5);
  const double w[] = {1, 1.0 / 2, 1.0 / 3, 1.0 / 4};
  const double total = w[0] + w[1] + w[2] + w[3];
  for (int k = 0; k < 4; ++k) ExpectNear(counts[static_cast<size_t>(k)], w[k] / total, draws);
  EXPECT_EQ(counts[4], 0);
}

TEST(DrawSymbol, AcceptanceCountsMatchTheUnitFloatSteps) {
  // v = i / 2^24 for i in 0 ... 2^24; v < 1 / d.
  EXPECT_EQ(AcceptedSteps(1), 1u << 24);  // only v = 1 is refused
  EXPECT_EQ(AcceptedSteps(2), 1u << 23);
  EXPECT_EQ(AcceptedSteps(4), 1u << 22);
  for (int d : {3, 6, 7, 12}) {
    const uint64_t c = AcceptedSteps(d);
    const float steps = static_cast<float>(eng::Random::kSteps);
    EXPECT_TRUE(Accepts(static_cast<float>(c - 1) / steps, d)) << d;
    EXPECT_FALSE(Accepts(static_cast<float>(c) / steps, d)) << d;
  }
}

TEST(DrawSymbol, MultiPieceWildPlacesItsPiecesInTableOrder) {
  // Entries 1..3 are one 3-piece wild.
  std::vector<SymbolRule> table{Sym(Frequency::MostCommon), Sym(Frequency::MostCommon, IconType::Wild, 3),
                                Sym(Frequency::MostCommon, IconType::Wild), Sym(Frequency::MostCommon, IconType::Wild),
                                Sym(Frequency::MostCommon), Sym(Frequency::MostCommon)};
  eng::Random rng(3);
  int pending = 0;
  int wilds = 0, others = 0;
  for (int i = 0; i < 200000; ++i) {
    const int k = DrawSymbol(table, 1, pending, rng);
    ASSERT_NE(k, 5);
    if (k == 1) {
      ++wilds;
      ASSERT_EQ(pending, 2);
      eng::Random before = rng;
      EXPECT_EQ(DrawSymbol(table, 1, pending, rng), 2);
      EXPECT_EQ(DrawSymbol(table, 1, pending, rng), 3);
      EXPECT_EQ(pending, 0);
      EXPECT_EQ(before.NextU64(), rng.NextU64()) << "pieces consume no randomness";
    } else {
      ASSERT_TRUE(k == 0 || k == 4) << k;  // a later piece is never drawn on its own
      ++others;
    }
  }
  // Each piece has weight 1/3: the whole wild about as often as one symbol.
  EXPECT_NEAR(static_cast<double>(wilds) / others, 0.5, 0.02);
}

TEST(DrawSymbol, BadTablesNeverCrashOrHang) {
  eng::Random rng(1);
  int pending = 0;
  EXPECT_EQ(DrawSymbol({}, 0, pending, rng), 0);
  const std::vector<SymbolRule> one{Sym(Frequency::Rare)};
  EXPECT_EQ(DrawSymbol(one, 0, pending, rng), 0);
  // Frequencies outside MostCommon..Rare read as the nearest one.
  const std::vector<SymbolRule> odd{Sym(static_cast<Frequency>(-9)), Sym(static_cast<Frequency>(40)),
                                    Sym(Frequency::MostCommon)};
  for (int i = 0; i < 1000; ++i) EXPECT_LT(DrawSymbol(odd, -1, pending, rng), 2);
  // A wild whose pieces run past the table's end is cut to the entries that exist.
  std::vector<SymbolRule> shortWild{Sym(Frequency::MostCommon), Sym(Frequency::MostCommon),
                                    Sym(Frequency::MostCommon, IconType::Wild, 9)};
  EXPECT_EQ(FindWildRange(shortWild, 2).count, 1);
  EXPECT_EQ(FindWildRange(shortWild, 17).count, 0);
  EXPECT_EQ(FindWildRange(shortWild, -1).count, 0);
  pending = 5;
  for (int i = 0; i < 100; ++i) EXPECT_LT(DrawSymbol(shortWild, 2, pending, rng), 2);
}

TEST(StripGeometry, LengthsGrowPerReelAndNeverUnderFourRows) {
  const StripGeometry g{30, 20};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(StripLength(g, r), 30 + 20 * r);
  EXPECT_EQ(StripLength({3, 3}, 0), 4);  // a 3-position strip could not fill the face
  EXPECT_EQ(StripLength({3, 3}, 1), 6);
  EXPECT_FLOAT_EQ(TargetPosition(30, 0.85f, 0.85f), -28 * 0.85f + 0.85f);
}

TEST(StripGeometry, FaceReadsTheTopOfEachStripAndTheNextStripStartsWithIt) {
  const std::vector<SymbolRule> table(10, Sym(Frequency::MostCommon));
  const StripGeometry g{8, 3};
  eng::Random rng(9);
  Strips strips;
  BuildStrips(table, -1, g, false, {}, rng, strips);
  const Face face = ReadFace(strips);
  for (int r = 0; r < 5; ++r) {
    const auto& s = strips[static_cast<size_t>(r)];
    ASSERT_EQ(static_cast<int>(s.size()), 8 + 3 * r);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(face[static_cast<size_t>(r * 4 + k)], s[s.size() - 1 - static_cast<size_t>(k)]);
  }
  Strips next;
  BuildStrips(table, -1, g, true, face, rng, next);
  for (int r = 0; r < 5; ++r)
    for (int p = 0; p < 4; ++p)  // position 0 the previous Bottom row, 3 the Top row
      EXPECT_EQ(next[static_cast<size_t>(r)][static_cast<size_t>(p)], face[static_cast<size_t>(r * 4 + 3 - p)]);
}

TEST(StripGeometry, PreviousFaceReplacesDrawsWithoutChangingTheRest) {
  // The same stream with and without the previous face: only positions 0-3
  // differ, so the hidden draws there were made (and their wild pieces
  // continue above them).
  std::vector<SymbolRule> table{Sym(Frequency::MostCommon), Sym(Frequency::MostCommon, IconType::Wild, 3),
                                Sym(Frequency::MostCommon, IconType::Wild), Sym(Frequency::MostCommon, IconType::Wild),
                                Sym(Frequency::Rare), Sym(Frequency::MostCommon)};
  const StripGeometry g{5, 3};
  Face prev;
  prev.fill(4);
  for (uint64_t seed = 1; seed <= 50; ++seed) {
    eng::Random a(seed), b(seed);
    Strips drawn, shown;
    BuildStrips(table, 1, g, false, prev, a, drawn);
    BuildStrips(table, 1, g, true, prev, b, shown);
    for (int r = 0; r < 5; ++r)
      for (size_t p = 0; p < drawn[static_cast<size_t>(r)].size(); ++p)
        EXPECT_EQ(shown[static_cast<size_t>(r)][p], p < 4 ? 4 : drawn[static_cast<size_t>(r)][p]);
  }
}

TEST(StripGeometry, WildPiecesCarryAcrossStripEnds) {
  // Read as one sequence, reel 0 to 4, every wild is followed by its pieces
  // in order, whether or not a strip ends between them; only the very last
  // strip may cut a wild short.
  std::vector<SymbolRule> table{Sym(Frequency::MostCommon), Sym(Frequency::MostCommon, IconType::Wild, 3),
                                Sym(Frequency::MostCommon, IconType::Wild), Sym(Frequency::MostCommon, IconType::Wild),
                                Sym(Frequency::MostCommon)};
  const StripGeometry g{4, 3};
  int carried = 0;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    eng::Random rng(seed);
    Strips strips;
    BuildStrips(table, 1, g, false, {}, rng, strips);
    std::vector<int> seq;
    std::vector<bool> stripStart;
    for (const auto& s : strips)
      for (size_t p = 0; p < s.size(); ++p) {
        seq.push_back(s[p]);
        stripStart.push_back(p == 0);
      }
    for (size_t i = 0; i < seq.size(); ++i) {
      if (seq[i] == 2 || seq[i] == 3) {
        ASSERT_GT(i, 0u);
        ASSERT_EQ(seq[i - 1], seq[i] - 1) << "seed " << seed << " at " << i;
        if (stripStart[i]) ++carried;
      }
      if (seq[i] == 1 && i + 1 < seq.size()) {
        ASSERT_EQ(seq[i + 1], 2);
      }
    }
  }
  EXPECT_GT(carried, 10);  // the case does occur
}

}  // namespace
}  // namespace slots::rules
