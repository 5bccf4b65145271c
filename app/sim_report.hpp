#pragma once
// What `slots simulate` measures, in both modes: an accumulator fed one
// SpinOutcome per spin (paid and free), its text and JSON reports, and the
// JSON Lines spin log.
//
// RTP confidence: a paid spin and the free-spin series it starts (with every
// retrigger) form one round; rounds are independent, spins inside a round are
// not. The 95 % interval is the ratio estimator's normal interval over rounds:
// RTP = sum(win) / sum(stake), se^2 = sum((win_i - RTP * stake_i)^2) /
// (n (n - 1) mean(stake)^2).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/bonus_payouts.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/slot_types.hpp"

namespace slots {

struct SpinOutcome {
  bool freeSpin = false;
  double deduction = 0;   // coins taken for the spin (0 for a free spin)
  double win = 0;         // the amount the last reel's stop settles
  double lineBet = 1;
  int freeSpinsAwarded = 0;  // tempScatter after the evaluation
  int bonusSymbols = 0;      // tempBonusState after the evaluation
  bool fiveOfKind = false;
};

// Win-size buckets in line bets: 0, (0,1), [1,5), [5,20), [20,100), [100,500), >= 500.
inline constexpr int kWinBuckets = 7;
const char* WinBucketName(int bucket);
int WinBucket(double winInLineBets);

// Bands of one paid round's result as a multiple of its stake:
// 0, (0,1], (1,5], (5,20], (20,100], above 100.
inline constexpr int kRoundBands = 6;
const char* RoundBandName(int band);
inline size_t RoundBand(double win, double stake) {
  if (!(win > 0)) return 0;
  const double x = stake > 0 ? win / stake : 1e300;
  return 1 + static_cast<size_t>(x > 1) + (x > 5) + (x > 20) + (x > 100);
}

class SimReport {
 public:
  void Add(const SpinOutcome& s);
  // Closes the open round; call before reading the figures. Idempotent.
  void Finish();
  // Adds another accumulator's figures (both finished).
  void Merge(const SimReport& other);

  uint64_t spins = 0, paidSpins = 0, freeSpins = 0, winningSpins = 0;
  double totalStaked = 0, totalWon = 0;
  uint64_t rounds = 0;
  double sumW2 = 0, sumS2 = 0, sumWS = 0;  // per-round sums for the interval
  // One paid round's result: rounds that won anything, the third and fourth
  // power sums (the spread's own interval) and the rounds per win-size band.
  uint64_t roundHits = 0;
  double sumW3 = 0, sumW4 = 0;
  std::array<uint64_t, kRoundBands> roundBands{};
  uint64_t freeSpinAwards = 0, freeSpinAwardsInSeries = 0, freeSpinsAwarded = 0;
  std::array<uint64_t, 6> bonusTriggers{};  // by bonus symbols on the line, 0..5
  uint64_t fiveOfKind = 0;
  double largestWinLineBets = 0;
  std::array<uint64_t, kWinBuckets> winSizes{};
  uint64_t topUps = 0;  // game mode: times the balance was topped up
  // What the spins themselves paid, paid spins and free spins apart (the
  // chest game's coins come on top; totalWon holds all three).
  double baseWon = 0, freeWon = 0;
  // The bonus rotation: bonus games started by the spins, per kind 1..5
  // (1 chest game, 2 wheel, 3 memory, 4 dice, 5 horse race).
  std::array<uint64_t, 6> rotationTriggers{};
  uint64_t chestGames = 0, chestPicks = 0;
  double chestWon = 0;
  // The trips of the rotation (kinds 2..5) that have a payout figure: the
  // trips counted and the coins they add (drawn from the game's law, or its
  // mean per trip). Trips without a figure add nothing.
  std::array<uint64_t, 6> tripsPaid{};
  std::array<double, 6> tripWon{};

  // A bonus game the spin just added started; a chest game's coins count in
  // that spin's round.
  void AddBonusGame(int kind);
  void AddChestGame(int picks, double won);
  // A trip of kind 2..5 with a payout figure paid `coins` in this spin's round.
  void AddTrip(int kind, double coins);
  double TripsWon() const;

  double Rtp() const;  // percent
  // One paid round (the paid spin, its free-spin series and their bonus
  // games): the share that won anything and the standard deviation of its
  // coins, with the 95 % half width of that deviation.
  double RoundHitFrequency() const;
  double RoundSd() const;
  double RoundSdHalfWidth() const;
  // Half width of the 95 % interval, percent.
  double RtpHalfWidth() const;

 private:
  bool open_ = false;
  double roundWin_ = 0, roundStake_ = 0;
};

// Add and Finish run once per simulated spin: inline, so the simulator's
// loop keeps them beside its own work.
inline void SimReport::Add(const SpinOutcome& s) {
  if (!s.freeSpin || !open_) {
    Finish();
    open_ = true;
  }
  ++spins;
  if (s.freeSpin) ++freeSpins; else ++paidSpins;
  totalStaked += s.deduction;
  totalWon += s.win;
  (s.freeSpin ? freeWon : baseWon) += s.win;
  roundStake_ += s.deduction;
  roundWin_ += s.win;
  winningSpins += s.win > 0;
  const double inLineBets = s.lineBet > 0 ? s.win / s.lineBet : 0;
  largestWinLineBets = std::max(largestWinLineBets, inLineBets);
  // The bucket without branches: win sizes vary too much to predict.
  const size_t bucket = static_cast<size_t>(inLineBets > 0) + (inLineBets >= 1) + (inLineBets >= 5) +
                        (inLineBets >= 20) + (inLineBets >= 100) + (inLineBets >= 500);
  ++winSizes[bucket];
  if (s.freeSpinsAwarded > 0) {
    ++freeSpinAwards;
    if (s.freeSpin) ++freeSpinAwardsInSeries;
    freeSpinsAwarded += static_cast<uint64_t>(s.freeSpinsAwarded);
  }
  if (s.bonusSymbols > 0) ++bonusTriggers[static_cast<size_t>(std::clamp(s.bonusSymbols, 0, 5))];
  if (s.fiveOfKind) ++fiveOfKind;
}

inline void SimReport::Finish() {
  if (!open_) return;
  ++rounds;
  sumW2 += roundWin_ * roundWin_;
  sumS2 += roundStake_ * roundStake_;
  sumWS += roundWin_ * roundStake_;
  const double w2 = roundWin_ * roundWin_;
  sumW3 += w2 * roundWin_;
  sumW4 += w2 * w2;
  roundHits += roundWin_ > 0;
  ++roundBands[RoundBand(roundWin_, roundStake_)];
  roundWin_ = roundStake_ = 0;
  open_ = false;
}

struct ReportHeader {
  std::string mode;     // "math" or "game"
  std::string boost = "none";  // the boost held on for the whole run
  std::string content;  // content file used
  uint64_t seed = 0;
  int threads = 1;
  int processes = 1;  // MPI ranks
  int betIndex = 0;
  double lineBet = 0;
  int lineCount = 0;
  double seconds = 0;
  // What each trip pays at this bet (index = rotation kind 2..5), as the
  // games state it; empty: no figure yet.
  TripPayouts trips;
};

void PrintReportText(std::FILE* out, const ReportHeader& h, const SimReport& r);
std::string ReportJson(const ReportHeader& h, const SimReport& r);

// One line of the spin log.
struct SpinLogLine {
  int line = 0;
  bool winner = false;
  float winningValue = 0;
  std::vector<int> winningIconIDs;
};
struct SpinLogRecord {
  uint64_t n = 0;
  rules::Face face{};
  int lineCount = 0;
  int currentBet = 0;
  float lineBet = 0, deduction = 0;
  bool freeSpin = false, doubleWinPayout = false, tripleWinPayout = false;
  std::vector<SpinLogLine> lines;
  int tempScatter = 0, tempBonusState = 0;
  bool ifFiveOfKind = false;
  float win = 0;
  double coinsBefore = 0, coinsAfter = 0;

  // Fills `lines` from an evaluation: every active line that is a winner or
  // has a value above 0, with the rows of its last paying run.
  void SetLinesFrom(const rules::EvalResult& eval, int activeLines);
};

// JSON Lines writer: one "machine" line, then one "spin" line per spin.
class SpinLogWriter {
 public:
  // Throws eng::ContentError when the file cannot be created.
  explicit SpinLogWriter(const std::string& path);
  ~SpinLogWriter();
  SpinLogWriter(const SpinLogWriter&) = delete;
  SpinLogWriter& operator=(const SpinLogWriter&) = delete;

  void WriteMachine(rules::PayoutOrder payoutOrder, std::span<const float> betAmounts, int maxBet,
                    std::span<const rules::SymbolRule> iconInfo,
                    std::span<const rules::LineRows> lines);
  void WriteSpin(const SpinLogRecord& s);
  // A chest game played after spin `n`: its picks, the values opened (coins)
  // and the coins credited.
  void WriteChestGame(uint64_t n, int picks, std::span<const double> opened, double credited);
  // Flushes; throws eng::ContentError if anything failed to write.
  void Close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string buf_;
};

}  // namespace slots
