// Reading content: the bounded JSON reader on the scene's content file next
// to the JSON library's own parse of the same text, and the machine part's
// checks (which include the free-spin figure). Run the Release build:
// bench_content --benchmark_min_time=1s
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/json_content.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/rules/free_spin_odds.hpp"

namespace {

const std::string& Text() {
  static const std::string text = eng::ReadContentFile(slots::DefaultSceneContentPath());
  return text;
}

void BM_ParseJsonContent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(eng::ParseJsonContent(Text(), "plomvale.json"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_ParseJsonContent);

void BM_LibraryParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(Text()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(BM_LibraryParse);

void BM_LoadJsonFile(benchmark::State& state) {
  const std::string path = slots::DefaultSceneContentPath();
  for (auto _ : state) benchmark::DoNotOptimize(eng::LoadJsonFile(path));
}
BENCHMARK(BM_LoadJsonFile);

void BM_ParseMachineContent(benchmark::State& state) {
  // The scene's machine as a machine file.
  const nlohmann::json doc = slots::MachineDocument(eng::ParseJsonContent(Text(), "plomvale.json"));
  for (auto _ : state) benchmark::DoNotOptimize(slots::ParseMachineContent(doc, "plomvale.json"));
}
BENCHMARK(BM_ParseMachineContent);

void BM_ExpectedFreeSpins(benchmark::State& state) {
  const slots::MachineContent c = slots::LoadMachineContent(slots::DefaultSceneContentPath());
  const auto table = c.SymbolRules();
  for (auto _ : state) benchmark::DoNotOptimize(slots::rules::ExpectedFreeSpins(table, c.WildIconID()));
}
BENCHMARK(BM_ExpectedFreeSpins);

}  // namespace
