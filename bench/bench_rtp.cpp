// `slots rtp`'s work on the shipped machine: the whole exact return at 40
// lines (the joint law of all 40 lines is refused once it passes its state
// limit, and whether they pay is walked instead, so this is the time the
// default run takes), that walk alone, and the spin law and the round law
// compounded from it on the first 1 to 4 lines, where the law is worked
// out; and the parts the default run waits on: the 40-line law until it is
// refused and the exact figures. Run the Release build: bench_rtp --benchmark_min_time=1s
#include <benchmark/benchmark.h>

#include <vector>

#include "app/rtp.hpp"
#include "slot_engine/content/chest_content.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/rules/exact_return.hpp"
#include "slot_engine/rules/spin_law.hpp"

namespace {

using namespace slots;

struct RtpMachine {
  std::string path = DefaultSceneContentPath();
  MachineContent content = LoadMachineContent(path);
  std::vector<float> chest = LoadChestValues(path);
  std::vector<rules::SymbolRule> table = content.SymbolRules();
  std::vector<rules::LineRows> lines = content.LineShapes();

  // The walks' query on the first `count` lines.
  rules::SpinLawQuery Query(size_t count) const {
    return {table, content.WildIconID(), {content.iconsPerReel, content.iconsPerReelDifference},
            std::span<const rules::LineRows>(lines).first(count), content.payoutOrder};
  }
};

const RtpMachine& Shipped() {
  static const RtpMachine m;
  return m;
}

void BM_RtpDefaultRun(benchmark::State& state) {
  const RtpMachine& m = Shipped();
  for (auto _ : state) {
    RtpResult r = ComputeRtp(m.content, m.chest, SimBoost::None, 0, std::nullopt, TripPayouts{});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RtpDefaultRun)->Unit(benchmark::kMillisecond);

void BM_RtpWithLaws(benchmark::State& state) {
  const RtpMachine& m = Shipped();
  const int lines = static_cast<int>(state.range(0));
  size_t states = 0;
  for (auto _ : state) {
    RtpResult r = ComputeRtp(m.content, m.chest, SimBoost::None, 0, lines, TripPayouts{});
    if (!r.roundLaw) state.SkipWithError(r.spinLawNotWorkedOut.c_str());
    states = r.spinLaw ? r.spinLaw->peakStates : 0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["walkStates"] = static_cast<double>(states);
}
BENCHMARK(BM_RtpWithLaws)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void BM_SpinLaw(benchmark::State& state) {
  const rules::SpinLawQuery q = Shipped().Query(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    rules::SpinLaw law = rules::ComputeSpinLaw(q);
    benchmark::DoNotOptimize(law);
  }
}
BENCHMARK(BM_SpinLaw)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

void BM_SpinHit(benchmark::State& state) {
  rules::SpinLawQuery q = Shipped().Query(static_cast<size_t>(state.range(0)));
  q.stateLimit = rules::kSpinHitStateLimit;
  size_t states = 0;
  for (auto _ : state) {
    rules::SpinHit hit = rules::ComputeSpinHit(q);
    states = hit.peakStates;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["walkStates"] = static_cast<double>(states);
}
BENCHMARK(BM_SpinHit)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// The joint law of all 40 lines, walked until it passes its state limit and
// is refused: the default run waits for that beside the other walks.
void BM_SpinLawRefused(benchmark::State& state) {
  const RtpMachine& m = Shipped();
  const rules::SpinLawQuery q = m.Query(m.lines.size());
  for (auto _ : state) {
    try {
      rules::SpinLaw law = rules::ComputeSpinLaw(q);
      benchmark::DoNotOptimize(law);
      state.SkipWithError("the 40-line law was not refused");
    } catch (const rules::ExactRefusal&) {
    }
  }
}
BENCHMARK(BM_SpinLawRefused)->Unit(benchmark::kMillisecond)->UseRealTime();

// The exact figures alone (return, spread over the 820 pairs of lines,
// scatters and bonus states) on 40 lines.
void BM_ExactFigures(benchmark::State& state) {
  const RtpMachine& m = Shipped();
  const rules::ExactMachine machine =
      ExactMachineOf(m.content, m.chest, SimBoost::None, 0, static_cast<int>(m.lines.size()));
  for (auto _ : state) {
    rules::ExactFigures f = rules::ComputeExact(machine);
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_ExactFigures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
