/*
 * Splits one simulation over the processes of an MPI job and brings the chunk reports back to rank
 * 0; without MPI compiled in, the same two functions only report that and throw. Each rank works
 * out the same chunk plan from the options, plays its own share through SimulateMathChunks, then
 * joins the collective calls in one fixed order: failure check, sizes, reports. Only rank 0
 * returns chunks, in chunk order, so merging them gives the same sums as a single process.
 */
#include "app/simulate_mpi.hpp"

#include <cstring>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>

#ifdef SLOTS_HAVE_MPI
#include <mpi.h>
#endif

namespace slots {

#ifndef SLOTS_HAVE_MPI

bool MpiAvailable() { return false; }

MpiRun SimulateMathMpi(const MachineContent&, const SimOptions&, const std::vector<float>&) {
  throw std::runtime_error("--mpi needs a build with Open MPI (scripts/setup installs libopenmpi-dev; configure again)");
}

#else

namespace {

// MPI ends with the process; MPI_Finalize runs once, at exit.
struct MpiSession {
  MpiSession() {
    int ready = 0;
    MPI_Initialized(&ready);
    if (!ready) MPI_Init(nullptr, nullptr);
  }
  ~MpiSession() {
    int done = 0;
    MPI_Finalized(&done);
    if (!done) MPI_Finalize();
  }
};

}  // namespace

bool MpiAvailable() { return true; }

MpiRun SimulateMathMpi(const MachineContent& content, const SimOptions& options, const std::vector<float>& chestValues) {
  static_assert(std::is_trivially_copyable_v<SimReport>, "chunk reports travel between ranks as bytes");
  // Built on the first call and kept until exit, because MPI cannot be initialised again once
  // finalised.
  static MpiSession session;
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  if (!options.logPath.empty()) throw std::invalid_argument("--mpi cannot write a spin log (--log follows one player)");

  // Contiguous chunk ranges, as even as the count allows.
  const ChunkPlan plan = PlanChunks(options);
  const uint64_t n = static_cast<uint64_t>(ranks);
  // With 10 chunks on 4 ranks the ranges are [0,2), [2,5), [5,7) and [7,10); with fewer chunks
  // than ranks some are empty.
  const uint64_t first = plan.chunks * static_cast<uint64_t>(rank) / n;
  const uint64_t end = plan.chunks * static_cast<uint64_t>(rank + 1) / n;
  SimOptions mine = options;
  mine.progress = options.progress && rank == 0;
  std::vector<SimReport> reports;
  std::string error;
  // The error is held, not thrown at once: a rank that left here would keep the others waiting in
  // MPI_Allreduce.
  try {
    reports = SimulateMathChunks(content, mine, chestValues, first, end,
                                 fmt::format("simulate (rank 0 of {})", ranks));
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Every rank learns whether any failed before anything is gathered.
  int failed = error.empty() ? 0 : 1, anyFailed = 0;
  MPI_Allreduce(&failed, &anyFailed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  if (anyFailed) {
    if (error.empty()) error = "another process of the job stopped";
    throw std::runtime_error(error);
  }

  const int bytes = static_cast<int>(reports.size() * sizeof(SimReport));
  std::vector<int> counts(static_cast<size_t>(ranks)), offsets(static_cast<size_t>(ranks));
  MPI_Gather(&bytes, 1, MPI_INT, counts.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
  MpiRun run;
  run.root = rank == 0;
  run.ranks = ranks;
  std::vector<char> all;
  if (run.root) {
    int total = 0;
    for (int r = 0; r < ranks; ++r) {
      // Offsets follow rank order, which is also chunk order.
      offsets[static_cast<size_t>(r)] = total;
      total += counts[static_cast<size_t>(r)];
    }
    all.resize(static_cast<size_t>(total));
  }
  MPI_Gatherv(reports.data(), bytes, MPI_BYTE, all.data(), counts.data(), offsets.data(), MPI_BYTE, 0, MPI_COMM_WORLD);
  if (run.root) {
    run.chunks.resize(all.size() / sizeof(SimReport));
    std::memcpy(static_cast<void*>(run.chunks.data()), all.data(), all.size());
  }
  return run;
}

#endif

}  // namespace slots
