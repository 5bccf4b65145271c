// The dice game thrown headless with the real physics, as the simulator
// throws it: the time of one throw, and the long run's figures (mean payout
// against the ideal 7000, the faces' chi-square, throws at rest within 6 s).
// Run the Release build: bench_dice_payout --benchmark_filter=Long
#include <benchmark/benchmark.h>

#include "dice/dice_payout.hpp"

namespace {

void BM_DiceThrows(benchmark::State& state) {
  uint64_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(slots::SimulateDicePayout(10, seed++));
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_DiceThrows)->Unit(benchmark::kMillisecond);

void BM_LongDiceRun(benchmark::State& state) {
  const int throws = static_cast<int>(state.range(0));
  slots::DicePayout p;
  for (auto _ : state) p = slots::SimulateDicePayout(throws, 20261224);
  state.counters["throws"] = p.throws;
  state.counters["mean_coins"] = p.meanCoins;
  state.counters["stddev_coins"] = p.stddevCoins;
  state.counters["face_chi_square"] = slots::FaceChiSquare(p);
  state.counters["settled_6s_pct"] = p.throws ? 100.0 * p.settledWithin6s / p.throws : 0;
  state.counters["longest_settle_s"] = p.longestSettle;
  state.counters["edge_zeros"] = p.faces[0];
  state.counters["nudged_dice"] = p.nudged;
  for (int f = 1; f <= 6; ++f) state.counters["face" + std::to_string(f)] = p.faces[static_cast<size_t>(f)];
}
BENCHMARK(BM_LongDiceRun)->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
