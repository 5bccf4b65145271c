/*
 * Computes how likely a round is to win each whole number of units when a spin can award further
 * spins, each opening a round of its own. ComputeRoundLaw starts from a law with no finished
 * rounds and feeds it back through the spin laws, so each pass admits one more level of nesting.
 * TruncatedProduct adds independent wins, term by term or through Transform, and drops totals past
 * the cap. The total mass is carried separately, which later tells wins above the cap from rounds
 * still unfinished.
 */
#include "slot_engine/rules/round_law.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

#include <fmt/format.h>

namespace slots::rules {
namespace {

using Complex = std::complex<double>;

// In-place radix-2 transform of a power-of-two length; `inverse` conjugates
// the roots (the caller divides by the length).
void Transform(std::vector<Complex>& a, bool inverse) {
  const size_t n = a.size();
  // j is i with its bits reversed. Swapping only when i < j exchanges each pair once: for n = 8, i
  // = 1 swaps with 4, and i = 4 leaves them alone.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = 2 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1 : -1);
    const size_t half = len / 2;
    // The roots of this stage computed directly, not by repeated products,
    // so their error does not grow along the stage.
    std::vector<Complex> roots(half);
    for (size_t k = 0; k < half; ++k)
      roots[k] = Complex(std::cos(angle * static_cast<double>(k)), std::sin(angle * static_cast<double>(k)));
    for (size_t i = 0; i < n; i += len)
      for (size_t k = 0; k < half; ++k) {
        const Complex u = a[i + k], v = a[i + k + half] * roots[k];
        a[i + k] = u + v;
        a[i + k + half] = u - v;
      }
  }
}

size_t NonZero(const std::vector<double>& a) {
  return static_cast<size_t>(std::count_if(a.begin(), a.end(), [](double x) { return x != 0; }));
}

}  // namespace

std::vector<double> TruncatedProduct(const std::vector<double>& a, const std::vector<double>& b, size_t n) {
  std::vector<double> out(n, 0.0);
  const size_t na = std::min(a.size(), n), nb = std::min(b.size(), n);
  // Sparse operands (a spin law with few values, a law still near 0) are
  // cheaper term by term.
  const size_t za = NonZero(a), zb = NonZero(b);
  // At n = 1024 the direct way is taken while the sparser operand has at most 68 nonzero entries.
  if (std::min(za, zb) * n <= 64 * n + 4096 || n <= 256) {
    const bool aSparse = za <= zb;
    const auto& s = aSparse ? a : b;
    const auto& d = aSparse ? b : a;
    const size_t ns = aSparse ? na : nb, nd = aSparse ? nb : na;
    for (size_t i = 0; i < ns; ++i) {
      if (s[i] == 0) continue;
      // Totals from n on are dropped; units are never negative, so later products could not bring
      // them back below n.
      const size_t upto = std::min(nd, n - i);
      for (size_t j = 0; j < upto; ++j) out[i + j] += s[i] * d[j];
    }
    return out;
  }
  // The transform's product is circular: with fewer than na + nb - 1 entries, high totals would
  // wrap round onto low ones.
  size_t size = 1;
  while (size < na + nb) size <<= 1;
  std::vector<Complex> fa(size), fb(size);
  for (size_t i = 0; i < na; ++i) fa[i] = a[i];
  for (size_t i = 0; i < nb; ++i) fb[i] = b[i];
  Transform(fa, false);
  Transform(fb, false);
  for (size_t i = 0; i < size; ++i) fa[i] *= fb[i];
  Transform(fa, true);
  for (size_t i = 0; i < n && i < size; ++i) {
    // The transform's rounding leaves tiny negatives where the product is 0.
    const double v = fa[i].real() / static_cast<double>(size);
    out[i] = v > 0 ? v : 0.0;
  }
  return out;
}

RoundLaw ComputeRoundLaw(const RoundLawQuery& q) {
  if (q.cap < 0 || q.cap > (int64_t{1} << 26))
    throw std::invalid_argument(fmt::format("the round's grid must have 0 to 2^26 units, got {}", q.cap));
  // One entry per total from 0 to the cap, the cap included.
  const size_t n = static_cast<size_t>(q.cap) + 1;
  // Per award: the spin's law below the cap and its whole mass.
  struct Term {
    int award = 0;
    std::vector<double> below;
    double mass = 0;
  };
  std::vector<Term> terms;
  int largestAward = 0;
  for (const auto& [award, law] : q.spinByAward) {
    if (award < 0) throw std::invalid_argument(fmt::format("a spin cannot win {} free spins", award));
    Term t;
    t.award = award;
    t.below.assign(n, 0.0);
    for (const auto& [units, p] : law) {
      // Written as !(p >= 0) so that a NaN probability is rejected too.
      if (units < 0 || !(p >= 0))
        throw std::invalid_argument(fmt::format("a spin's law has {} units with probability {}", units, p));
      // Units past the cap still count in the mass though they get no entry in `below`; the
      // difference surfaces as r.above.
      t.mass += p;
      if (units <= q.cap) t.below[static_cast<size_t>(units)] += p;
    }
    if (t.mass == 0) continue;
    largestAward = std::max(largestAward, award);
    terms.push_back(std::move(t));
  }

  RoundLaw r;
  std::vector<double> z(n, 0.0);  // rounds nesting at most `generations` deep
  double mass = 0;
  for (int g = 0; g < q.maxGenerations; ++g) {
    // z^(*2^j) for the awards' bits.
    std::vector<std::vector<double>> powers{z};
    for (int bit = 2; bit <= largestAward; bit <<= 1)
      powers.push_back(TruncatedProduct(powers.back(), powers.back(), n));
    std::vector<double> next(n, 0.0);
    double nextMass = 0;
    for (const Term& t : terms) {
      // All the awarded rounds must finish, hence the power. With masses 0.9 for award 0 and 0.1
      // for award 2, the first pass gives 0.9 (pow(0, 0) is 1) and the second 0.9 + 0.1 * 0.81 =
      // 0.981.
      nextMass += t.mass * std::pow(mass, t.award);
      std::vector<double> part;
      if (t.award == 0) {
        part = t.below;
      } else {
        std::vector<double> zp;
        // Builds the award-fold product from its binary digits: award 10 multiplies powers[1] and
        // powers[3], that is 2 + 8 rounds.
        for (size_t j = 0; (size_t{1} << j) <= static_cast<size_t>(t.award); ++j) {
          if (!(static_cast<size_t>(t.award) >> j & 1)) continue;
          zp = zp.empty() ? powers[j] : TruncatedProduct(zp, powers[j], n);
        }
        part = TruncatedProduct(t.below, zp, n);
      }
      for (size_t i = 0; i < n; ++i) next[i] += part[i];
    }
    z.swap(next);
    r.generations = g + 1;
    // The mass can level off below 1 when awards feed themselves, so a pass that adds next to
    // nothing also ends the loop.
    const bool settled = !(nextMass > mass + q.tolerance * 1e-3);
    mass = nextMass;
    if (1 - mass < q.tolerance || settled) break;
  }
  double below = 0;
  for (double v : z) below += v;
  r.p = std::move(z);
  r.above = std::max(0.0, mass - below);
  // Mass not reached by the passes made; the clamps here and above absorb rounding that would give
  // a small negative.
  r.unresolved = std::max(0.0, 1 - mass);
  return r;
}

}  // namespace slots::rules
