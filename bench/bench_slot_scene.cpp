// The slot scene headless: building the five strips with their scene
// objects, one frame while the reels move (target: under 50 µs), and the
// whole scene loaded from its file.
#include <benchmark/benchmark.h>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/scene_file.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/plomvale_scene.hpp"
#include "slot_engine/scene_types.hpp"

namespace {

struct Scene {
  Scene() {
    engine.random().Seed(1);
    slots::RegisterPlomvaleScene(engine);
    engine.LoadSceneNow(slots::kPlomvaleSceneName);
    run.RunFrames(1);
    machine = engine.FindObjectOfType<slots::OrventSlots>();
    machine->userData->coins = 1e12;
  }
  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  slots::OrventSlots* machine = nullptr;
};

void BM_GenerateNewReels(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    s.machine->GenerateNewReels();
    benchmark::DoNotOptimize(s.machine->faceIcons.data());
    // The engine compacts its object lists at the end of each frame, and a
    // frame always passes between two spins.
    state.PauseTiming();
    s.run.RunFrames(1);
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(s.engine.liveObjectCount());
}
BENCHMARK(BM_GenerateNewReels);

void BM_SlotSceneFrameWhileReelsMove(benchmark::State& state) {
  Scene s;
  slots::OrventSlots& m = *s.machine;
  for (auto _ : state) {
    if (!m.spinning) {
      state.PauseTiming();
      // Past any free spins and offers: a fresh paid spin.
      while (!m.spinning) {
        m.userData->scattersLeft = 0;
        s.run.RunFrames(1);
        m.Spin(m.GetTotalBet());
      }
      state.ResumeTiming();
    }
    s.run.RunFrames(1);
  }
}
BENCHMARK(BM_SlotSceneFrameWhileReelsMove);

// The whole scene loaded again: every object built from the kept plan, the
// machine's set-up (profile, first reels and lines); a frame between loads.
void BM_LoadPlomvaleScene(benchmark::State& state) {
  eng::Engine engine;
  engine.random().Seed(1);
  slots::RegisterPlomvaleScene(engine);
  eng::HeadlessRunner run{engine};
  for (auto _ : state) {
    engine.LoadSceneNow(slots::kPlomvaleSceneName);
    state.PauseTiming();
    run.RunFrames(1);
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(engine.liveObjectCount());
}
BENCHMARK(BM_LoadPlomvaleScene);

// What a first load adds: the scene file (and the template it names) read,
// checked and resolved into a plan.
void BM_ReadPlomvaleSceneFile(benchmark::State& state) {
  slots::RegisterSlotComponentTypes();
  eng::Engine engine;
  eng::SceneFileOptions options;
  options.engine = &engine;
  const std::string path = std::string(SLOTS_ASSETS_DIR) + "/" + slots::kPlomvaleContentName;
  for (auto _ : state) benchmark::DoNotOptimize(eng::ParseSceneFile(path, options));
}
BENCHMARK(BM_ReadPlomvaleSceneFile);

}  // namespace
