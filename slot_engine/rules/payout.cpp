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
constexpr size_t kBlock = 64;  // lines per group-mask block

size_t GroupOf(const PreparedLine& p) { return static_cast<size_t>(p.row[0] * kNumSlots + p.row[1]); }

// Bits set in a 32-bit mask (portable and branch-free; no popcnt instruction assumed).
inline int Bits(uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}

// The line's five cells of a face mask as a 5-bit word, d0 in bit 0.
inline uint32_t LineWord(uint32_t faceMask, const PreparedLine& p) {
  return ((faceMask >> p.cell[0]) & 1u) | ((faceMask >> p.cell[1]) & 1u) << 1 |
         ((faceMask >> p.cell[2]) & 1u) << 2 | ((faceMask >> p.cell[3]) & 1u) << 3 |
         ((faceMask >> p.cell[4]) & 1u) << 4;
}

// Symbols below this index are their own label; others (only ever outside a
// small table) get labels from kDirect on, one per distinct value.
constexpr int kDirect = 64;

// Stands in for symbols outside the table: a type that never pays.
constexpr SymbolRule kNeverPays{IconType::Bonus, Frequency::MostCommon, 1, 0, 0, 0, 0};

// The common face: every symbol a table entry below kDirect with one of the
// four types. The cell types go into one word, 20 bits per type (plain
// symbols are the cells left over). False when the face is not that common.
inline bool FastFaceMasks(const Face& face, std::span<const SymbolRule> table,
                          std::array<uint8_t, kFaceCells>& label, uint32_t& wildMask, uint32_t& bonusMask,
                          uint32_t& scatterMask, uint32_t& normalMask) {
  constexpr uint64_t kTypeBit[4] = {0, uint64_t{1} << kFaceCells, uint64_t{1} << (2 * kFaceCells), 1};
  const unsigned direct = static_cast<unsigned>(std::min<size_t>(table.size(), kDirect));
  uint64_t types = 0;
  uint32_t seen = 0;  // OR of every type value: above 3 when one is out of range
  for (int i = 0; i < kFaceCells; ++i) {
    const unsigned id = static_cast<unsigned>(face[static_cast<size_t>(i)]);
    if (id >= direct) return false;
    const uint32_t t = static_cast<uint32_t>(table[id].iconType);
    seen |= t;
    types |= kTypeBit[t & 3u] << i;
    label[static_cast<size_t>(i)] = static_cast<uint8_t>(id);
  }
  if (seen > 3) return false;
  constexpr uint32_t kCells = (1u << kFaceCells) - 1;
  wildMask = static_cast<uint32_t>(types) & kCells;
  bonusMask = static_cast<uint32_t>(types >> kFaceCells) & kCells;
  scatterMask = static_cast<uint32_t>(types >> (2 * kFaceCells)) & kCells;
  normalMask = ~(wildMask | bonusMask | scatterMask) & kCells;
  return true;
}

// Any face: symbols outside the table, big tables, odd type values.
void SlowFaceMasks(const Face& face, std::span<const SymbolRule> table, std::array<uint8_t, kFaceCells>& label,
                   std::array<int, kFaceCells>& extraId, uint32_t& wildMask, uint32_t& bonusMask,
                   uint32_t& scatterMask, uint32_t& normalMask) {
  int extras = 0;
  wildMask = bonusMask = scatterMask = normalMask = 0;
  for (int i = 0; i < kFaceCells; ++i) {
    const int id = face[static_cast<size_t>(i)];
    int l = id;
    if (static_cast<unsigned>(id) >= static_cast<unsigned>(kDirect)) {
      l = -1;
      for (int e = 0; e < extras; ++e)
        if (extraId[static_cast<size_t>(e)] == id) l = kDirect + e;
      if (l < 0) {
        extraId[static_cast<size_t>(extras)] = id;
        l = kDirect + extras++;
      }
    }
    label[static_cast<size_t>(i)] = static_cast<uint8_t>(l);
    const IconType t = static_cast<size_t>(static_cast<unsigned>(id)) < table.size()
                           ? table[static_cast<size_t>(id)].iconType
                           : IconType::Normal;
    wildMask |= static_cast<uint32_t>(t == IconType::Wild) << i;
    bonusMask |= static_cast<uint32_t>(t == IconType::Bonus) << i;
    scatterMask |= static_cast<uint32_t>(t == IconType::Scatter) << i;
    normalMask |= static_cast<uint32_t>(t == IconType::Normal) << i;
  }
}

}  // namespace

PreparedLines PrepareLines(std::span<const LineRows> lines, PayoutOrder order) {
  PreparedLines out;
  // Line indices are kept in 16 bits; no machine comes near that many lines.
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
  const size_t blocks = (lines.size() + kBlock - 1) / kBlock;
  out.groupMasks.assign(blocks * kGroups, 0);
  for (size_t j = 0; j < lines.size(); ++j)
    out.groupMasks[(j / kBlock) * kGroups + GroupOf(out.lines[j])] |= uint64_t{1} << (j % kBlock);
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

  // Per face: a label per cell (equal symbols share one), the cells of every
  // label, and the cells of each type. Symbols outside the table are plain
  // symbols that never pay.
  std::array<uint8_t, kFaceCells> label;
  std::array<int, kFaceCells> extraId;  // symbol of label kDirect + i
  uint32_t wildMask = 0, bonusMask = 0, scatterMask = 0, normalMask = 0;
  const size_t tableSize = table.size();
  if (!FastFaceMasks(face, table, label, wildMask, bonusMask, scatterMask, normalMask))
    SlowFaceMasks(face, table, label, extraId, wildMask, bonusMask, scatterMask, normalMask);
  const int scatters = Bits(scatterMask);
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
  // (d0 row, d1 row) pairs can run on is decided once per face: bit a * 4 + b
  // for d0 in row a and d1 in row b.
  const bool fromRight = lines.order == PayoutOrder::fromRight;
  const int reel0 = fromRight ? kNumReels - 1 : 0, reel1 = fromRight ? kNumReels - 2 : 1;
  uint32_t runsMask = 0;
  for (int a = 0; a < kNumSlots; ++a) {
    const int c0 = FaceIndex(reel0, a);
    const uint8_t l0 = label[static_cast<size_t>(c0)];
    uint32_t same = 0;
    for (int b = 0; b < kNumSlots; ++b)
      same |= static_cast<uint32_t>(label[static_cast<size_t>(FaceIndex(reel1, b))] == l0) << b;
    const uint32_t goesOn = ((wildMask >> c0) & 1u) ? 0xFu : same | ((wildMask >> (reel1 * kNumSlots)) & 0xFu);
    runsMask |= goesOn << (a * kNumSlots);
  }

  const auto idOf = [&](int l) { return l < kDirect ? l : extraId[static_cast<size_t>(l - kDirect)]; };
  const size_t blocks = (static_cast<size_t>(active) + kBlock - 1) / kBlock;
  for (size_t block = 0; block < blocks; ++block) {
    uint64_t candidates = 0;
    const uint64_t* groupMask = &lines.groupMasks[block * kGroups];
    for (uint32_t groups = runsMask; groups != 0; groups &= groups - 1)
      candidates |= groupMask[std::countr_zero(groups)];
    const size_t inBlock = std::min(kBlock, static_cast<size_t>(active) - block * kBlock);
    if (inBlock < kBlock) candidates &= (uint64_t{1} << inBlock) - 1;

    // Line order, so the win is summed as the machine sums its lines.
    for (; candidates != 0; candidates &= candidates - 1) {
      const size_t j = block * kBlock + static_cast<size_t>(std::countr_zero(candidates));
      const PreparedLine& p = lines.lines[j];
      // Branch-free from here: the outcome of a line that may run is a coin toss.
      const uint32_t wilds = LineWord(wildMask, p);
      // Judged for d0, or, when d0 is wild, for the first cell that is not
      // wild when that is a plain symbol.
      const int firstOther = std::countr_zero(~wilds);  // 1 .. 5 when d0 is wild
      const uint8_t otherCell = p.cell[static_cast<size_t>(std::min(firstOther, kNumReels - 1))];
      const bool byOther = (wilds & 1u) && firstOther < kNumReels && ((normalMask >> otherCell) & 1u);
      const uint8_t idLabel = byOther ? label[otherCell] : label[p.cell[0]];
      // d0 always counts (it is wild or holds the symbol), then the run goes on
      // while cells hold the symbol or a wild.
      uint32_t run = wilds | 1u;
      for (int i = 1; i < kNumReels; ++i)
        run |= static_cast<uint32_t>(label[p.cell[static_cast<size_t>(i)]] == idLabel) << i;
      const int amount = std::countr_zero(~run);  // 1 .. 5
      out.ifFiveOfKind |= amount == kNumReels;

      const int id = idOf(idLabel);
      const bool inTable = id >= 0 && static_cast<size_t>(id) < tableSize;
      const SymbolRule& s = inTable ? table[static_cast<size_t>(id)] : kNeverPays;
      const float multipliers[kNumReels] = {0, s.xTwo, s.xThree, s.xFour, s.xFive};
      const float multiplier = multipliers[amount - 1];
      const bool pays = (s.iconType == IconType::Normal || s.iconType == IconType::Wild) &&
                        (amount >= 3 || (amount == 2 && s.xTwo > 0));
      if (!pays) continue;
      LineResult& res = out.lines[j];
      res.winner = true;
      res.paid = true;
      res.winningValue = ApplyPayoutBoosts(multiplier * lineBet, doubleWinPayout, tripleWinPayout);
      res.winningCount = amount;
      for (int i = 0; i < amount; ++i)
        res.winningIconIDs[static_cast<size_t>(i)] = p.row[static_cast<size_t>(i)];
      out.touched.push_back(static_cast<uint16_t>(j));
      if (res.winningValue > 0) out.totalWin += res.winningValue;
    }
  }
}

}  // namespace slots::rules
