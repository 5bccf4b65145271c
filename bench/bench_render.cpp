// Frame drawing cost of the SDL backend with the software renderer at
// 600 × 1024 (SDL's offscreen driver), and the time from start to the first
// presented frame. Targets: median frame under 8 ms; first frame under 1 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_session.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/backend/sdl/sdl_runner.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/render_components.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<eng::sdl::SdlRunner> OpenOffscreen(eng::Engine& e) {
  eng::sdl::SdlRunOptions o;
  o.offscreen = true;
  o.audio = false;
  std::string error;
  auto r = eng::sdl::SdlRunner::Open(e, o, &error);
  if (!r) std::fprintf(stderr, "bench_render: %s\n", error.c_str());
  return r;
}

// Times the draw of the same frame again and again; reports the median.
void TimeRender(benchmark::State& state, eng::Engine& e, eng::sdl::SdlRunner& r) {
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = Clock::now();
    r.renderer().Render(e);
    r.Present();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  }
  const auto& s = r.stats();
  state.counters["sprites"] = s.sprites;
  state.counters["texts"] = s.texts + s.uiTexts;
  state.counters["lines"] = s.lines;
}

void BM_SlotSceneFrame(benchmark::State& state) {
  slots::SessionOptions so;
  so.seed = 1;
  so.inMemorySettings = true;
  so.startScene = "Plomvale";
  std::string error;
  auto session = slots::OpenSession(so, &error);
  if (!session) {
    state.SkipWithError(("no slot scene: " + error).c_str());
    return;
  }
  auto r = OpenOffscreen(*session->engine);
  if (!r) return state.SkipWithError("no renderer");
  for (int i = 0; i < 120; ++i) r->Frame(1.0f / 60.0f);  // past start-up; art rasterised
  TimeRender(state, *session->engine, *r);
}
BENCHMARK(BM_SlotSceneFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// A stand-in of the slot scene's size: 300 sprites, 40 lines, 30 labels.
void BM_SyntheticSceneFrame(benchmark::State& state) {
  eng::Engine e;
  auto& cam = e.CreateGameObject("Main Camera");
  cam.transform().SetPosition({0, 0, -10});
  cam.AddComponent<eng::Camera>();
  for (int i = 0; i < 300; ++i) {
    auto& go = e.CreateGameObject("Sprite");
    go.transform().SetPosition({static_cast<float>(i % 15) * 0.4f - 2.8f, static_cast<float>(i / 15) * 0.5f - 4.8f, 0});
    auto& s = go.AddComponent<eng::SpriteRenderer>();
    s.sprite = eng::Sprite{};
    s.sprite.name = i % 3 ? "sym_crown" : "bg_plomvale";
    s.sprite.size = {0.9f, 0.9f};
    s.sortingOrder = i % 5;
  }
  for (int i = 0; i < 40; ++i) {
    auto& go = e.CreateGameObject("Line");
    auto& l = go.AddComponent<eng::LineRenderer>();
    for (int k = 0; k < 5; ++k) l.positions.push_back({static_cast<float>(k) - 2, static_cast<float>((i + k) % 4) - 1.5f, 0});
    l.SetWidth(0.06f, 0.06f);
  }
  for (int i = 0; i < 30; ++i) {
    auto& go = e.CreateGameObject("Label");
    go.transform().SetPosition({0, static_cast<float>(i) * 0.3f - 4.5f, 0});
    auto& t = go.AddComponent<eng::TextLabel>();
    t.text = "<color=yellow>WIN</color> " + std::to_string(1000 * i);
    t.fontSize = 20;
    t.characterSize = 0.1f;
  }
  auto r = OpenOffscreen(e);
  if (!r) return state.SkipWithError("no renderer");
  for (int i = 0; i < 10; ++i) r->Frame(1.0f / 60.0f);
  TimeRender(state, e, *r);
}
BENCHMARK(BM_SyntheticSceneFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// From nothing to the first frame on screen: the engine, the scene, SDL, the
// renderer, the art and the fonts.
void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto t0 = Clock::now();
    slots::SessionOptions so;
    so.seed = 1;
    so.inMemorySettings = true;
    std::string error;
    auto session = slots::OpenSession(so, &error);
    if (!session) return state.SkipWithError(error.c_str());
    auto r = OpenOffscreen(*session->engine);
    if (!r) return state.SkipWithError("no renderer");
    r->Frame(1.0f / 60.0f);  // draws and presents
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
