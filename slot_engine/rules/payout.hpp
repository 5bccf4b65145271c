#pragma once
// Judging a face: per active payline the run of equal symbols counted from one
// side with wilds standing in, priced from the symbol's multipliers; bonus
// symbols per line and scatters on the whole face.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "slot_engine/rules/slot_types.hpp"

namespace slots::rules {

// lineNumbers of a line: entry r is the face index r * 4 + row (rows outside
// Top..Bottom are kept inside the face).
std::array<int, kNumReels> LineNumbers(const LineRows& rows);

// Result of one line, written by EvaluateFace.
struct LineResult {
  bool winner = false;
  float winningValue = 0;
  // True when the line paid this evaluation: winningIconIDs are new and the
  // caller replaces its array; otherwise it keeps its last paying run's rows.
  bool paid = false;
  int winningCount = 0;  // run length of the last paying run
  // Rows in counted order; the first winningCount entries are the run.
  std::array<int, kNumReels> winningIconIDs{};
};

// A line prepared for evaluation: its cells and rows in counting order.
struct PreparedLine {
  std::array<uint8_t, kNumReels> cell{};
  std::array<uint8_t, kNumReels> row{};
  uint32_t mask = 0;  // bit per face cell the line crosses
};

// Every configured line prepared for evaluation. For judging many lines at
// once: per block of 64 lines, per counted position i and per set of rows
// (bit per row), a bit for each line of the block whose cell i lies in one of
// those rows. Build once per set of shapes and order.
struct PreparedLines {
  PayoutOrder order = PayoutOrder::fromLeft;
  std::vector<PreparedLine> lines;
  std::vector<uint64_t> rowSets;  // [(block * 5 + i) * 16 + rows]
};
PreparedLines PrepareLines(std::span<const LineRows> lines, PayoutOrder order);

// What the evaluation reads of a face: a label per cell, equal symbols
// sharing one (symbols below kDirectLabels are their own label, others get
// labels from there on), and the cells of each type as bits by face index.
// Symbols outside the table are plain symbols that never pay.
struct FaceSummary {
  static constexpr int kDirectLabels = 64;
  static constexpr uint8_t kPadding = 0xFF;  // never a label
  std::array<uint8_t, 32> label{};  // cells 20..31: kPadding
  std::array<int, kFaceCells> extraId{};  // symbol of label kDirectLabels + i
  uint32_t wildMask = 0, bonusMask = 0, scatterMask = 0, normalMask = 0;
};
void SummarizeFace(const Face& face, std::span<const SymbolRule> table, FaceSummary& out);

struct EvalResult {
  int tempBonusState = 0;
  // In/out: the caller seeds its current value; 3 or more scatters replace it
  // with n * (n - 2), fewer leave it unchanged.
  int tempScatter = 0;
  bool ifFiveOfKind = false;
  int scatterCount = 0;
  std::vector<LineResult> lines;  // one per configured line; reused between calls
  // Sum of winningValue over lines above 0, in line order: the amount the
  // last reel's stop settles.
  float totalWin = 0;
  float TotalWin() const { return totalWin; }

  // EvaluateFace's lines prepared by its last call, rebuilt only when the
  // shapes or the order change.
  std::vector<LineRows> preparedFrom;
  PreparedLines prepared;
  std::vector<uint16_t> touched;  // lines whose result is not the reset state
  const PreparedLines* lastPrepared = nullptr;
};

// Free spins for n scatters: n * (n - 2) from 3 on, otherwise `current`.
constexpr int ScatterAward(int n, int current) { return n >= 3 ? n * (n - 2) : current; }

// The longest free-spin series played. A symbol table whose free spins win
// more free spins than they use never ends a series on its own; the machine
// ends it here and the simulators stop with an error.
inline constexpr uint64_t kFreeSpinSeriesLimit = 100'000;

// The payout boosts: x2 for double, then x3 for triple (both: x6).
float ApplyPayoutBoosts(float value, bool doubleWinPayout, bool tripleWinPayout);

// Judges every line. Lines from lineCount on (lineCount is kept within the
// configured lines) are reset to non-winners. Symbols outside the table count
// as plain symbols that never pay.
void EvaluateFace(const Face& face, std::span<const SymbolRule> table,
                  std::span<const LineRows> lines, int lineCount, PayoutOrder order, float lineBet,
                  bool doubleWinPayout, bool tripleWinPayout, EvalResult& out);

// The same on lines prepared by the caller (the simulator prepares once per
// run). `lines` must outlive every call with the same `out`.
void EvaluatePrepared(const Face& face, std::span<const SymbolRule> table, const PreparedLines& lines,
                      int lineCount, float lineBet, bool doubleWinPayout, bool tripleWinPayout,
                      EvalResult& out);

// The same on a face already summarized from the same table (the face
// sampler writes the summary while it draws).
void EvaluatePrepared(const FaceSummary& face, std::span<const SymbolRule> table, const PreparedLines& lines,
                      int lineCount, float lineBet, bool doubleWinPayout, bool tripleWinPayout,
                      EvalResult& out);

// The spin's figures alone, for runs that never read the lines: what
// EvaluatePrepared gives in the same fields, without the lines' results.
struct EvalTotals {
  int tempBonusState = 0;
  int tempScatter = 0;  // in/out, as in EvalResult
  bool ifFiveOfKind = false;
  int scatterCount = 0;
  float totalWin = 0;
};
void EvaluateTotals(const FaceSummary& face, std::span<const SymbolRule> table, const PreparedLines& lines,
                    int lineCount, float lineBet, bool doubleWinPayout, bool tripleWinPayout, EvalTotals& out);

}  // namespace slots::rules
