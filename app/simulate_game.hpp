#pragma once
// `slots simulate --mode game`: the real slot scene "Plomvale" headless, its
// OrventSlots and UserData played through frames at the fixed step. The
// report and the spin log are the math mode's, with every value read from
// the objects' own fields.
#include "app/sim_report.hpp"
#include "app/simulate_math.hpp"

namespace slots {

// Plays the scene; throws eng::ContentError for bad content and
// std::invalid_argument for options the machine cannot serve.
SimReport SimulateGame(const SimOptions& options, ReportHeader* header = nullptr);

// Runs, prints the report (text or JSON) on stdout. Returns 0, or 2 after a
// one-line error on stderr.
int RunGameSimulation(const SimOptions& options);

}  // namespace slots
