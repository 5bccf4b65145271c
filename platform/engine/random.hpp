#pragma once
// One seedable generator with the ranges the game's rules depend on:
//   Range(int a, int b)     uniform integer in [a, b): never returns b, unbiased;
//   Range(float a, float b) uniform float in [a, b]: both ends can come up;
//   Value()                 uniform float in [0, 1], both ends included.
// Built on xoshiro256** so a rules loop can draw millions of values a second.
// Plain value type with no engine dependencies: rules code may hold one.
#include <cassert>
#include <cstdint>

namespace eng {

__extension__ typedef unsigned __int128 U128;

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eedULL) { Seed(seed); }

  void Seed(uint64_t seed) {
    uint64_t x = seed;
    for (auto& s : s_) s = SplitMix(x);
  }

  uint64_t NextU64() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // Uniform integer in [0, n), n > 0, without modulo bias (Lemire's method).
  uint64_t Below(uint64_t n) {
    assert(n > 0 && "empty integer range");
    if (n == 0) return 0;
    U128 m = static_cast<U128>(NextU64()) * n;
    uint64_t low = static_cast<uint64_t>(m);
    if (low < n) {
      const uint64_t threshold = (0 - n) % n;
      while (low < threshold) {
        m = static_cast<U128>(NextU64()) * n;
        low = static_cast<uint64_t>(m);
      }
    }
    return static_cast<uint64_t>(m >> 64);
  }

  // Uniform integer in [a, b). An empty range (b <= a) is a caller bug:
  // debug builds stop on it, release builds return a.
  int Range(int a, int b) {
    assert(b > a && "Random::Range(int, int) needs a < b");
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(Below(span)));
  }

  // Uniform float in [a, b], both ends included: drawn as k / 2^24 with k
  // uniform over the 2^24 + 1 integers 0 ... 2^24.
  float Range(float a, float b) {
    assert(b >= a && "Random::Range(float, float) needs a <= b");
    const uint64_t k = Below(kSteps + 1);
    if (k == kSteps) return b;
    if (k == 0) return a;
    return a + (b - a) * (static_cast<float>(k) / static_cast<float>(kSteps));
  }

  // Uniform float in [0, 1], both ends included.
  float Value() {
    const uint64_t k = Below(kSteps + 1);
    return static_cast<float>(k) / static_cast<float>(kSteps);
  }

  // A fresh generator whose stream is independent of this one's (for threads).
  Random Split() { return Random(NextU64() ^ 0x9e3779b97f4a7c15ULL); }

  static constexpr uint64_t kSteps = 1ULL << 24;

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  uint64_t s_[4];
};

}  // namespace eng
