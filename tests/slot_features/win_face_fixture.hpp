#pragma once
// The slot scene with faces written straight into the strips: the symbols a
// spin will show are placed on the strips' top positions (pictures too) and
// the face judged again, so the presentation sees the cells it frames.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "slot_engine/slot_scene_fixture.hpp"

namespace slots::testing {

inline constexpr int kSilver = 1;
inline constexpr int kLantern = 15;

class WinFace : public SlotScene {
 protected:
  using Face = std::array<int, 20>;

  // No two neighbouring reels share a symbol and none of them pays a pair.
  static Face Background() { return Columns({2, 4, 5, 12, 14}); }

  // `symbol` on the first `n` cells of each line, counted from the payout side.
  Face RunsOn(std::initializer_list<std::pair<int, int>> lineSymbols, int n = 3, Face face = Background()) const {
    for (const auto& [line, symbol] : lineSymbols) {
      const auto& rows = m->linesInfo.lineInfo[static_cast<size_t>(line)].lineNumbers;
      for (int j = 0; j < n; ++j) {
        const int r = m->payoutOrder == PayoutOrder::fromLeft ? j : 4 - j;
        face[static_cast<size_t>(rows[static_cast<size_t>(r)])] = symbol;
      }
    }
    return face;
  }

  // Writes the face into the strips' visible positions and judges it.
  void WriteFace(const Face& face) {
    for (int r = 0; r < 5; ++r) {
      auto& strip = m->reelInfo[static_cast<size_t>(r)].slotOrder;
      for (int k = 0; k < 4; ++k) {
        SlotInfo& cell = strip[strip.size() - 1 - static_cast<size_t>(k)];
        cell.ID = face[static_cast<size_t>(r * 4 + k)];
        cell.sprite->GetComponent<eng::SpriteRenderer>()->sprite = m->iconInfo[static_cast<size_t>(cell.ID)].sprite;
      }
    }
    ForceFace(face);
  }

  // A spin that shows `face`, run until its last reel has stopped.
  void SpinTo(const Face& face) {
    m->Spin(m->GetTotalBet());
    ASSERT_TRUE(m->spinning);
    WriteFace(face);
    ASSERT_TRUE(Settle());
  }

  std::vector<int> Winners() const {
    std::vector<int> out;
    for (size_t i = 0; i < m->linesInfo.lineInfo.size(); ++i)
      if (m->linesInfo.lineInfo[i].winner) out.push_back(static_cast<int>(i));
    return out;
  }

  SlotInfo& CellOf(int line, int r) {
    const int row = m->linesInfo.lineInfo[static_cast<size_t>(line)].lineNumbers[static_cast<size_t>(r)] - r * 4;
    auto& strip = m->reelInfo[static_cast<size_t>(r)].slotOrder;
    return strip[strip.size() - 1 - static_cast<size_t>(row)];
  }
  static eng::SpriteRenderer& ImageOf(const SlotInfo& c) { return *c.sprite->GetComponent<eng::SpriteRenderer>(); }

  bool FrameShown(int r) const { return m->square[static_cast<size_t>(r)].object->activeSelf(); }
  bool LineShown(int line) const { return m->linesInfo.lineInfo[static_cast<size_t>(line)].lineParent->activeSelf(); }
  eng::Vec3 CellPoint(int line, int r) const {
    return m->linePositions[static_cast<size_t>(m->linesInfo.lineInfo[static_cast<size_t>(line)].lineNumbers[static_cast<size_t>(r)])];
  }
};

}  // namespace slots::testing
