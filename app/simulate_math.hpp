#pragma once
// `slots simulate --mode math`: the machine's rules alone, on several threads
// with independent random streams, fast enough for tens of millions of spins.
// Deterministic for a given seed and thread count.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/sim_picture.hpp"
#include "app/sim_report.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/slot_types.hpp"

namespace slots {

// A boost held on for a whole simulation: the double or triple payout, or
// the bonus or scatter symbol drawn as Common, as the game's boosts do.
enum class SimBoost { None, Double, Triple, MoreBonus, MoreScatter };
// "none", "double", "triple", "more-bonus", "more-scatter".
const char* SimBoostName(SimBoost b);
// The boost of that name; nullopt for any other text.
std::optional<SimBoost> SimBoostFromName(const std::string& name);
// The symbol table as a frequency boost leaves it (the payout boosts leave
// it as it is).
std::vector<rules::SymbolRule> BoostedTable(std::vector<rules::SymbolRule> table, SimBoost boost, int bonusIconID);

struct SimOptions {
  uint64_t spins = 100000;  // paid spins; the free spins they win come on top
  uint64_t seed = 1;
  int threads = 1;
  int betIndex = 0;
  std::optional<int> lines;  // active paylines; every configured line when empty
  std::string contentPath;   // empty: the scene's own content file
  std::string logPath;       // empty: no spin log (a log runs on one thread)
  bool json = false;
  // Build every strip in full as the game does instead of drawing only the
  // face; slow, kept to check the fast path against.
  bool exactStrips = false;
  bool progress = true;  // progress on stderr for long runs
  // The live bar (true) or plain lines (false) whatever stderr is; shown
  // for any run length. Empty: the bar on a terminal, for runs of 2 M paid spins on.
  std::optional<bool> liveProgress;
  std::string reportPath;  // empty: no picture; else FILE.svg or FILE.png
  bool mpi = false;        // split the run over the processes of an MPI job
  SimBoost boost = SimBoost::None;
  // A free-spin series longer than this stops the run with EndlessSeriesError.
  uint64_t freeSpinSeriesLimit = rules::kFreeSpinSeriesLimit;
  // What the trips pay; empty: the games' registered figures at the run's bet.
  std::optional<TripPayouts> trips;
};

// The trips' figures a run uses: the options' own, else the registry's at
// the bet in force.
TripPayouts RunTripPayouts(const SimOptions& o, double lineBet, int lineCount);

// A free-spin series passed the limit: the symbol table's free spins win
// more free spins than they use. Both modes stop with this same error.
class EndlessSeriesError : public std::runtime_error {
 public:
  explicit EndlessSeriesError(uint64_t limit);
};

// Runs the simulation on already loaded content (the chest game with
// `chestValues`, in line bets; none: every chest game pays nothing). Throws
// std::invalid_argument for options the content cannot serve (bet index,
// line count, threads), eng::ContentError when the log cannot be written and
// EndlessSeriesError.
SimReport SimulateMath(const MachineContent& content, const SimOptions& options,
                       const std::vector<float>& chestValues = {}, std::vector<SimReport>* chunks = nullptr);

// How a run is cut: chunk c plays paid spins [c * chunkSpins, ...) with the
// stream streamKey + c * 0x9e3779b97f4a7c15 (a player of its own).
struct ChunkPlan {
  uint64_t chunkSpins = 0, chunks = 0, streamKey = 0;
};
ChunkPlan PlanChunks(const SimOptions& options);
// Plays chunks [firstChunk, endChunk) of the run on options.threads threads;
// their reports in chunk order (what SimulateMath merges).
std::vector<SimReport> SimulateMathChunks(const MachineContent& content, const SimOptions& options,
                                          const std::vector<float>& chestValues, uint64_t firstChunk,
                                          uint64_t endChunk, const std::string& progressPrefix = "simulate");
SimReport MergeChunks(const std::vector<SimReport>& reports);
// The running return after each chunk, for the report picture.
std::vector<RunPoint> RunningReturn(const std::vector<SimReport>& chunks);

// Loads the content, runs, prints the report (text or one JSON object) on
// stdout. Returns 0, or 2 after a one-line error on stderr for bad content or
// options.
int RunMathSimulation(const SimOptions& options);

}  // namespace slots
