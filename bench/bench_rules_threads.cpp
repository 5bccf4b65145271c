// How math mode scales with --threads: the same 2^21 paid spins per thread
// on 1 to 15 threads. items_per_second is wall-clock; the CPU column is the
// whole process's CPU time, so spins per CPU-second show what each thread
// loses to the others (shared chunks, memory) apart from the machine's load.
// Linear scaling is items_per_second(N) = N * items_per_second(1). Run the
// Release build on an idle machine, pinned to the cores to measure, e.g.
//   taskset -c 0-14 bench_rules_threads --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <vector>

#include "app/simulate_math.hpp"
#include "slot_engine/content/chest_content.hpp"
#include "slot_engine/content/machine_content.hpp"

namespace {

using namespace slots;

void BM_MathModeThreads(benchmark::State& state) {
  static const MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  static const std::vector<float> chest = LoadChestValues(DefaultSceneContentPath());
  SimOptions o;
  o.threads = static_cast<int>(state.range(0));
  o.spins = (uint64_t{1} << 21) * static_cast<uint64_t>(o.threads);
  o.seed = 11;
  o.progress = false;
  for (auto _ : state) {
    const SimReport r = SimulateMath(content, o, chest);
    benchmark::DoNotOptimize(r.totalWon);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(o.spins));
}
BENCHMARK(BM_MathModeThreads)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(12)->Arg(15)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
