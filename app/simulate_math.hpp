#pragma once
// `slots simulate --mode math`: the machine's rules alone, on several threads
// with independent random streams, fast enough for tens of millions of spins.
// Deterministic for a given seed and thread count.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "app/sim_report.hpp"
#include "slot_engine/content/machine_content.hpp"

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
};

// Runs the simulation on already loaded content. Throws std::invalid_argument
// for options the content cannot serve (bet index, line count, threads) and
// eng::ContentError when the log cannot be written.
SimReport SimulateMath(const MachineContent& content, const SimOptions& options);

// Loads the content, runs, prints the report (text or one JSON object) on
// stdout. Returns 0, or 2 after a one-line error on stderr for bad content or
// options.
int RunMathSimulation(const SimOptions& options);

}  // namespace slots
