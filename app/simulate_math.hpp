#pragma once
// `slots simulate --mode math`: the machine's rules alone, on several threads
// with independent random streams, fast enough for tens of millions of spins.
// Deterministic for a given seed and thread count.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/sim_report.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/rules/payout.hpp"

namespace slots {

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
  bool progress = true;  // progress lines on stderr for long runs
  // A free-spin series longer than this stops the run with EndlessSeriesError.
  uint64_t freeSpinSeriesLimit = rules::kFreeSpinSeriesLimit;
};

// A free-spin series passed the limit: the symbol table's free spins win
// more free spins than they use. Both modes stop with this same error.
class EndlessSeriesError : public std::runtime_error {
 public:
  explicit EndlessSeriesError(uint64_t limit);
};

// Runs the simulation on already loaded content. Throws std::invalid_argument
// for options the content cannot serve (bet index, line count, threads),
// eng::ContentError when the log cannot be written and EndlessSeriesError.
SimReport SimulateMath(const MachineContent& content, const SimOptions& options);

// Loads the content, runs, prints the report (text or one JSON object) on
// stdout. Returns 0, or 2 after a one-line error on stderr for bad content or
// options.
int RunMathSimulation(const SimOptions& options);

}  // namespace slots
