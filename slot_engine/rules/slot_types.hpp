#pragma once
// The value types every slot rule works on: the symbol table's rule fields,
// the row enumeration and the 5 x 4 face. No engine types here.
#include <array>
#include <cstdint>

namespace slots::rules {

enum class IconType : int32_t { Normal = 0, Bonus = 1, Scatter = 2, Wild = 3 };
enum class Frequency : int32_t { MostCommon = 0, Common = 1, LessCommon = 2, Rare = 3 };
// A row of the face (the enumeration `slot` of a line's shape).
enum class Slot : int32_t { Top = 0, MiddleTop = 1, MiddleBottom = 2, Bottom = 3 };
enum class PayoutOrder : int32_t { fromLeft = 0, fromRight = 1 };

inline constexpr int kNumReels = 5;
inline constexpr int kNumSlots = 4;  // rows per reel
inline constexpr int kFaceCells = kNumReels * kNumSlots;

// Symbol index of every visible cell, by face index = reel * 4 + row.
using Face = std::array<int, kFaceCells>;

// The part of a symbol-table entry the rules read.
struct SymbolRule {
  IconType iconType = IconType::Normal;
  Frequency frequency = Frequency::MostCommon;
  int numOfWilds = 1;
  float xTwo = 0, xThree = 0, xFour = 0, xFive = 0;
};

// The rows a payline crosses, reel 0 first (firstReel ... fifthReel).
using LineRows = std::array<Slot, kNumReels>;

constexpr int FaceIndex(int reel, int row) { return reel * kNumSlots + row; }

}  // namespace slots::rules
