#pragma once
// `mpirun -n N slots simulate --mode math --mpi ...`: the run's chunks are
// shared out over the job's processes (each a contiguous range, played on
// its own threads with the chunks' own streams) and the chunk reports are
// gathered on rank 0 and merged in chunk order, so the figures are exactly
// those of one process playing the same chunks.
#include <string>
#include <vector>

#include "app/sim_report.hpp"
#include "app/simulate_math.hpp"

namespace slots {

// Whether this build has MPI (Open MPI from Debian, found when configured).
bool MpiAvailable();

struct MpiRun {
  bool root = true;  // rank 0: holds the chunks and prints
  int ranks = 1;
  std::vector<SimReport> chunks;  // rank 0: every chunk's report, in chunk order
};

// Initialises MPI, plays this rank's chunks, gathers. Throws
// std::runtime_error without MPI, EndlessSeriesError on every rank when one
// of them met an endless series (its message).
MpiRun SimulateMathMpi(const MachineContent& content, const SimOptions& options, const std::vector<float>& chestValues);

}  // namespace slots
