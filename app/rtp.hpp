#pragma once
// `slots rtp`: the machine's return worked out exactly from its content
// (slot_engine/rules/exact_return.hpp), per feature and for every bet level.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/bonus_payouts.hpp"
#include "app/rtp_law.hpp"
#include "app/simulate_math.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/rules/exact_return.hpp"
#include "slot_engine/rules/spin_law.hpp"

namespace slots {

struct RtpOptions {
  std::string contentPath;     // empty: the scene's own content file
  std::optional<int> betIndex;  // the bet the one-bet figures use; every level's table regardless
  std::optional<int> lines;
  std::vector<SimBoost> boosts{SimBoost::None};
  bool json = false;
  std::optional<TripPayouts> trips;  // tests: stated figures instead of the registry's
};

// The exact figures of one machine at one bet, boost and line count, with
// the return per feature as shares of the total bet (percent).
struct RtpResult {
  SimBoost boost = SimBoost::None;
  int betIndex = 0;
  double lineBet = 0;
  int lineCount = 0;
  rules::ExactFigures figures;
  double baseShare = 0, freeShare = 0, chestShare = 0;
  // Per bet level: the trips' share (kinds 2..5; nullopt without a figure) and the total.
  struct Level {
    int betIndex = 0;
    double lineBet = 0, totalBet = 0;
    std::array<std::optional<double>, 6> tripShare;
    std::array<std::optional<rules::BonusPayout>, 6> trip;
    double total = 0;  // percent, trips without a figure counted as 0
    // One paid round's coins: mean and standard deviation (the volatility
    // index is roundSd / totalBet).
    double roundMean = 0, roundSd = 0;
  };
  std::vector<Level> levels;
  double spinSd = 0;  // one spin's line win, coins
  // From the exact law of a spin's line win (empty with the reason when the
  // table's wins cannot be added up exactly), and one paid round's law at
  // the chosen bet (empty with the reason when it cannot be worked out).
  std::optional<SpinLawFigures> spinLaw;
  std::string spinLawNotWorkedOut;
  std::optional<RoundLawFigures> roundLaw;
  std::string roundLawNotWorkedOut;
  // Where the whole law is not worked out: how often a spin's lines pay and
  // a paid round wins anything, from the walk of whether lines pay (empty
  // with the reason when that is refused too).
  struct Hits {
    double spin = 0;
    size_t peakStates = 0;
    std::optional<RoundHitFigures> round;
  };
  std::optional<Hits> hits;
  std::string hitsNotWorkedOut;
  double seconds = 0;
  // Per trip kind 2..5: expected trips per paid round.
  double TripsPerRound() const { return figures.bonusGamesPerRound / rules::kBonusKinds; }
  double Total() const;  // at the chosen bet
};

// The machine as the exact figures read it: the content's table with the
// boost applied, its lines (the first `lineCount` active) and the line bet of
// `betIndex`, which the caller has checked.
rules::ExactMachine ExactMachineOf(const MachineContent& content, const std::vector<float>& chestValues,
                                   SimBoost boost, int betIndex, int lineCount);

// Throws rules::ExactRefusal when the content cannot be computed exactly and
// std::invalid_argument for a bet or line count it does not have. The law of
// a spin (and of a round) is walked with at most `lawStates` states; 0 leaves
// it out.
RtpResult ComputeRtp(const MachineContent& content, const std::vector<float>& chestValues, SimBoost boost,
                     int betIndex, std::optional<int> lines, const std::optional<TripPayouts>& trips,
                     size_t lawStates = rules::kSpinLawStateLimit);

void PrintRtpText(std::FILE* out, const std::string& content, const std::vector<RtpResult>& results);
std::string RtpJson(const std::string& content, const std::vector<RtpResult>& results);

// Loads, computes, prints; 0, or 2 after a one-line error.
int RunRtp(const RtpOptions& options);

}  // namespace slots
