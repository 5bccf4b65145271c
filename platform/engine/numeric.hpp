#pragma once
// The game keeps indices and counts in floats (a bet index, a chest count).
// Converting those to integers goes through here so no stored or computed
// value can make the conversion undefined.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace eng {

// Truncates toward zero and saturates at the target's range; NaN reads 0.
template <typename Int = int, typename F>
constexpr Int TruncSat(F v) {
  static_assert(std::is_integral_v<Int> && std::is_floating_point_v<F>);
  if (v != v) return 0;
  constexpr F lo = static_cast<F>(std::numeric_limits<Int>::min());
  // max()+1 is a power of two and exact in F; anything at or above it saturates.
  constexpr F hiExclusive = static_cast<F>(std::numeric_limits<Int>::max() / 2 + 1) * F(2);
  if (v <= lo) return std::numeric_limits<Int>::min();
  if (v >= hiExclusive) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

// Index into an array of `size` entries, truncated and kept within it.
template <typename F>
constexpr std::size_t ClampIndex(F v, std::size_t size) {
  if (size == 0) return 0;
  long long i;
  if constexpr (std::is_integral_v<F>)
    i = static_cast<long long>(v);
  else
    i = TruncSat<long long>(v);
  if (i < 0) return 0;
  if (static_cast<unsigned long long>(i) >= size) return size - 1;
  return static_cast<std::size_t>(i);
}

// The game's general number format: plain decimal, no exponent, no
// thousands separator, no trailing zeros, the shortest digits that read
// back to the same float (2.5 -> "2.5", 40 -> "40").
std::string FormatNumber(float v);
std::string FormatNumber(double v);

}  // namespace eng
