#include "slot_engine/rules/exact_return.hpp"
#include "slot_engine/rules/bit_count.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "slot_engine/rules/bonus_rotation.hpp"
#include "slot_engine/rules/draw_law.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/spin_moments.hpp"
#include "slot_engine/rules/symbol_draw.hpp"

namespace slots::rules {
namespace {


// Walks one column's four draws (bottom row first) from a pending count:
// calls visit(symbol, row) for each drawn cell on every branch. The state
// carried between draws is the caller's: `Step` gets (state, symbol, row) and
// returns the next state; the walk keeps a law over (pending, state).
template <typename State, typename Step>
std::map<std::pair<int, State>, double> WalkColumn(const DrawLaw& d, int pendingAtStart, const State& init,
                                                    Step step) {
  std::map<std::pair<int, State>, double> law{{{pendingAtStart, init}, 1.0}};
  for (int i = 0; i < kNumSlots; ++i) {
    const int row = kNumSlots - 1 - i;
    std::map<std::pair<int, State>, double> next;
    for (const auto& [key, p] : law) {
      const auto& [pending, state] = key;
      if (pending > 0) {
        const int k = d.wild.first + d.wild.count - pending;
        next[{pending - 1, step(state, k, row)}] += p;
        continue;
      }
      for (size_t j = 0; j < d.outcome.size(); ++j) {
        const int k = d.outcome[j];
        const int after = (d.wild.count > 1 && k == d.wild.first) ? d.wild.count - 1 : 0;
        next[{after, step(state, k, row)}] += p * d.chance[j];
      }
    }
    law.swap(next);
  }
  return law;
}

// A column reduced to what one walk needs: per face-start pending count, the
// law of (value, pending carried out).
template <typename Value>
using ColumnTable = std::vector<std::map<std::pair<Value, int>, double>>;  // [pending at face start]

template <typename Value, typename Step>
ColumnTable<Value> Reduce(const DrawLaw& d, const Value& init, Step step) {
  ColumnTable<Value> t(static_cast<size_t>(d.states));
  for (int s = 0; s < d.states; ++s)
    for (const auto& [key, p] : WalkColumn(d, s, init, step)) t[static_cast<size_t>(s)][{key.second, key.first}] += p;
  return t;
}

// The same per reel and carried-in count: the face-start chain folded in.
template <typename Value>
std::vector<std::map<std::pair<Value, int>, double>> ForReel(const DrawLaw& d, int reel, const ColumnTable<Value>& t) {
  const size_t s = static_cast<size_t>(d.states);
  std::vector<std::map<std::pair<Value, int>, double>> out(s);
  for (size_t s0 = 0; s0 < s; ++s0)
    for (size_t q = 0; q < s; ++q) {
      const double a = d.faceStart[static_cast<size_t>(reel)][s0 * s + q];
      if (a == 0) continue;
      for (const auto& [key, p] : t[q]) out[s0][key] += a * p;
    }
  return out;
}

// How far a payline's run has got, read in counting order (d0 first).
struct Run {
  enum Phase : uint8_t { Start, Wilds, Counting } phase = Start;
  uint8_t alive = 1;
  int16_t id = -1;   // the symbol judged for (Counting)
  int16_t d0 = -1;   // the first cell's symbol
  int8_t length = 0;
  auto operator<=>(const Run&) const = default;
};

Run Advance(const Run& r, int symbol, std::span<const SymbolRule> table) {
  const IconType t = table[static_cast<size_t>(symbol)].iconType;
  Run n = r;
  switch (r.phase) {
    case Run::Start:
      n.d0 = static_cast<int16_t>(symbol);
      n.length = 1;
      if (t == IconType::Wild) {
        n.phase = Run::Wilds;
      } else {
        n.phase = Run::Counting;
        n.id = static_cast<int16_t>(symbol);
      }
      return n;
    case Run::Wilds:
      if (t == IconType::Wild) {
        ++n.length;
      } else if (t == IconType::Normal) {
        n.phase = Run::Counting;
        n.id = static_cast<int16_t>(symbol);
        ++n.length;
      } else {
        // A bonus or scatter after the wilds: the wild is judged for itself
        // and the run ends here.
        n.phase = Run::Counting;
        n.id = r.d0;
        n.alive = 0;
      }
      return n;
    case Run::Counting:
      if (!r.alive) return n;
      if (symbol == r.id || t == IconType::Wild) ++n.length;
      else n.alive = 0;
      return n;
  }
  return n;
}

// The line's value for a finished run, as the evaluation prices it.
float RunValue(const Run& r, const ExactMachine& m) {
  const int id = r.phase == Run::Wilds ? r.d0 : r.id;
  if (id < 0) return 0;
  const SymbolRule& s = m.table[static_cast<size_t>(id)];
  if (s.iconType != IconType::Normal && s.iconType != IconType::Wild) return 0;
  float mult = 0;
  switch (r.length) {
    case 2: mult = s.xTwo > 0 ? s.xTwo : 0; break;
    case 3: mult = s.xThree; break;
    case 4: mult = s.xFour; break;
    case 5: mult = s.xFive; break;
    default: return 0;
  }
  return ApplyPayoutBoosts(mult * m.lineBet, m.doubleWinPayout, m.tripleWinPayout);
}

// Law of a line's finished run.
using CellByReel = std::array<std::array<std::vector<std::map<std::pair<int, int>, double>>, kNumSlots>, kNumReels>;

std::map<Run, double> LineRunLaw(const ExactMachine& m, const DrawLaw& d, const LineRows& rows,
                                 const CellByReel& cellByReel) {
  const size_t s = static_cast<size_t>(d.states);
  // Counting order: reel i from the left, or from the right.
  auto reelAt = [&](int i) { return m.order == PayoutOrder::fromLeft ? i : kNumReels - 1 - i; };
  auto cellLaw = [&](int reel) -> const std::vector<std::map<std::pair<int, int>, double>>& {
    const int row = std::clamp(static_cast<int>(rows[static_cast<size_t>(reel)]), 0, kNumSlots - 1);
    return cellByReel[static_cast<size_t>(reel)][static_cast<size_t>(row)];
  };
  // walk[q] = law of the run over the pending count q at the boundary the
  // walk has reached: carried out of the last reel read (from the left), or
  // carried into it (from the right).
  std::vector<std::map<Run, double>> walk(s);
  if (m.order == PayoutOrder::fromLeft) {
    walk[0][Run{}] = 1;
    for (int i = 0; i < kNumReels; ++i) {
      const auto& law = cellLaw(reelAt(i));
      std::vector<std::map<Run, double>> next(s);
      for (size_t q = 0; q < s; ++q)
        for (const auto& [run, p] : walk[q])
          for (const auto& [key, c] : law[q])
            next[static_cast<size_t>(key.second)][Advance(run, key.first, m.table)] += p * c;
      walk.swap(next);
    }
    std::map<Run, double> out;
    for (const auto& w : walk)
      for (const auto& [run, p] : w) out[run] += p;
    return out;
  }
  // From the right: reel 4 is read first, so the walk runs against the
  // chain, carrying the count that enters each reel (nothing leaves reel 4).
  for (size_t q = 0; q < s; ++q) walk[q][Run{}] = 1;  // any count out of reel 4 ends the same
  bool first = true;
  for (int i = 0; i < kNumReels; ++i) {
    const int reel = reelAt(i);
    const auto& law = cellLaw(reel);
    std::vector<std::map<Run, double>> next(s);
    for (size_t in = 0; in < s; ++in)
      for (const auto& [key, c] : law[in]) {
        const size_t out = static_cast<size_t>(key.second);
        for (const auto& [run, p] : walk[first ? 0 : out]) next[in][Advance(run, key.first, m.table)] += p * c;
      }
    walk.swap(next);
    first = false;
  }
  return walk[0];  // reel 0 starts with nothing pending
}

// Walks the five reels over a per-column value law, combining with `join`.
// Returns the law of the joined value over the whole face.
template <typename Value, typename Join>
std::map<Value, double> FaceLaw(const DrawLaw& d, const ColumnTable<Value>& column, const Value& init, Join join) {
  const size_t s = static_cast<size_t>(d.states);
  std::vector<std::map<Value, double>> walk(s);
  walk[0][init] = 1;
  for (int r = 0; r < kNumReels; ++r) {
    const auto law = ForReel(d, r, column);
    std::vector<std::map<Value, double>> next(s);
    for (size_t q = 0; q < s; ++q)
      for (const auto& [v, p] : walk[q])
        for (const auto& [key, c] : law[q]) next[static_cast<size_t>(key.second)][join(v, key.first, r)] += p * c;
    walk.swap(next);
  }
  std::map<Value, double> out;
  for (const auto& w : walk)
    for (const auto& [v, p] : w) out[v] += p;
  return out;
}

}  // namespace

ExactFigures ComputeExact(const ExactMachine& m) {
  if (m.lineCount < 1 || m.lineCount > static_cast<int>(m.lines.size()))
    throw ExactRefusal(fmt::format("the active lines must be from 1 to {}, got {}", m.lines.size(), m.lineCount));
  if (!(m.lineBet >= 0) || !std::isfinite(m.lineBet))
    throw ExactRefusal(fmt::format("the line bet {} is not a number of at least 0", m.lineBet));
  const DrawLaw d = MakeDrawLaw(m.table, m.wildIconID, m.geometry);
  const std::span<const SymbolRule> table = m.table;
  auto typeOf = [&](int k) { return table[static_cast<size_t>(k)].iconType; };

  ExactFigures f;
  // Paylines: the law of one cell per row of a column.
  std::array<ColumnTable<int>, kNumSlots> cellByRow;
  for (int row = 0; row < kNumSlots; ++row)
    cellByRow[static_cast<size_t>(row)] =
        Reduce(d, -1, [row](int v, int k, int r) { return r == row ? k : v; });
  CellByReel cellByReel;
  for (int r = 0; r < kNumReels; ++r)
    for (int row = 0; row < kNumSlots; ++row)
      cellByReel[static_cast<size_t>(r)][static_cast<size_t>(row)] = ForReel(d, r, cellByRow[static_cast<size_t>(row)]);
  f.lineWin.resize(static_cast<size_t>(m.lineCount));
  double bound = 0;
  for (int l = 0; l < m.lineCount; ++l) {
    double mean = 0, best = 0;
    for (const auto& [run, p] : LineRunLaw(m, d, m.lines[static_cast<size_t>(l)], cellByReel)) {
      const double v = RunValue(run, m);
      mean += p * v;
      if (p > 0) best = std::max(best, v);
    }
    f.lineWin[static_cast<size_t>(l)] = mean;
    f.spinWin += mean;
    bound += best;
  }

  // Scatters anywhere on the face.
  const auto scatterColumn =
      Reduce(d, 0, [&](int v, int k, int) { return v + (typeOf(k) == IconType::Scatter ? 1 : 0); });
  for (const auto& [n, p] : FaceLaw(d, scatterColumn, 0, [](int a, int b, int) { return a + b; })) {
    f.scatterCount[static_cast<size_t>(std::clamp(n, 0, kFaceCells))] += p;
    f.freeSpinsWon += p * ScatterAward(n, 0);
  }
  if (f.freeSpinsWon >= 1)
    throw ExactRefusal(fmt::format(
        "one spin wins {:.4f} free spins on average, at least the one it uses: free-spin series need never end",
        f.freeSpinsWon));
  f.freeSpinsPerRound = f.freeSpinsWon / (1 - f.freeSpinsWon);
  f.spinsPerRound = 1 + f.freeSpinsPerRound;

  // Bonus symbols: the face's pattern of bonus cells (a bit per face index),
  // then the count the last active line with three or more leaves.
  const auto bonusColumn =
      Reduce(d, 0u, [&](unsigned v, int k, int row) { return typeOf(k) == IconType::Bonus ? v | (1u << row) : v; });
  std::vector<uint32_t> lineMask(static_cast<size_t>(m.lineCount));
  for (int l = 0; l < m.lineCount; ++l)
    for (int idx : LineNumbers(m.lines[static_cast<size_t>(l)])) lineMask[static_cast<size_t>(l)] |= 1u << idx;
  {
    // Flat over (mask, pending): the 2^20 patterns are walked reel by reel.
    const size_t st = static_cast<size_t>(d.states);
    std::vector<double> walk(st, 0.0), next;
    walk[0] = 1;  // mask 0, nothing pending
    for (int r = 0; r < kNumReels; ++r) {
      const auto law = ForReel(d, r, bonusColumn);
      const size_t masks = walk.size() / st;
      next.assign(masks * 16 * st, 0.0);
      for (size_t mk = 0; mk < masks; ++mk)
        for (size_t q = 0; q < st; ++q) {
          const double p = walk[mk * st + q];
          if (p == 0) continue;
          for (const auto& [key, c] : law[q])
            next[((static_cast<size_t>(key.first) << (4 * r)) | mk) * st + static_cast<size_t>(key.second)] += p * c;
        }
      walk.swap(next);
    }
    const size_t masks = walk.size() / st;
    for (size_t mk = 0; mk < masks; ++mk) {
      double p = 0;
      for (size_t q = 0; q < st; ++q) p += walk[mk * st + q];
      if (p == 0) continue;
      int state = 0;
      for (uint32_t lm : lineMask) {
        const int n = Bits(static_cast<uint32_t>(mk) & lm);
        if (n >= 3) state = n;
      }
      f.bonusState[static_cast<size_t>(state)] += p;
    }
  }
  // Summed from the states that start a game, not 1 - P(none): that
  // difference came out as -1e-16 for a table without a bonus symbol.
  f.bonusChance = f.bonusState[3] + f.bonusState[4] + f.bonusState[5];
  f.bonusGamesPerRound = f.bonusChance * f.spinsPerRound;

  // One chest game: picks of the shuffled values, each value equally likely
  // at every position in the long run.
  if (!m.chestValues.empty()) {
    double sum = 0;
    for (float v : m.chestValues) sum += static_cast<double>(v);
    const double meanChest = sum / static_cast<double>(m.chestValues.size());
    double picks = 0, triggered = 0;
    for (int c = 3; c <= 5; ++c) {
      picks += f.bonusState[static_cast<size_t>(c)] *
               static_cast<double>(std::min<size_t>(static_cast<size_t>(c), m.chestValues.size()));
      triggered += f.bonusState[static_cast<size_t>(c)];
    }
    if (triggered > 0) f.chestGameWin = picks / triggered * meanChest * static_cast<double>(m.lineBet);
  }

  // The largest win of one spin: no face beats every line at its best; a
  // face of one symbol throughout is checked against that.
  f.largestSpinWin = bound;
  double found = 0;
  EvalResult eval;
  for (int k : d.outcome) {
    if (d.wild.Contains(k)) continue;
    Face face;
    face.fill(k);
    eval.tempScatter = 0;
    EvaluateFace(face, table, m.lines, m.lineCount, m.order, m.lineBet, m.doubleWinPayout, m.tripleWinPayout, eval);
    found = std::max(found, static_cast<double>(eval.TotalWin()));
  }
  f.largestExact = found >= bound * (1 - 1e-12);

  // The spread, from the pairs of lines.
  const SpinMoments sm = ComputeSpinMoments(
      {table, m.wildIconID, m.geometry, std::span<const LineRows>(m.lines).first(static_cast<size_t>(m.lineCount)),
       m.order});
  const double scale = ApplyPayoutBoosts(1.0f, m.doubleWinPayout, m.tripleWinPayout) * static_cast<double>(m.lineBet);
  f.spinWinSecond = sm.second * scale * scale;
  for (size_t n = 0; n < sm.byScatters.size(); ++n) f.spinWinByScatters[n] = sm.byScatters[n] * scale;
  if (f.largestExact) f.largestSpinWin = found;
  return f;
}

}  // namespace slots::rules
