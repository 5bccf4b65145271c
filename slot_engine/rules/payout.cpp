#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/bit_count.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr size_t kRowSets = size_t{1} << kNumSlots;  // sets of rows per position
constexpr size_t kBlock = 64;                        // lines per block
constexpr uint32_t kCells = (1u << kFaceCells) - 1;
constexpr int kDirect = FaceSummary::kDirectLabels;


// The cells holding label l.
inline uint32_t CellsWithLabel(const FaceSummary& f, uint8_t l) {
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi8(static_cast<char>(l));
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.label.data()));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.label.data() + 16));
  const uint32_t m = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, v))) |
                     static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, v))) << 16;
  return m & kCells;
#else
  uint32_t m = 0;
  for (int i = 0; i < kFaceCells; ++i) m |= static_cast<uint32_t>(f.label[static_cast<size_t>(i)] == l) << i;
  return m;
#endif
}

// Stands in for symbols outside the table: a type that never pays.
constexpr SymbolRule kNeverPays{IconType::Bonus, Frequency::MostCommon, 1, 0, 0, 0, 0};

// The common face: every symbol a table entry below kDirect with one of the
// four types. The cell types go into one word, 20 bits per type (plain
// symbols are the cells left over). False when the face is not that common.
inline bool FastSummary(const Face& face, std::span<const SymbolRule> table, FaceSummary& f) {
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
    f.label[static_cast<size_t>(i)] = static_cast<uint8_t>(id);
  }
  if (seen > 3) return false;
  f.wildMask = static_cast<uint32_t>(types) & kCells;
  f.bonusMask = static_cast<uint32_t>(types >> kFaceCells) & kCells;
  f.scatterMask = static_cast<uint32_t>(types >> (2 * kFaceCells)) & kCells;
  f.normalMask = ~(f.wildMask | f.bonusMask | f.scatterMask) & kCells;
  return true;
}

// Any face: symbols outside the table, big tables, odd type values.
void SlowSummary(const Face& face, std::span<const SymbolRule> table, FaceSummary& f) {
  int extras = 0;
  f.wildMask = f.bonusMask = f.scatterMask = f.normalMask = 0;
  for (int i = 0; i < kFaceCells; ++i) {
    const int id = face[static_cast<size_t>(i)];
    int l = id;
    if (static_cast<unsigned>(id) >= static_cast<unsigned>(kDirect)) {
      l = -1;
      for (int e = 0; e < extras; ++e)
        if (f.extraId[static_cast<size_t>(e)] == id) l = kDirect + e;
      if (l < 0) {
        f.extraId[static_cast<size_t>(extras)] = id;
        l = kDirect + extras++;
      }
    }
    f.label[static_cast<size_t>(i)] = static_cast<uint8_t>(l);
    const IconType t = static_cast<size_t>(static_cast<unsigned>(id)) < table.size()
                           ? table[static_cast<size_t>(id)].iconType
                           : IconType::Normal;
    f.wildMask |= static_cast<uint32_t>(t == IconType::Wild) << i;
    f.bonusMask |= static_cast<uint32_t>(t == IconType::Bonus) << i;
    f.scatterMask |= static_cast<uint32_t>(t == IconType::Scatter) << i;
    f.normalMask |= static_cast<uint32_t>(t == IconType::Normal) << i;
  }
}

}  // namespace

void SummarizeFace(const Face& face, std::span<const SymbolRule> table, FaceSummary& out) {
  std::fill(out.label.begin() + kFaceCells, out.label.end(), FaceSummary::kPadding);
  if (!FastSummary(face, table, out)) SlowSummary(face, table, out);
}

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
  out.rowSets.assign(blocks * kNumReels * kRowSets, 0);
  for (size_t j = 0; j < lines.size(); ++j)
    for (size_t i = 0; i < kNumReels; ++i)
      for (size_t rows = 0; rows < kRowSets; ++rows)
        if ((rows >> out.lines[j].row[i]) & 1u)
          out.rowSets[((j / kBlock) * kNumReels + i) * kRowSets + rows] |= uint64_t{1} << (j % kBlock);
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
  FaceSummary summary;
  SummarizeFace(face, table, summary);
  EvaluatePrepared(summary, table, lines, lineCount, lineBet, doubleWinPayout, tripleWinPayout, out);
}

namespace {

// The evaluation itself. With kLines the lines' results are written too (Out
// is EvalResult); without, only the spin's figures (Out is EvalTotals).
template <bool kLines, bool kFromRight, typename Out>
void JudgeFace(const FaceSummary& f, std::span<const SymbolRule> table, const PreparedLines& lines, int lineCount,
              float lineBet, bool doubleWinPayout, bool tripleWinPayout, Out& out) {
  // Reel of counted position i.
  const auto reelOf = [](int i) { return kFromRight ? kNumReels - 1 - i : i; };
  if constexpr (kLines) {
    if (out.lastPrepared != &lines || out.lines.size() != lines.lines.size()) {
      // Other lines than last time: start from clean results.
      out.lastPrepared = &lines;
      out.lines.assign(lines.lines.size(), LineResult{});
      out.touched.clear();
      out.touched.reserve(lines.lines.size());
    }
  }
  out.tempBonusState = 0;
  out.ifFiveOfKind = false;
  out.totalWin = 0;
  if constexpr (kLines) {
    // Every line starts as a non-winner of value 0; only lines set last time
    // need resetting. winningIconIDs stay until the line pays again.
    for (uint16_t j : out.touched) {
      LineResult& res = out.lines[j];
      res.winner = false;
      res.winningValue = 0;
      res.paid = false;
    }
    out.touched.clear();
  }

  const int scatters = Bits(f.scatterMask);
  out.scatterCount = scatters;
  out.tempScatter = ScatterAward(scatters, out.tempScatter);

  const int active = std::clamp(lineCount, 0, static_cast<int>(lines.lines.size()));
  if (Bits(f.bonusMask) >= 3) {
    // Bonus symbols per line, 64 lines at a time: a bit-sliced count of the
    // five positions that hold one (ones, twos, fours).
    const size_t blocks = (static_cast<size_t>(active) + kBlock - 1) / kBlock;
    for (size_t block = 0; block < blocks; ++block) {
      const size_t inBlock = std::min(kBlock, static_cast<size_t>(active) - block * kBlock);
      const uint64_t activeLines = inBlock < kBlock ? (uint64_t{1} << inBlock) - 1 : ~uint64_t{0};
      const uint64_t* sets = &lines.rowSets[block * kNumReels * kRowSets];
      uint64_t ones = 0, twos = 0, fours = 0;
      for (int i = 0; i < kNumReels; ++i) {
        const int reel = reelOf(i);
        const uint64_t has = sets[static_cast<size_t>(i) * kRowSets + ((f.bonusMask >> (reel * kNumSlots)) & 0xFu)];
        const uint64_t carry = ones & has;
        ones ^= has;
        fours |= twos & carry;
        twos ^= carry;
      }
      uint64_t qualifying = (fours | (twos & ones)) & activeLines;  // three or more
      if (qualifying == 0) continue;
      // The last qualifying line's count remains.
      const int last = 63 - std::countl_zero(qualifying);
      out.tempBonusState = static_cast<int>((ones >> last) & 1u) + 2 * static_cast<int>((twos >> last) & 1u) +
                           4 * static_cast<int>((fours >> last) & 1u);
      if constexpr (kLines) {
        for (; qualifying != 0; qualifying &= qualifying - 1) {
          const size_t j = block * kBlock + static_cast<size_t>(std::countr_zero(qualifying));
          out.lines[j].winner = true;
          out.touched.push_back(static_cast<uint16_t>(j));
        }
      }
    }
  }

  const size_t tableSize = table.size();
  const auto symbolOf = [&](uint8_t l) -> const SymbolRule& {
    const int id = l < kDirect ? l : f.extraId[static_cast<size_t>(l - kDirect)];
    return id >= 0 && static_cast<size_t>(id) < tableSize ? table[static_cast<size_t>(id)] : kNeverPays;
  };
  const auto paysAs = [](const SymbolRule& s) {
    return s.iconType == IconType::Normal || s.iconType == IconType::Wild;
  };

  // Lines whose d0 is not wild are judged for d0's symbol, all lines starting
  // in the same row at once: per counted position, the rows holding that
  // symbol or a wild select the lines that run on (PreparedLines::rowSets).
  // Per start row: the cells that continue its run (its symbol or a wild);
  // and the start rows holding a wild, a bit each.
  std::array<uint32_t, kNumSlots> runCellsOf{};
  for (int a = 0; a < kNumSlots; ++a) {
    const int c0 = FaceIndex(reelOf(0), a);
    runCellsOf[static_cast<size_t>(a)] = CellsWithLabel(f, f.label[static_cast<size_t>(c0)]) | f.wildMask;
  }
  const uint32_t wildStarts = (f.wildMask >> FaceIndex(reelOf(0), 0)) & 0xFu;
  const auto rowsOn = [&](uint32_t cells, int i) -> size_t {
    return (cells >> (reelOf(i) * kNumSlots)) & 0xFu;
  };

  const size_t blocks = (static_cast<size_t>(active) + kBlock - 1) / kBlock;
  for (size_t block = 0; block < blocks; ++block) {
    const size_t inBlock = std::min(kBlock, static_cast<size_t>(active) - block * kBlock);
    const uint64_t activeLines = inBlock < kBlock ? (uint64_t{1} << inBlock) - 1 : ~uint64_t{0};
    const uint64_t* sets = &lines.rowSets[block * kNumReels * kRowSets];
    // reach[n]: lines whose run is at least n + 2 long; pays: lines that pay.
    uint64_t reach[kNumReels - 1] = {}, pays = 0, wildLines = 0;
    // Without branches: which start rows hold a wild varies from face to
    // face too much to predict. Lines starting on a wild are judged below.
    for (int a = 0; a < kNumSlots; ++a) {
      const uint64_t starting =
          sets[size_t{1} << a] & activeLines & (uint64_t{0} - static_cast<uint64_t>(((wildStarts >> a) & 1u) ^ 1u));
      const uint32_t runCells = runCellsOf[static_cast<size_t>(a)];
      const uint64_t two = starting & sets[1 * kRowSets + rowsOn(runCells, 1)];
      const uint64_t three = two & sets[2 * kRowSets + rowsOn(runCells, 2)];
      const uint64_t four = three & sets[3 * kRowSets + rowsOn(runCells, 3)];
      const uint64_t five = four & sets[4 * kRowSets + rowsOn(runCells, 4)];
      reach[0] |= two;
      reach[1] |= three;
      reach[2] |= four;
      reach[3] |= five;
      const SymbolRule& s = symbolOf(f.label[static_cast<size_t>(FaceIndex(reelOf(0), a))]);
      const uint64_t fromTwo = uint64_t{0} - static_cast<uint64_t>(s.xTwo > 0);
      pays |= ((two & fromTwo) | (three & ~fromTwo)) & (uint64_t{0} - static_cast<uint64_t>(paysAs(s)));
    }

    // Lines starting on a wild, judged in groups rather than one by one: the
    // lines whose first cell that is not wild is the same cell share the
    // symbol they are judged for when that cell is plain, whatever wild they
    // start on, so each group runs on like the lines above. A bonus or
    // scatter symbol there judges the line for d0's own symbol, which the
    // start row decides. Groups past a wild cell are rare: wilds stand in
    // short columns.
    std::array<uint8_t, kBlock> wildLineLabel;
    const auto markPaying = [&](uint64_t group, uint8_t l) {
      pays |= group;
      for (; group != 0; group &= group - 1) wildLineLabel[static_cast<size_t>(std::countr_zero(group))] = l;
    };
    // Lines of `group` (a run of `amount` cells) judged for d0's own symbol.
    const auto byOwnSymbol = [&](uint64_t group, int amount) {
      for (int n = 2; n <= amount; ++n) reach[n - 2] |= group;
      for (int a = 0; a < kNumSlots; ++a) {
        const uint64_t fromRow = group & sets[size_t{1} << a];
        if (fromRow == 0) continue;
        const uint8_t ownLabel = f.label[static_cast<size_t>(FaceIndex(reelOf(0), a))];
        const SymbolRule& own = symbolOf(ownLabel);
        if (paysAs(own) && (amount >= 3 || (amount == 2 && own.xTwo > 0))) markPaying(fromRow, ownLabel);
      }
    };
    uint64_t prefix = 0;  // lines whose cells 0 .. i-1 are all wild
    for (int a = 0; a < kNumSlots; ++a)
      prefix |= sets[size_t{1} << a] & (uint64_t{0} - static_cast<uint64_t>((wildStarts >> a) & 1u));
    prefix &= activeLines;
    wildLines = prefix;
    for (int i = 1; i < kNumReels && prefix != 0; ++i) {
      const int reel = reelOf(i);
      const uint32_t wildRows = (f.wildMask >> (reel * kNumSlots)) & 0xFu;
      const uint64_t wildHere = prefix & sets[static_cast<size_t>(i) * kRowSets + wildRows];
      const uint64_t otherHere = prefix & ~wildHere;
      prefix = wildHere;
      if (otherHere == 0) continue;
      for (uint32_t rowsLeft = ~wildRows & 0xFu; rowsLeft != 0; rowsLeft &= rowsLeft - 1) {
        const int r = std::countr_zero(rowsLeft);
        const uint64_t group = otherHere & sets[static_cast<size_t>(i) * kRowSets + (size_t{1} << r)];
        if (group == 0) continue;
        const int cell = FaceIndex(reel, r);
        if (!((f.normalMask >> cell) & 1u)) {
          byOwnSymbol(group, i);  // a bonus or scatter symbol ends the wilds' run
          continue;
        }
        // Judged for this cell's symbol: cells 0 .. i count, then the run goes on.
        const uint8_t idLabel = f.label[static_cast<size_t>(cell)];
        const uint32_t runCells = CellsWithLabel(f, idLabel) | f.wildMask;
        uint64_t atLeast[kNumReels + 1];  // atLeast[n]: group lines with a run of n or more
        uint64_t run = group;
        for (int n = 2; n <= kNumReels; ++n) {
          if (n > i + 1)
            run &= sets[static_cast<size_t>(n - 1) * kRowSets + rowsOn(runCells, n - 1)];
          atLeast[n] = run;
          reach[n - 2] |= run;
        }
        const SymbolRule& s = symbolOf(idLabel);
        if (paysAs(s)) {
          const uint64_t paying = s.xTwo > 0 ? atLeast[2] : atLeast[3];
          if (paying != 0) markPaying(paying, idLabel);
        }
      }
    }
    if (prefix != 0) byOwnSymbol(prefix, kNumReels);  // five wilds
    out.ifFiveOfKind |= reach[3] != 0;

    // Line order, so the win is summed as the machine sums its lines.
    for (; pays != 0; pays &= pays - 1) {
      const int bit = std::countr_zero(pays);
      const size_t j = block * kBlock + static_cast<size_t>(bit);
      const PreparedLine& p = lines.lines[j];
      const int amount = 2 + static_cast<int>((reach[1] >> bit) & 1u) + static_cast<int>((reach[2] >> bit) & 1u) +
                         static_cast<int>((reach[3] >> bit) & 1u);
      const uint8_t idLabel = ((wildLines >> bit) & 1u) ? wildLineLabel[static_cast<size_t>(bit)] : f.label[p.cell[0]];
      const SymbolRule& s = symbolOf(idLabel);
      const float multipliers[kNumReels] = {0, s.xTwo, s.xThree, s.xFour, s.xFive};
      const float value = ApplyPayoutBoosts(multipliers[amount - 1] * lineBet, doubleWinPayout, tripleWinPayout);
      if constexpr (kLines) {
        LineResult& res = out.lines[j];
        res.winner = true;
        res.paid = true;
        res.winningValue = value;
        res.winningCount = amount;
        // All five rows: the entries past the run are not part of it.
        for (int i = 0; i < kNumReels; ++i)
          res.winningIconIDs[static_cast<size_t>(i)] = p.row[static_cast<size_t>(i)];
        out.touched.push_back(static_cast<uint16_t>(j));
      }
      if (value > 0) out.totalWin += value;
    }
  }
}

}  // namespace

void EvaluatePrepared(const FaceSummary& f, std::span<const SymbolRule> table, const PreparedLines& lines,
                      int lineCount, float lineBet, bool doubleWinPayout, bool tripleWinPayout,
                      EvalResult& out) {
  if (lines.order == PayoutOrder::fromRight)
    JudgeFace<true, true>(f, table, lines, lineCount, lineBet, doubleWinPayout, tripleWinPayout, out);
  else
    JudgeFace<true, false>(f, table, lines, lineCount, lineBet, doubleWinPayout, tripleWinPayout, out);
}

void EvaluateTotals(const FaceSummary& f, std::span<const SymbolRule> table, const PreparedLines& lines,
                    int lineCount, float lineBet, bool doubleWinPayout, bool tripleWinPayout, EvalTotals& out) {
  if (lines.order == PayoutOrder::fromRight)
    JudgeFace<false, true>(f, table, lines, lineCount, lineBet, doubleWinPayout, tripleWinPayout, out);
  else
    JudgeFace<false, false>(f, table, lines, lineCount, lineBet, doubleWinPayout, tripleWinPayout, out);
}

}  // namespace slots::rules
