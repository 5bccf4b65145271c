#include "slot_engine/rules/payout.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace slots::rules {

std::array<int, kNumReels> LineNumbers(const LineRows& rows) {
  std::array<int, kNumReels> out{};
  for (int r = 0; r < kNumReels; ++r)
    out[static_cast<size_t>(r)] =
        FaceIndex(r, std::clamp(static_cast<int>(rows[static_cast<size_t>(r)]), 0, kNumSlots - 1));
  return out;
}

float ApplyPayoutBoosts(float value, bool doubleWinPayout, bool tripleWinPayout) {
  if (doubleWinPayout) value *= 2;
  if (tripleWinPayout) value *= 3;
  return value;
}

namespace {

constexpr size_t kGroups = kNumSlots * kNumSlots;

size_t GroupOf(const PreparedLine& p) { return static_cast<size_t>(p.row[0] * kNumSlots + p.row[1]); }

// Bits set in a 32-bit mask (portable and branch-free; no popcnt instruction assumed).
inline int Bits(uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}

}  // namespace

PreparedLines PrepareLines(std::span<const LineRows> lines, PayoutOrder order) {
  PreparedLines out;
  // Lines beyond 65535 cannot be grouped; no machine comes near that.
  if (lines.size() > 0xFFFF) lines = lines.first(0xFFFF);
  out.order = order;
  out.lines.resize(lines.size());
  const bool fromRight = order == PayoutOrder::fromRight;
  for (size_t j = 0; j < lines.size(); ++j) {
    PreparedLine& p = out.lines[j];
    for (int i = 0; i < kNumReels; ++i) {
      const int reel = fromRight ? kNumReels - 1 - i : i;
      const int row = std::clamp(static_cast<int>(lines[j][static_cast<size_t>(reel)]), 0, kNumSlots - 1);
      p.row[static_cast<size_t>(i)] = static_cast<uint8_t>(row);
      p.cell[static_cast<size_t>(i)] = static_cast<uint8_t>(FaceIndex(reel, row));
      p.mask |= 1u << FaceIndex(reel, row);
    }
  }
  // Counting sort of the line indices by group, line order kept inside a group.
  for (const auto& p : out.lines) ++out.groupStart[GroupOf(p) + 1];
  for (size_t g = 0; g < kGroups; ++g) out.groupStart[g + 1] += out.groupStart[g];
  out.groupLines.resize(lines.size());
  std::array<uint16_t, kGroups> fill{};
  for (size_t j = 0; j < lines.size(); ++j) {
    const size_t g = GroupOf(out.lines[j]);
    out.groupLines[out.groupStart[g] + fill[g]++] = static_cast<uint16_t>(j);
  }
  return out;
}

void EvaluateFace(const Face& face, std::span<const SymbolRule> table,
                  std::span<const LineRows> lines, int lineCount, PayoutOrder order, float lineBet,
                  bool doubleWinPayout, bool tripleWinPayout, EvalResult& out) {
  const bool same = out.prepared.order == order && out.preparedFrom.size() == lines.size() &&
                    (lines.empty() || std::memcmp(lines.data(), out.preparedFrom.data(), lines.size_bytes()) == 0);
  if (!same || out.lastPrepared != &out.prepared) {
    out.preparedFrom.assign(lines.begin(), lines.end());
    out.prepared = PrepareLines(lines, order);
    out.lastPrepared = nullptr;  // new shapes: the line results start clean
  }
  EvaluatePrepared(face, table, out.prepared, lineCount, lineBet, doubleWinPayout, tripleWinPayout, out);
}

void EvaluatePrepared(const Face& face, std::span<const SymbolRule> table, const PreparedLines& lines,
                      int lineCount, float lineBet, bool doubleWinPayout, bool tripleWinPayout,
                      EvalResult& out) {
  if (out.lastPrepared != &lines || out.lines.size() != lines.lines.size()) {
    // Other lines than last time: start from clean results.
    out.lastPrepared = &lines;
    out.lines.assign(lines.lines.size(), LineResult{});
    out.touched.clear();
    out.touched.reserve(lines.lines.size());
  }
  out.tempBonusState = 0;
  out.ifFiveOfKind = false;
  out.totalWin = 0;
  // Every line starts as a non-winner of value 0; only lines set last time
  // need resetting. winningIconIDs stay until the line pays again.
  for (uint16_t j : out.touched) {
    LineResult& res = out.lines[j];
    res.winner = false;
    res.winningValue = 0;
    res.paid = false;
  }
  out.touched.clear();

  // Per cell: its type (symbols outside the table are plain symbols that never pay).
  std::array<IconType, kFaceCells> type{};
  uint32_t wildMask = 0, bonusMask = 0;
  int scatters = 0;
  const size_t tableSize = table.size();
  // The types of the first entries as bytes, so the 20 look-ups stay in one cache line.
  constexpr size_t kCached = 64;
  std::array<uint8_t, kCached> typeOf{};
  const size_t cached = std::min(tableSize, kCached);
  for (size_t k = 0; k < cached; ++k) typeOf[k] = static_cast<uint8_t>(table[k].iconType);
  for (int i = 0; i < kFaceCells; ++i) {
    const int id = face[static_cast<size_t>(i)];
    IconType t = IconType::Normal;
    if (static_cast<unsigned>(id) < cached) t = static_cast<IconType>(typeOf[static_cast<size_t>(id)]);
    else if (id >= 0 && static_cast<size_t>(id) < tableSize) t = table[static_cast<size_t>(id)].iconType;
    type[static_cast<size_t>(i)] = t;
    // Branch-free: the types of a random face are unpredictable.
    scatters += t == IconType::Scatter;
    wildMask |= static_cast<uint32_t>(t == IconType::Wild) << i;
    bonusMask |= static_cast<uint32_t>(t == IconType::Bonus) << i;
  }
  out.scatterCount = scatters;
  out.tempScatter = ScatterAward(scatters, out.tempScatter);

  const int active = std::clamp(lineCount, 0, static_cast<int>(lines.lines.size()));
  if (Bits(bonusMask) >= 3) {
    for (int j = 0; j < active; ++j) {
      const int bonus = Bits(lines.lines[static_cast<size_t>(j)].mask & bonusMask);
      if (bonus >= 3) {
        out.tempBonusState = bonus;  // the last qualifying line's count remains
        out.lines[static_cast<size_t>(j)].winner = true;
        out.touched.push_back(static_cast<uint16_t>(j));
      }
    }
  }

  // A line whose first cell is not wild and whose second cell neither is
  // wild nor holds the same symbol has a run of 1 and never pays. Which
  // (d0 row, d1 row) pairs can run on is decided once per face.
  const bool fromRight = lines.order == PayoutOrder::fromRight;
  const int reel0 = fromRight ? kNumReels - 1 : 0, reel1 = fromRight ? kNumReels - 2 : 1;
  const size_t paidFrom = out.touched.size();
  uint32_t runsMask = 0;  // bit a * 4 + b: lines with d0 in row a and d1 in row b may run on
  for (int a = 0; a < kNumSlots; ++a) {
    const int c0 = FaceIndex(reel0, a);
    const uint32_t wild0 = (wildMask >> c0) & 1u;
    for (int b = 0; b < kNumSlots; ++b) {
      const int c1 = FaceIndex(reel1, b);
      const uint32_t on = wild0 | ((wildMask >> c1) & 1u) |
                          static_cast<uint32_t>(face[static_cast<size_t>(c0)] == face[static_cast<size_t>(c1)]);
      runsMask |= on << (a * kNumSlots + b);
    }
  }
  for (uint32_t groups = runsMask; groups != 0; groups &= groups - 1) {
    {
      const size_t g = static_cast<size_t>(std::countr_zero(groups));
      for (size_t gi = lines.groupStart[g]; gi < lines.groupStart[g + 1]; ++gi) {
        const int j = lines.groupLines[gi];
        if (j >= active) continue;
        const PreparedLine& p = lines.lines[static_cast<size_t>(j)];
        auto isWild = [&](int i) { return (wildMask >> p.cell[static_cast<size_t>(i)]) & 1u; };
        auto sym = [&](int i) { return face[static_cast<size_t>(p.cell[static_cast<size_t>(i)])]; };

        int id = sym(0);
        if (isWild(0)) {
          for (int i = 1; i < kNumReels; ++i) {
            if (isWild(i)) continue;
            if (type[p.cell[static_cast<size_t>(i)]] == IconType::Normal) id = sym(i);
            break;
          }
        }
        int amount = 1;
        while (amount < kNumReels && (sym(amount) == id || isWild(amount))) ++amount;
        if (amount == kNumReels) out.ifFiveOfKind = true;
        if (amount < 2 || id < 0 || static_cast<size_t>(id) >= tableSize) continue;

        const SymbolRule& s = table[static_cast<size_t>(id)];
        if (s.iconType != IconType::Normal && s.iconType != IconType::Wild) continue;
        float multiplier = 0;
        switch (amount) {
          case 2:
            if (!(s.xTwo > 0)) continue;
            multiplier = s.xTwo;
            break;
          case 3: multiplier = s.xThree; break;
          case 4: multiplier = s.xFour; break;
          default: multiplier = s.xFive; break;
        }
        LineResult& res = out.lines[static_cast<size_t>(j)];
        res.winner = true;
        res.paid = true;
        res.winningValue = ApplyPayoutBoosts(multiplier * lineBet, doubleWinPayout, tripleWinPayout);
        res.winningCount = amount;
        for (int i = 0; i < amount; ++i)
          res.winningIconIDs[static_cast<size_t>(i)] = p.row[static_cast<size_t>(i)];
        out.touched.push_back(static_cast<uint16_t>(j));
      }
    }
  }
  // The win is summed in line order, as the machine sums its lines.
  const auto paidBegin = out.touched.begin() + static_cast<std::ptrdiff_t>(paidFrom);
  std::sort(paidBegin, out.touched.end());
  for (auto it = paidBegin; it != out.touched.end(); ++it) {
    const float v = out.lines[*it].winningValue;
    if (v > 0) out.totalWin += v;
  }
}

}  // namespace slots::rules
