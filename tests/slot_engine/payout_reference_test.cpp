// The fast line evaluation (with the lines' results and figures only)
// against a plain, cell-by-cell reading of the rules on many random faces:
// wild-heavy tables, both counting orders, symbols outside the table, partial
// line counts, repeated calls.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/random.hpp"
#include "slot_engine/rules/payout.hpp"

namespace slots::rules {
namespace {

// What one line should give. A line can be a winner without being paid, when three bonus symbols
// mark it; winningCount and rows mean something only when paid is set. The rows stand in counting
// order, so from the right the first belongs to the last reel.
struct RefLine {
  bool winner = false;
  float winningValue = 0;
  bool paid = false;
  int winningCount = 0;
  std::array<int, kNumReels> rows{};
};
struct RefResult {
  int tempBonusState = 0, tempScatter = 0;
  bool ifFiveOfKind = false;
  float totalWin = 0;
  std::vector<RefLine> lines;
};

// An id outside the table counts as Normal, so it is no scatter, bonus or wild. It can still form
// a run, which Reference then refuses to pay by its own range check.
IconType TypeOf(std::span<const SymbolRule> table, int id) {
  return id >= 0 && static_cast<size_t>(id) < table.size() ? table[static_cast<size_t>(id)].iconType
                                                           : IconType::Normal;
}

// Works out the expected result one line at a time and keeps nothing between calls. Line cells and
// boosts come from LineNumbers and ApplyPayoutBoosts rather than being worked out here.
RefResult Reference(const Face& face, std::span<const SymbolRule> table, const std::vector<LineRows>& lines,
                    int lineCount, PayoutOrder order, float lineBet, bool dbl, bool tpl, int tempScatter) {
  RefResult out;
  out.lines.resize(lines.size());
  int scatters = 0;
  for (int id : face) scatters += TypeOf(table, id) == IconType::Scatter;
  // Three scatters give 3, four give 8 and five give 15. With fewer than three the caller's value
  // passes through unchanged.
  out.tempScatter = scatters >= 3 ? scatters * (scatters - 2) : tempScatter;
  const int active = std::clamp(lineCount, 0, static_cast<int>(lines.size()));
  for (int j = 0; j < active; ++j) {
    RefLine& res = out.lines[static_cast<size_t>(j)];
    const auto cells = LineNumbers(lines[static_cast<size_t>(j)]);
    int bonus = 0;
    for (int c : cells) bonus += TypeOf(table, face[static_cast<size_t>(c)]) == IconType::Bonus;
    // Bonus symbols count anywhere on the line, adjacent or not. A later line overwrites the count
    // of an earlier one, so the last qualifying line decides, not the largest.
    if (bonus >= 3) {
      out.tempBonusState = bonus;
      res.winner = true;
    }
    std::array<int, kNumReels> d{}, rows{};
    for (int i = 0; i < kNumReels; ++i) {
      // Puts the cells in counting order, so the run search below is the same for both directions.
      // From the right, i = 0 reads reel 4; its cell 17 gives row 17 - 4 * 4 = 1.
      const int reel = order == PayoutOrder::fromLeft ? i : kNumReels - 1 - i;
      d[static_cast<size_t>(i)] = face[static_cast<size_t>(cells[static_cast<size_t>(reel)])];
      rows[static_cast<size_t>(i)] = cells[static_cast<size_t>(reel)] - reel * kNumSlots;
    }
    int id = d[0];
    // A leading wild takes the identity of the first symbol that is not wild, but only if that is
    // Normal. A scatter or bonus stops the scan and the line stays judged as the wild in d[0], as
    // does a line of five wilds.
    if (TypeOf(table, d[0]) == IconType::Wild) {
      for (int i = 1; i < kNumReels; ++i) {
        const IconType t = TypeOf(table, d[static_cast<size_t>(i)]);
        if (t == IconType::Wild) continue;
        if (t == IconType::Normal) id = d[static_cast<size_t>(i)];
        break;
      }
    }
    int amount = 1;
    while (amount < kNumReels &&
           (d[static_cast<size_t>(amount)] == id || TypeOf(table, d[static_cast<size_t>(amount)]) == IconType::Wild))
      ++amount;
    // Set before the pay checks, so five scatters or five equal unknown ids count as five of a
    // kind although they pay nothing.
    if (amount == kNumReels) out.ifFiveOfKind = true;
    // Skips only the payment; a winner mark set above for bonus symbols stays.
    if (id < 0 || static_cast<size_t>(id) >= table.size()) continue;
    const SymbolRule& s = table[static_cast<size_t>(id)];
    if (s.iconType != IconType::Normal && s.iconType != IconType::Wild) continue;
    float m = 0;
    // A run of two needs an xTwo above 0 to win at all. Runs of three to five win even with a
    // multiplier of 0, and then they are paid with a value of 0.
    if (amount == 2 && s.xTwo > 0) m = s.xTwo;
    else if (amount == 3) m = s.xThree;
    else if (amount == 4) m = s.xFour;
    else if (amount == 5) m = s.xFive;
    else continue;
    res.winner = true;
    res.paid = true;
    res.winningValue = ApplyPayoutBoosts(m * lineBet, dbl, tpl);
    res.winningCount = amount;
    res.rows = rows;
  }
  for (const RefLine& l : out.lines)
    if (l.winningValue > 0) out.totalWin += l.winningValue;
  return out;
}

// Table: plain symbols (some paying two), a scatter, a bonus, a 3-piece wild.
std::vector<SymbolRule> WildHeavyTable() {
  // The numbers after the frequency are the piece count and the multipliers for two to five in a
  // row. Entries 5 to 7 are the pieces of one wild, and only the first carries the count of 3.
  std::vector<SymbolRule> t(9);
  t[0] = {IconType::Normal, Frequency::MostCommon, 1, 0, 5, 20, 100};
  t[1] = {IconType::Normal, Frequency::MostCommon, 1, 2, 3, 6, 12};
  t[2] = {IconType::Normal, Frequency::MostCommon, 1, 0, 0, 0, 0};
  t[3] = {IconType::Scatter, Frequency::Rare, 1, 0, 0, 0, 0};
  t[4] = {IconType::Bonus, Frequency::Rare, 1, 0, 0, 0, 0};
  t[5] = {IconType::Wild, Frequency::Rare, 3, 2.5f, 10, 50, 500};
  t[6] = {IconType::Wild, Frequency::Rare, 1, 2.5f, 10, 50, 500};
  t[7] = {IconType::Wild, Frequency::Rare, 1, 2.5f, 10, 50, 500};
  t[8] = {IconType::Normal, Frequency::Rare, 1, 1, 2, 3, 4};
  return t;
}

// The same with wild pieces that pay differently, so a line judged for the
// wrong piece shows: the piece standing in d0 decides what a wild run pays.
std::vector<SymbolRule> UnevenWildTable() {
  std::vector<SymbolRule> t = WildHeavyTable();
  // Pieces 7, 6, 5 followed by a scatter are a run of three that wins 0, since piece 7 leads. In
  // the order 5, 6, 7 the same run pays 10 times the line bet.
  t[6] = {IconType::Wild, Frequency::Rare, 1, 0, 7, 30, 200};
  t[7] = {IconType::Wild, Frequency::Rare, 1, 4, 0, 80, 900};
  return t;
}

std::vector<LineRows> RandomLines(eng::Random& rng, int n) {
  std::vector<LineRows> lines(static_cast<size_t>(n));
  for (auto& l : lines)
    for (auto& r : l) r = static_cast<Slot>(rng.Range(0, kNumSlots));
  return lines;
}

// All cases draw from one generator, so adding or moving a case changes the lines and faces of
// those after it.
TEST(EvaluateFace, AgreesWithAPlainReadingOfTheRules) {
  const auto wildHeavy = WildHeavyTable();
  const auto unevenWild = UnevenWildTable();
  eng::Random rng(99);
  struct Case {
    const char* name;
    int lines, lineCount;
    PayoutOrder order;
    int symbolLow, symbolHigh;  // face symbols drawn from [low, high)
    const std::vector<SymbolRule>* table = nullptr;  // the wild-heavy table when empty
  } cases[] = {
      {"40 lines from the left", 40, 40, PayoutOrder::fromLeft, 0, 9},
      {"40 lines from the right", 40, 40, PayoutOrder::fromRight, 0, 9},
      {"part of the lines active", 40, 17, PayoutOrder::fromLeft, 0, 9},
      {"more lines than one block", 150, 130, PayoutOrder::fromRight, 0, 9},
      {"symbols outside the table", 40, 40, PayoutOrder::fromLeft, -3, 80},
      {"wild pieces paying apart, from the left", 40, 40, PayoutOrder::fromLeft, 0, 9, &unevenWild},
      {"wild pieces paying apart, from the right", 64, 64, PayoutOrder::fromRight, 0, 9, &unevenWild},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SymbolRule>& table = c.table ? *c.table : wildHeavy;
    const auto lines = RandomLines(rng, c.lines);
    // Kept for all 3000 spins of a case, so anything left over from an earlier spin shows up as a
    // mismatch.
    EvalResult out;
    for (int spin = 0; spin < 3000; ++spin) {
      // About two cells in three come from ids 3 to 7, which are the scatter, the bonus and the
      // wild pieces. The others use the case's own range.
      Face face{};
      // Few distinct symbols so runs, wild runs and bonus lines are common.
      for (int& id : face) id = rng.Range(0, 3) == 0 ? rng.Range(c.symbolLow, c.symbolHigh) : rng.Range(3, 8);
      const bool dbl = spin % 3 == 0, tpl = spin % 5 == 0;
      const int seed = spin % 4;
      // tempScatter is input as well as output. Without this line the previous spin's value would
      // be the one carried through when fewer than three scatters land.
      out.tempScatter = seed;
      EvaluateFace(face, table, lines, c.lineCount, c.order, 2.0f, dbl, tpl, out);
      const RefResult ref = Reference(face, table, lines, c.lineCount, c.order, 2.0f, dbl, tpl, seed);
      ASSERT_EQ(out.tempScatter, ref.tempScatter) << spin;
      ASSERT_EQ(out.tempBonusState, ref.tempBonusState) << spin;
      ASSERT_EQ(out.ifFiveOfKind, ref.ifFiveOfKind) << spin;
      // Exact comparison of floats works because a line bet of 2 turns the whole and half
      // multipliers into whole numbers, and the sums stay far below 2^24.
      ASSERT_EQ(out.totalWin, ref.totalWin) << spin;
      // The figures-only evaluation the simulator runs gives the same figures.
      FaceSummary summary;
      SummarizeFace(face, table, summary);
      EvalTotals totals;
      totals.tempScatter = seed;
      // Takes neither the lines nor the counting order; they reach it through out.prepared, so
      // EvaluateFace must have run first with the same lines and order.
      EvaluateTotals(summary, table, out.prepared, c.lineCount, 2.0f, dbl, tpl, totals);
      ASSERT_EQ(totals.tempScatter, ref.tempScatter) << spin;
      ASSERT_EQ(totals.tempBonusState, ref.tempBonusState) << spin;
      ASSERT_EQ(totals.ifFiveOfKind, ref.ifFiveOfKind) << spin;
      ASSERT_EQ(totals.totalWin, ref.totalWin) << spin;
      for (size_t j = 0; j < lines.size(); ++j) {
        const LineResult& l = out.lines[j];
        const RefLine& r = ref.lines[j];
        ASSERT_EQ(l.winner, r.winner) << spin << " line " << j;
        ASSERT_EQ(l.winningValue, r.winningValue) << spin << " line " << j;
        ASSERT_EQ(l.paid, r.paid) << spin << " line " << j;
        // Count and rows are compared for paid lines only, because an unpaid line may still hold
        // those of an earlier spin.
        if (r.paid) {
          ASSERT_EQ(l.winningCount, r.winningCount) << spin << " line " << j;
          for (int i = 0; i < r.winningCount; ++i)
            ASSERT_EQ(l.winningIconIDs[static_cast<size_t>(i)], r.rows[static_cast<size_t>(i)]) << spin << " line " << j;
        }
      }
    }
  }
}

}  // namespace
}  // namespace slots::rules
