#include "slot_engine/rules/symbol_draw.hpp"

#include <algorithm>

namespace slots::rules {

WildRange FindWildRange(std::span<const SymbolRule> table, int wildIconID) {
  const int n = static_cast<int>(table.size());
  if (wildIconID < 0 || wildIconID >= n) return {};
  const int pieces = table[static_cast<size_t>(wildIconID)].numOfWilds;
  // n <= 0 makes the range empty, as the range test in the loop does.
  return {wildIconID, std::clamp(pieces, 0, n - wildIconID)};
}

int FirstOfType(std::span<const SymbolRule> table, IconType type) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].iconType == type) return static_cast<int>(i);
  return -1;
}

int ClampedFrequency(Frequency f) { return std::clamp(static_cast<int>(f), 0, 3); }

int DrawDivisor(std::span<const SymbolRule> table, const WildRange& wild, int k) {
  int d = ClampedFrequency(table[static_cast<size_t>(k)].frequency) + 1;
  if (wild.Contains(k)) d *= wild.count;
  return d;
}

uint64_t AcceptedSteps(int d) {
  // Value() returns i / 2^24 for i in 0 ... 2^24; acceptance is monotone in i.
  const uint64_t steps = eng::Random::kSteps;
  auto ok = [&](uint64_t i) {
    return Accepts(static_cast<float>(i) / static_cast<float>(steps), d);
  };
  if (!ok(0)) return 0;
  uint64_t lo = 0, hi = steps + 1;  // ok(lo), hi is past the last candidate
  while (hi - lo > 1) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (ok(mid)) lo = mid; else hi = mid;
  }
  return lo + 1;
}

int DrawSymbol(std::span<const SymbolRule> table, int wildIconID, int& nextIconWild,
               eng::Random& random) {
  const int n = static_cast<int>(table.size());
  if (n < 2) return 0;
  const WildRange wild = FindWildRange(table, wildIconID);
  if (nextIconWild > 0 && wild.count > 0) {
    // Pending pieces follow in table order; a count larger than the range
    // (left by a table change) is cut to what exists.
    nextIconWild = std::min(nextIconWild, wild.count - 1);
    if (nextIconWild > 0) {
      const int k = wild.first + wild.count - nextIconWild;
      --nextIconWild;
      return k;
    }
  }
  nextIconWild = 0;
  int k = 0;
  for (;;) {
    k = random.Range(0, n - 1);
    const int d = DrawDivisor(table, wild, k);
    const float v = random.Value();
    if (Accepts(v, d)) break;
  }
  if (wild.Contains(k)) {
    k = wild.first;
    nextIconWild = wild.count - 1;
  }
  return k;
}

}  // namespace slots::rules
