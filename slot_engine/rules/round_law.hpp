#pragma once
// The law of one paid round's coins on a grid of whole units: the paid spin
// and the free-spin series it wins, every free spin of which may win more.
//
// The round is a tree: a spin pays Y and wins A free spins, each the root of
// an independent copy of the round, so Z = Y + Z_1 + ... + Z_A. Its law is
// the fixed point of Z = sum over a of (the law of Y with A = a) * Z^(*a),
// reached generation by generation: after g steps the law holds exactly the
// rounds whose series nest at most g deep, and what is missing is the mass of
// deeper ones, stated. All coins are at least 0, so the law below a cap only
// needs the laws below it: everything above the cap is one mass.
#include <cstdint>
#include <utility>
#include <vector>

namespace slots::rules {

using GridLaw = std::vector<std::pair<int64_t, double>>;  // (units, probability)

struct RoundLawQuery {
  // Per free spins won a (a = 0, 3, 8, ...): the law of what the spin itself
  // pays, Y, over the spins that win a; the masses add up to P(A = a).
  std::vector<std::pair<int, GridLaw>> spinByAward;
  int64_t cap = 0;  // units: the law is kept on 0 .. cap
  // Stop when the rounds left unplaced weigh less than this.
  double tolerance = 1e-15;
  int maxGenerations = 400;
};

struct RoundLaw {
  std::vector<double> p;   // p[z]: P(Z = z units), z = 0 .. cap
  double above = 0;        // P(Z > cap)
  double unresolved = 0;   // rounds whose series nest deeper than the generations walked
  int generations = 0;
};

// Throws std::invalid_argument for a negative cap or a law outside 0 .. cap's
// reach (negative units or probabilities).
RoundLaw ComputeRoundLaw(const RoundLawQuery& q);

// The truncated product of two laws on 0 .. n - 1 (exposed for tests).
std::vector<double> TruncatedProduct(const std::vector<double>& a, const std::vector<double>& b, size_t n);

}  // namespace slots::rules
