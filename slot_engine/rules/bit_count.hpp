#pragma once
#include <cstdint>

namespace slots::rules {

// Bits set in a 32-bit mask: a plain shift-and-add count, branch-free (the library's popcount is
// a call without the instruction, and the exact return runs this for every one of 2^20 patterns).
inline int Bits(uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}

}  // namespace slots::rules
