// Line evaluation, scatter and bonus counting on hand-built faces.
#include <gtest/gtest.h>

#include <vector>

#include "slot_engine/rules/payout.hpp"

namespace slots::rules {
namespace {

// Entry numbers in the table built below. The fillers take 7 to 11, one for each reel, and BLANK
// both ends that range and is the last entry.
constexpr int A = 0, K = 1, B = 2, SC = 3, BO = 4, W = 5, Z = 6, F0 = 7, BLANK = 12;

// A small table: fillers F0..F4 (one per reel) never form runs with each other.
std::vector<SymbolRule> Table() {
  std::vector<SymbolRule> t(13);
  t[A] = {IconType::Normal, Frequency::MostCommon, 1, 0, 5, 20, 100};
  t[K] = {IconType::Normal, Frequency::MostCommon, 1, 0, 2, 4, 10};
  t[B] = {IconType::Normal, Frequency::MostCommon, 1, 1, 3, 6, 12};
  t[SC] = {IconType::Scatter, Frequency::Rare, 1, 0, 0, 0, 0};
  t[BO] = {IconType::Bonus, Frequency::Rare, 1, 0, 0, 0, 0};
  t[W] = {IconType::Wild, Frequency::Rare, 1, 2.5f, 10, 50, 500};
  t[Z] = {IconType::Normal, Frequency::MostCommon, 1, 0, 0, 0, 0};
  // Stops before BLANK, so entry 12 keeps its default value. The fillers have multipliers of 0, so
  // they add nothing to a total.
  for (int i = F0; i < BLANK; ++i) t[static_cast<size_t>(i)] = {IconType::Normal, Frequency::MostCommon, 1, 0, 0, 0, 0};
  return t;
}

constexpr LineRows kMiddleTop{Slot::MiddleTop, Slot::MiddleTop, Slot::MiddleTop, Slot::MiddleTop, Slot::MiddleTop};
constexpr LineRows kTop{Slot::Top, Slot::Top, Slot::Top, Slot::Top, Slot::Top};
// Neighbouring reels use different rows, so a mix-up of reels or counting direction changes the
// result, which a straight line would hide.
constexpr LineRows kZig{Slot::Top, Slot::MiddleTop, Slot::MiddleBottom, Slot::Bottom, Slot::Top};

// Gives each reel a symbol of its own, 7 on reel 0 up to 11 on reel 4. An untouched line is
// therefore a run of one, and only cells written afterwards can win.
Face Filler() {
  Face f{};
  for (int r = 0; r < kNumReels; ++r)
    for (int k = 0; k < kNumSlots; ++k) f[static_cast<size_t>(FaceIndex(r, k))] = F0 + r;
  return f;
}

// Writes five symbols along a line's cells, reel 0 first.
void Put(Face& f, const LineRows& rows, std::array<int, 5> symbols) {
  // The symbols are given by reel, left to right, whatever the counting order of the test. On the
  // MiddleTop line reel 3 is cell 13.
  const auto cells = LineNumbers(rows);
  for (int r = 0; r < 5; ++r) f[static_cast<size_t>(cells[static_cast<size_t>(r)])] = symbols[static_cast<size_t>(r)];
}

// The rows list doubles as the paid flag: empty means the line is not paid, while a run that wins
// 0 still lists its rows.
struct LineCase {
  const char* name;
  std::array<int, 5> cells;  // along the MiddleTop line, reel 0 first
  PayoutOrder order;
  bool winner;
  float value;  // line bet 2
  std::vector<int> rows;
  bool fiveOfKind;
};

TEST(EvaluateFace, LineCasesAlongOneLine) {
  const auto table = Table();
  const std::vector<LineRows> lines{kMiddleTop};
  // In the first case the leading wild becomes A, the run is four long and xFour 20 at line bet 2
  // gives 40. In the last one three wilds become K, so five of K pay 10 * 2 = 20 rather than the
  // wild's 1000.
  const LineCase cases[] = {
      {"worked example: wild A wild A K", {W, A, W, A, K}, PayoutOrder::fromLeft, true, 40, {1, 1, 1, 1}, false},
      {"wild wild bonus: judged for the wild, pays its xTwo", {W, W, BO, A, A}, PayoutOrder::fromLeft, true, 5, {1, 1}, false},
      {"five wilds pay the wild's xFive", {W, W, W, W, W}, PayoutOrder::fromLeft, true, 1000, {1, 1, 1, 1, 1}, true},
      {"scatter first never pays", {SC, SC, A, A, A}, PayoutOrder::fromLeft, false, 0, {}, false},
      {"five scatters set five of a kind without paying", {SC, W, SC, SC, W}, PayoutOrder::fromLeft, false, 0, {}, true},
      {"run of two with xTwo 0 is no winner", {A, A, K, A, A}, PayoutOrder::fromLeft, false, 0, {}, false},
      {"run of two with xTwo above 0 pays", {B, W, K, B, B}, PayoutOrder::fromLeft, true, 2, {1, 1}, false},
      {"run of three with multiplier 0 is a winner of 0", {Z, Z, W, K, K}, PayoutOrder::fromLeft, true, 0, {1, 1, 1}, false},
      {"A B B B B from the left is a run of one", {A, B, B, B, B}, PayoutOrder::fromLeft, false, 0, {}, false},
      {"A B B B B from the right is four of B", {A, B, B, B, B}, PayoutOrder::fromRight, true, 12, {1, 1, 1, 1}, false},
      {"wild then scatter stays the wild: run of one", {W, SC, W, W, W}, PayoutOrder::fromLeft, false, 0, {}, false},
      {"wild then normal scans past wilds", {W, W, W, K, K}, PayoutOrder::fromLeft, true, 20, {1, 1, 1, 1, 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Face f = Filler();
    Put(f, kMiddleTop, c.cells);
    EvalResult out;
    EvaluateFace(f, table, lines, 1, c.order, 2.0f, false, false, out);
    ASSERT_EQ(out.lines.size(), 1u);
    const auto& l = out.lines[0];
    EXPECT_EQ(l.winner, c.winner);
    EXPECT_FLOAT_EQ(l.winningValue, c.value);
    EXPECT_EQ(l.paid, !c.rows.empty());
    if (l.paid) {
      // Only the first winningCount entries belong to the run, so the array is cut there before
      // comparing.
      EXPECT_EQ(std::vector<int>(l.winningIconIDs.begin(), l.winningIconIDs.begin() + l.winningCount), c.rows);
    }
    EXPECT_EQ(out.ifFiveOfKind, c.fiveOfKind);
    // With a single active line the total has to equal that line's value, including 0 for a winner
    // without payment.
    EXPECT_FLOAT_EQ(out.TotalWin(), c.value);
  }
}

TEST(EvaluateFace, PayoutBoostsMultiplyEachLine) {
  const auto table = Table();
  const std::vector<LineRows> lines{kMiddleTop};
  Face f = Filler();
  Put(f, kMiddleTop, {W, A, W, A, K});
  // Four of A give 20 * 2 = 40 before boosts. The two boosts multiply each other, so both together
  // make 40 * 6 = 240, not 40 * 5.
  const struct { bool dbl, tpl; float value; } cases[] = {{false, false, 40}, {true, false, 80}, {false, true, 120}, {true, true, 240}};
  for (const auto& c : cases) {
    EvalResult out;
    EvaluateFace(f, table, lines, 1, PayoutOrder::fromLeft, 2.0f, c.dbl, c.tpl, out);
    EXPECT_FLOAT_EQ(out.lines[0].winningValue, c.value);
  }
}

TEST(EvaluateFace, RowsFollowTheCountingOrder) {
  const auto table = Table();
  const std::vector<LineRows> lines{kZig};  // rows 0 1 2 3 0
  Face f = Filler();
  Put(f, kZig, {K, K, A, A, A});
  EvalResult out;
  // Counted from the right the line starts with three A. From the left it would start with two K,
  // whose xTwo is 0, and pay nothing.
  EvaluateFace(f, table, lines, 1, PayoutOrder::fromRight, 1.0f, false, false, out);
  ASSERT_TRUE(out.lines[0].paid);
  EXPECT_EQ(out.lines[0].winningCount, 3);
  // fifthReel, forthReel, thirdReel.
  EXPECT_EQ(out.lines[0].winningIconIDs[0], 0);
  EXPECT_EQ(out.lines[0].winningIconIDs[1], 3);
  EXPECT_EQ(out.lines[0].winningIconIDs[2], 2);
}

TEST(EvaluateFace, ScatterCountAnywhereOnTheFace) {
  const auto table = Table();
  const std::vector<LineRows> lines{kMiddleTop};
  // From three scatters n on, the result is n * (n - 2), so six give 24. That replaces the seed
  // instead of adding to it, as the seed of 2 shows; with two scatters the seed of 7 survives.
  const struct { int scatters; int seed; int expected; } cases[] = {
      {0, 0, 0}, {2, 7, 7}, {3, 0, 3}, {4, 0, 8}, {5, 0, 15}, {6, 2, 24}};
  for (const auto& c : cases) {
    // The bottom row holds five scatters; a sixth goes to row 2 of reel 0, still off the MiddleTop
    // line.
    Face f = Filler();
    // Bottom row only: off the one line under test.
    for (int i = 0; i < c.scatters; ++i) f[static_cast<size_t>(FaceIndex(i % 5, i < 5 ? 3 : 2))] = SC;
    EvalResult out;
    out.tempScatter = c.seed;
    EvaluateFace(f, table, lines, 1, PayoutOrder::fromLeft, 1.0f, false, false, out);
    EXPECT_EQ(out.tempScatter, c.expected) << c.scatters << " scatters";
    // The plain number of scatters is reported even when it is below three and leaves tempScatter
    // alone.
    EXPECT_EQ(out.scatterCount, c.scatters);
  }
}

TEST(EvaluateFace, BonusSymbolsPerLineLastQualifyingLineCounts) {
  const auto table = Table();
  const std::vector<LineRows> lines{kMiddleTop, kTop};
  Face f = Filler();
  Put(f, kMiddleTop, {BO, BO, BO, BO, K});  // 4 on line 0
  Put(f, kTop, {BO, K, BO, A, BO});          // 3 on line 1, not adjacent
  EvalResult out;
  EvaluateFace(f, table, lines, 2, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_EQ(out.tempBonusState, 3);
  EXPECT_TRUE(out.lines[0].winner);
  EXPECT_TRUE(out.lines[1].winner);
  // Bonus symbols mark a line as winner without paying it, so code that adds up money must not go
  // by the winner flag.
  EXPECT_FALSE(out.lines[0].paid);
  EXPECT_EQ(out.TotalWin(), 0.0f);
  // With only the first line active, its 4 remain.
  EvaluateFace(f, table, lines, 1, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_EQ(out.tempBonusState, 4);
  EXPECT_FALSE(out.lines[1].winner);
}

TEST(EvaluateFace, LinesPastLineCountAreResetAndNeverMarked) {
  const auto table = Table();
  const std::vector<LineRows> lines{kMiddleTop, kTop};
  Face f = Filler();
  Put(f, kTop, {A, A, A, A, A});
  EvalResult out;
  EvaluateFace(f, table, lines, 2, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_TRUE(out.lines[1].winner);
  EvaluateFace(f, table, lines, 1, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_FALSE(out.lines[1].winner);
  EXPECT_EQ(out.lines[1].winningValue, 0.0f);
  EXPECT_FALSE(out.ifFiveOfKind);
  // A count outside the configured lines is kept within them.
  EvaluateFace(f, table, lines, 99, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_TRUE(out.lines[1].winner);
  // A negative count becomes 0, so no line is active and the mark left by the call before is
  // removed.
  EvaluateFace(f, table, lines, -3, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_FALSE(out.lines[1].winner);
}

TEST(EvaluateFace, BonusOnlyWinnerKeepsItsLastPayingRows) {
  const auto table = Table();
  const std::vector<LineRows> lines{kMiddleTop};
  EvalResult out;
  Face f = Filler();
  Put(f, kMiddleTop, {A, A, A, K, K});
  EvaluateFace(f, table, lines, 1, PayoutOrder::fromLeft, 1.0f, false, false, out);
  ASSERT_TRUE(out.lines[0].paid);
  f = Filler();
  Put(f, kMiddleTop, {BO, K, BO, K, BO});
  // The same result object still holds the run of three A. Bonus symbols set winner but leave
  // count and rows alone, so readers must check paid before using either.
  EvaluateFace(f, table, lines, 1, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_TRUE(out.lines[0].winner);
  EXPECT_FALSE(out.lines[0].paid);
  EXPECT_EQ(out.lines[0].winningCount, 3);  // the earlier run's rows remain
}

TEST(EvaluateFace, SymbolsOutsideTheTableNeverPayNorCrash) {
  const auto table = Table();
  const std::vector<LineRows> lines{kMiddleTop};
  Face f = Filler();
  Put(f, kMiddleTop, {99, 99, 99, 99, 99});
  // Cell 0 is the top of reel 0, off the line under test. It puts a negative id through the parts
  // that look at the whole face, such as the scatter count.
  f[0] = -4;
  EvalResult out;
  EvaluateFace(f, table, lines, 1, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_FALSE(out.lines[0].winner);
  // Five equal ids form a full run even when the table does not know them; only the payment needs
  // a table entry.
  EXPECT_TRUE(out.ifFiveOfKind);
  // With an empty table no id has a rule, not even 0, so nothing can be paid.
  EvaluateFace(f, {}, lines, 1, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_FALSE(out.lines[0].winner);
}

TEST(EvaluateFace, ChangedLineShapesAreSeen) {
  const auto table = Table();
  std::vector<LineRows> lines{kMiddleTop};
  Face f = Filler();
  Put(f, kTop, {A, A, A, K, K});
  EvalResult out;
  EvaluateFace(f, table, lines, 1, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_FALSE(out.lines[0].winner);
  // The vector keeps its address and length, and only its contents change. Line data kept in the
  // result between calls must therefore be checked against the rows themselves, or the second call
  // would still judge MiddleTop.
  lines[0] = kTop;  // edited in place
  EvaluateFace(f, table, lines, 1, PayoutOrder::fromLeft, 1.0f, false, false, out);
  EXPECT_TRUE(out.lines[0].winner);
}

TEST(LineNumbers, FaceIndexPerReel) {
  // A cell is reel * 4 + row, so the zigzag's reel 2 in row 2 is 2 * 4 + 2 = 10.
  EXPECT_EQ(LineNumbers(kZig), (std::array<int, 5>{0, 5, 10, 15, 16}));
  EXPECT_EQ(LineNumbers(kMiddleTop), (std::array<int, 5>{1, 5, 9, 13, 17}));
  // Rows outside 0 to 3 are moved to the nearest valid row: 7 becomes 3 on reel 0, and -2 becomes
  // 0 on reel 2, which is cell 8. A bad row thus stays on its own reel.
  const LineRows bad{static_cast<Slot>(7), Slot::Top, static_cast<Slot>(-2), Slot::Top, Slot::Top};
  EXPECT_EQ(LineNumbers(bad), (std::array<int, 5>{3, 4, 8, 12, 16}));
}

}  // namespace
}  // namespace slots::rules
