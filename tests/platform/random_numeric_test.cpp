// The random ranges the rules rely on, and the guarded numeric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "platform/engine/numeric.hpp"
#include "platform/engine/random.hpp"

using eng::Random;

TEST(RandomRanges, IntegerRangeNeverReturnsItsUpperEndAndIsUniform) {
  Random r(42);
  std::map<int, int> seen;
  const int draws = 70000;
  for (int i = 0; i < draws; ++i) {
    int v = r.Range(3, 10);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 10);
    ++seen[v];
  }
  ASSERT_EQ(seen.size(), 7u);
  for (auto [v, n] : seen) EXPECT_NEAR(n, draws / 7, 5 * std::sqrt(draws / 7.0)) << v;
  // One-wide and negative ranges.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(r.Range(5, 6), 5);
  for (int i = 0; i < 1000; ++i) {
    int v = r.Range(-2, 1);
    EXPECT_TRUE(v >= -2 && v < 1);
  }
  // The extremes of int do not overflow.
  for (int i = 0; i < 1000; ++i) {
    int v = r.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(v, std::numeric_limits<int>::max());
  }
}

TEST(RandomRanges, FloatRangesReachBothEnds) {
  // k / 2^24 with k in 0 ... 2^24: each end has probability 1 / (2^24 + 1),
  // so look for them through the integer draw the floats are built from.
  Random r(7);
  bool low = false, high = false;
  for (int i = 0; i < 200000000 && !(low && high); ++i) {
    uint64_t k = r.Below(Random::kSteps + 1);
    low |= k == 0;
    high |= k == Random::kSteps;
  }
  EXPECT_TRUE(low);
  EXPECT_TRUE(high);
  Random a(1);
  for (int i = 0; i < 100000; ++i) {
    float v = a.Range(2.0f, 3.0f);
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 3.0f);
    float u = a.Value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
}

TEST(RandomRanges, TheLowestAndHighestStepsComeOutExactly) {
  // Seeds whose first draw is the bottom step (k = 0) or the top one
  // (k = 2^24), found by search: the floats built from them must be the
  // range's ends exactly, not one step inside.
  struct Case {
    uint64_t seed;
    uint64_t step;
    float value, range, negativeRange;
  };
  for (const Case& c : {Case{15115159, 0, 0.0f, 2.0f, -7.5f}, Case{18526159, 0, 0.0f, 2.0f, -7.5f},
                        Case{8280086, Random::kSteps, 1.0f, 3.0f, -1.25f},
                        Case{34689742, Random::kSteps, 1.0f, 3.0f, -1.25f}}) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    ASSERT_EQ(Random(c.seed).Below(Random::kSteps + 1), c.step);
    EXPECT_EQ(Random(c.seed).Value(), c.value);
    EXPECT_EQ(Random(c.seed).Range(2.0f, 3.0f), c.range);
    EXPECT_EQ(Random(c.seed).Range(-7.5f, -1.25f), c.negativeRange);
  }
  // Any other step lands on its own point of the range.
  Random r(99);
  const uint64_t k = Random(99).Below(Random::kSteps + 1);
  ASSERT_GT(k, 0u);
  ASSERT_LT(k, Random::kSteps);
  EXPECT_FLOAT_EQ(r.Value(), static_cast<float>(k) / static_cast<float>(Random::kSteps));
}

TEST(RandomRanges, SameSeedSameStreamAndSplitStreamsDiffer) {
  Random a(99), b(99);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.NextU64(), b.NextU64());
  Random c = a.Split(), d = a.Split();
  int same = 0;
  for (int i = 0; i < 1000; ++i) same += c.NextU64() == d.NextU64();
  EXPECT_EQ(same, 0);
}

TEST(Numeric, TruncSatTruncatesSaturatesAndReadsNaNAsZero) {
  struct Case {
    double in;
    int out;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {0.0, 0},
      {1e20, std::numeric_limits<int>::max()},
      {-1e20, std::numeric_limits<int>::min()},
      {2147483647.0, std::numeric_limits<int>::max()},
      {2147483646.5, 2147483646},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<int>::min()},
  };
  for (auto c : cases) EXPECT_EQ(eng::TruncSat<int>(c.in), c.out) << c.in;
  EXPECT_EQ(eng::TruncSat<int>(3.99f), 3);
  EXPECT_EQ(eng::TruncSat<int64_t>(1e300), std::numeric_limits<int64_t>::max());
}

TEST(Numeric, ClampIndexKeepsIndicesInsideTheArray) {
  EXPECT_EQ(eng::ClampIndex(3.7f, 10), 3u);
  EXPECT_EQ(eng::ClampIndex(-1.0f, 10), 0u);
  EXPECT_EQ(eng::ClampIndex(99.0, 10), 9u);
  EXPECT_EQ(eng::ClampIndex(std::nan(""), 10), 0u);
  EXPECT_EQ(eng::ClampIndex(5.0, 0), 0u);
}

TEST(Numeric, GeneralNumberFormat) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {2.5, "2.5"},     {40, "40"},         {0, "0"},           {-3, "-3"},
      {1000000, "1000000"}, {1e21, "1000000000000000000000"}, {0.1, "0.1"},
      {0.0001, "0.0001"}, {123.456, "123.456"},
  };
  for (auto c : cases) EXPECT_EQ(eng::FormatNumber(c.v), c.text) << c.v;
  // Floats print their own shortest digits, not the double's.
  EXPECT_EQ(eng::FormatNumber(0.1f), "0.1");
  EXPECT_EQ(eng::FormatNumber(16777217.0f), "16777216");
}
