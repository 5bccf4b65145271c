// The round's law compounded over free-spin series, against laws worked out
// by hand: a spin that wins one free spin gives a geometric series, one that
// wins three a branching one; and the grid's products against the sums
// written out term by term.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "slot_engine/rules/round_law.hpp"

namespace slots::rules {
namespace {

TEST(RoundLaw, SeriesCompoundAsTheirTreesSay) {
  {
    // Y = 0 (0.5) or 1 (0.3) with no free spin; Y = 2 with one free spin (0.2):
    // P(Z = 2k) = 0.5 * 0.2^k, P(Z = 2k + 1) = 0.3 * 0.2^k.
    RoundLawQuery q;
    q.spinByAward = {{0, {{0, 0.5}, {1, 0.3}}}, {1, {{2, 0.2}}}};
    q.cap = 7;
    const RoundLaw r = ComputeRoundLaw(q);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(r.p[static_cast<size_t>(2 * k)], 0.5 * std::pow(0.2, k), 1e-15) << k;
      EXPECT_NEAR(r.p[static_cast<size_t>(2 * k + 1)], 0.3 * std::pow(0.2, k), 1e-15) << k;
    }
    EXPECT_NEAR(r.above, std::pow(0.2, 4), 1e-14);  // every round of 4 or more spins
    EXPECT_LT(r.unresolved, 1e-14);
  }
  {
    // A spin wins 3 free spins and 1 unit with chance q, else nothing:
    // Z counts the winning spins of the tree.
    const double w = 0.1;
    RoundLawQuery q;
    q.spinByAward = {{0, {{0, 1 - w}}}, {3, {{1, w}}}};
    q.cap = 2;
    const RoundLaw r = ComputeRoundLaw(q);
    EXPECT_NEAR(r.p[0], 1 - w, 1e-15);
    EXPECT_NEAR(r.p[1], w * std::pow(1 - w, 3), 1e-15);
    EXPECT_NEAR(r.p[2], 3 * w * w * std::pow(1 - w, 5), 1e-15);
    EXPECT_NEAR(r.p[0] + r.p[1] + r.p[2] + r.above + r.unresolved, 1, 1e-14);
  }
}

TEST(RoundLaw, ACriticalSeriesLeavesItsDeepRoundsUnresolvedAndSaysSo) {
  // Every spin wins one free spin: no series ever ends. Nothing is placed;
  // all of it is stated as unresolved.
  RoundLawQuery q;
  q.spinByAward = {{1, {{1, 1.0}}}};
  q.cap = 10;
  q.maxGenerations = 50;
  const RoundLaw r = ComputeRoundLaw(q);
  double placed = r.above;
  for (double v : r.p) placed += v;
  EXPECT_NEAR(placed, 0, 1e-15);
  EXPECT_NEAR(r.unresolved, 1, 1e-15);
}

TEST(RoundLaw, ProductsOnTheGridMatchTheTermByTermSums) {
  // Dense laws take the transform, sparse ones the direct sum: both must
  // give the truncated product.
  std::vector<double> dense(3000), other(2500), sparse(3000, 0.0);
  uint64_t x = 88172645463325252ULL;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<double>(x % 1000) / 1000.0;
  };
  for (double& v : dense) v = next() / 3000;
  for (double& v : other) v = next() / 2500;
  sparse[0] = 0.5;
  sparse[7] = 0.25;
  sparse[2999] = 0.25;
  const size_t n = 4001;
  for (const auto* b : {&other, &sparse}) {
    const std::vector<double> got = TruncatedProduct(dense, *b, n);
    ASSERT_EQ(got.size(), n);
    for (size_t k : {size_t{0}, size_t{1}, size_t{7}, size_t{1500}, size_t{2999}, size_t{4000}}) {
      double want = 0;
      for (size_t i = 0; i <= k && i < dense.size(); ++i)
        if (k - i < b->size()) want += dense[i] * (*b)[k - i];
      EXPECT_NEAR(got[k], want, 1e-15) << k;
    }
  }
}

TEST(RoundLaw, RefusesGridsAndLawsItCannotHold) {
  RoundLawQuery q;
  q.cap = -1;
  EXPECT_THROW(ComputeRoundLaw(q), std::invalid_argument);
  q.cap = 10;
  q.spinByAward = {{0, {{-3, 1.0}}}};
  EXPECT_THROW(ComputeRoundLaw(q), std::invalid_argument);
  q.spinByAward = {{0, {{3, std::nan("")}}}};
  EXPECT_THROW(ComputeRoundLaw(q), std::invalid_argument);
}

}  // namespace
}  // namespace slots::rules
