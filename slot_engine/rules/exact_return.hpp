#pragma once
// The machine's return worked out from the laws of its draws, without
// playing a single spin.
//
// A face is five columns of four cells. Each column is the top of a strip
// whose positions are drawn one by one with the draw's exact weights; the
// only thing a strip hands on is the count of wild pieces still pending (a
// multi-piece wild drawn near a strip's top continues on the next reel), and
// inside a strip that count is a small Markov chain. So the law of a column
// given the count carried in, and the count it carries out, is computed once
// per reel; a payline's result then follows from a walk over the five
// reels whose state is (pieces pending, how far the line's run has got), and
// the scatters and bonus symbols from walks over the columns' type patterns.
// Strips of at least 8 positions never show the previous face, so every
// spin's face is independent of the one before; shorter strips are refused.
//
// The free spins are a branching process: a spin wins mu free spins on
// average, so a paid spin brings mu / (1 - mu) of them (refused when mu >= 1:
// such series need not end). The bonus rotation shares the bonus games out
// in turn, a fifth each in the long run; the chest game opens its first
// `picks` chests of a shuffled order whose every position holds, in the long
// run, each value equally often.
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "slot_engine/rules/reel_strips.hpp"
#include "slot_engine/rules/slot_types.hpp"

namespace slots::rules {

// The content cannot be computed exactly; what() names why.
class ExactRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ExactMachine {
  std::vector<SymbolRule> table;
  int wildIconID = -1;
  StripGeometry geometry;
  std::vector<LineRows> lines;
  PayoutOrder order = PayoutOrder::fromLeft;
  int lineCount = 0;
  float lineBet = 0;
  bool doubleWinPayout = false, tripleWinPayout = false;
  std::vector<float> chestValues;  // line bets per chest
};

struct ExactFigures {
  // One spin (paid or free; they are drawn alike).
  double spinWin = 0;                 // expected coins the lines pay
  std::vector<double> lineWin;        // per active line
  std::array<double, kFaceCells + 1> scatterCount{};  // law of the scatter cells on the face
  double freeSpinsWon = 0;            // mu: expected free spins one spin wins
  std::array<double, 6> bonusState{};  // law of tempBonusState (0, 3, 4, 5)
  double bonusChance = 0;             // a spin starts a bonus game

  // One paid round: the paid spin and the free-spin series it wins.
  double freeSpinsPerRound = 0;       // mu / (1 - mu)
  double spinsPerRound = 0;           // 1 + freeSpinsPerRound
  double bonusGamesPerRound = 0;      // bonus games started, all kinds
  double chestGameWin = 0;            // expected coins of one chest game

  // The largest win one spin can pay; exact when a face paying it was found,
  // else an upper bound.
  double largestSpinWin = 0;
  bool largestExact = false;

  // The spread of one spin's line win: E[win^2] and E[win * 1{n scatters}].
  double spinWinSecond = 0;
  std::array<double, kFaceCells + 1> spinWinByScatters{};

  double TotalBet(const ExactMachine& m) const { return static_cast<double>(m.lineBet) * m.lineCount; }
};

// Throws ExactRefusal.
ExactFigures ComputeExact(const ExactMachine& m);

}  // namespace slots::rules
