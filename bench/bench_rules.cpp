// The rules core at full speed: judging a 40-line face, building the five
// strips of a spin, and one math-mode spin (face shortcut + evaluation +
// report). Run the Release build: bench_rules --benchmark_min_time=1s
#include <benchmark/benchmark.h>

#include <vector>

#include "app/sim_report.hpp"
#include "slot_engine/content/chest_content.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/rules/bonus_rotation.hpp"
#include "slot_engine/rules/face_sampler.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/reel_strips.hpp"

namespace {

using namespace slots;
using namespace slots::rules;

struct Plomvale {
  MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  std::vector<SymbolRule> table = content.SymbolRules();
  std::vector<LineRows> lines = content.LineShapes();
  StripGeometry geometry{content.iconsPerReel, content.iconsPerReelDifference};
  int wild = content.WildIconID();
};

const Plomvale& Machine() {
  static const Plomvale m;
  return m;
}

// Faces as the game deals them, so branch prediction sees real variety.
std::vector<Face> Faces(size_t n) {
  const auto& m = Machine();
  FaceSampler sampler(m.table, m.wild, m.geometry);
  eng::Random rng(42);
  std::vector<Face> faces(n);
  Face prev{};
  for (auto& f : faces) {
    sampler.Sample(rng, prev, f);
    prev = f;
  }
  return faces;
}

void BM_CalculatePayout40Lines(benchmark::State& state) {
  const auto& m = Machine();
  const auto faces = Faces(4096);
  EvalResult out;
  size_t i = 0;
  for (auto _ : state) {
    out.tempScatter = 0;
    EvaluateFace(faces[i++ & 4095], m.table, m.lines, 40, PayoutOrder::fromLeft, 1.0f, false, false, out);
    benchmark::DoNotOptimize(out.totalWin);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalculatePayout40Lines);

// The spin's figures alone (what math mode runs) on summarized faces, split
// by whether reel 0 shows a wild: lines starting on a wild take the slower,
// grouped path. Arg 0: no wild on reel 0; 1: at least one.
void BM_FiguresOnly40Lines(benchmark::State& state) {
  const auto& m = Machine();
  const bool wildStart = state.range(0) != 0;
  std::vector<FaceSummary> summaries;
  for (const Face& f : Faces(40000)) {
    bool wild = false;
    for (int row = 0; row < kNumSlots; ++row)
      wild |= m.table[static_cast<size_t>(f[static_cast<size_t>(FaceIndex(0, row))])].iconType == IconType::Wild;
    if (wild != wildStart || summaries.size() == 4096) continue;
    SummarizeFace(f, m.table, summaries.emplace_back());
  }
  const PreparedLines prepared = PrepareLines(m.lines, PayoutOrder::fromLeft);
  size_t i = 0;
  for (auto _ : state) {
    EvalTotals out;
    EvaluateTotals(summaries[i++ % summaries.size()], m.table, prepared, 40, 1.0f, false, false, out);
    benchmark::DoNotOptimize(out.totalWin);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FiguresOnly40Lines)->Arg(0)->Arg(1);

void BM_BuildStripsPlomvale(benchmark::State& state) {
  const auto& m = Machine();
  eng::Random rng(7);
  Strips strips;
  BuildStrips(m.table, m.wild, m.geometry, false, {}, rng, strips);
  Face prev = ReadFace(strips);
  for (auto _ : state) {
    BuildStrips(m.table, m.wild, m.geometry, true, prev, rng, strips);
    prev = ReadFace(strips);
    benchmark::DoNotOptimize(prev);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildStripsPlomvale);

void BM_FaceShortcut(benchmark::State& state) {
  const auto& m = Machine();
  const FaceSampler sampler(m.table, m.wild, m.geometry);
  eng::Random rng(7);
  Face prev{}, face{};
  for (auto _ : state) {
    sampler.Sample(rng, prev, face);
    prev = face;
    benchmark::DoNotOptimize(face);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FaceShortcut);

// One paid math-mode spin as the simulator runs it (free spins aside): a
// freshly drawn face with its summary, the spin's figures over all 40 lines
// (no spin log, so no lines' results), the report, and the bonus rotation
// with the chest game when the spin wins a bonus.
void BM_MathModeSpin(benchmark::State& state) {
  const auto& m = Machine();
  std::vector<float> chest = LoadChestValues(DefaultSceneContentPath());
  int bonusGame = 4;
  const FaceSampler sampler(m.table, m.wild, m.geometry);
  eng::Random rng(7);
  Face prev{}, face{};
  FaceSummary summary;
  const PreparedLines prepared = PrepareLines(m.lines, PayoutOrder::fromLeft);
  SimReport report;
  for (auto _ : state) {
    sampler.Sample(rng, prev, face, summary);
    prev = face;
    EvalTotals out;
    EvaluateTotals(summary, m.table, prepared, 40, 1.0f, false, false, out);
    report.Add({false, 40, out.totalWin, 1, out.tempScatter, out.tempBonusState, out.ifFiveOfKind});
    if (out.tempBonusState > 0) {
      bonusGame = NextBonusGame(bonusGame);
      report.AddBonusGame(bonusGame);
      if (bonusGame == static_cast<int>(BonusKind::Chest)) {
        const ChestGameResult r = PlayChestGame(chest, out.tempBonusState, 1.0f, rng);
        report.AddChestGame(r.picks, r.won);
      }
    }
  }
  benchmark::DoNotOptimize(report.chestWon);
  report.Finish();
  benchmark::DoNotOptimize(report.totalWon);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MathModeSpin);

}  // namespace
