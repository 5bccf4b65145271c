// What the ledger adds to a spin: the two transactions a paid spin writes
// (its stake, face and result when it starts; its win and settled record
// when it stops), on the in-memory store and on the SQLite store on disk
// (synchronous=FULL: each commit waits for the disk), beside a whole spin
// start for scale. Math mode never builds a profile or a store.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/sqlite_settings.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/plomvale_scene.hpp"

namespace {

// A fresh folder, removed afterwards.
struct TempFolder {
  TempFolder() {
    char name[] = "/tmp/dravolk-bench-ledger-XXXXXX";
    if (!::mkdtemp(name)) throw std::runtime_error("cannot make a temp folder");
    path_ = name;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path path_;
};

struct Scene {
  explicit Scene(bool onDisk) {
    if (onDisk) {
      std::string error;
      auto s = eng::SqliteSettings::Open(dir.path(), engine.log(), &error);
      if (!s) throw std::runtime_error(error);
      engine.SetSettings(std::move(s));
    }
    engine.random().Seed(1);
    slots::RegisterPlomvaleScene(engine);
    engine.LoadSceneNow(slots::kPlomvaleSceneName);
    run.RunFrames(1);
    machine = engine.FindObjectOfType<slots::OrventSlots>();
    u = machine->userData.get();
    u->MoveCoins(1e12, slots::CoinKind::TopUp);
  }
  TempFolder dir;
  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  slots::OrventSlots* machine = nullptr;
  slots::UserData* u = nullptr;
};

// The store work of one paid spin, alone.
void BM_SpinStoreWork(benchmark::State& state) {
  Scene s(state.range(0) != 0);
  const std::string record(600, 'r');  // about a spin record's size
  for (auto _ : state) {
    const int64_t play = s.u->NextPlayId();
    {
      slots::UserData::StoreBatch start(*s.u);
      s.u->MoveCoins(-40, slots::CoinKind::Stake, play);
      s.engine.settings().SetFloat("Experience", static_cast<double>(play));
      s.u->StorePlay({play, record, false});
    }
    {
      slots::UserData::StoreBatch settle(*s.u);
      s.u->MoveCoins(12, slots::CoinKind::LineWin, play);
      s.u->StorePlay({play, record, true});
    }
  }
  state.SetLabel(state.range(0) ? "SQLite on disk" : "memory");
}
BENCHMARK(BM_SpinStoreWork)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole spin start (strips, judging, and the store work above's first half).
void BM_SpinStart(benchmark::State& state) {
  Scene s(state.range(0) != 0);
  slots::OrventSlots& m = *s.machine;
  for (auto _ : state) {
    state.PauseTiming();
    // Past any free spins, bonus games and offers: a fresh paid spin.
    while (m.spinning || s.u->scattersLeft > 0) {
      s.u->scattersLeft = 0;
      s.run.RunFrames(1);
    }
    s.u->inBonusGame = false;
    s.u->counterDoubleWin = 0;
    state.ResumeTiming();
    m.Spin(m.GetTotalBet());
  }
  state.counters["started"] = static_cast<double>(m.spinsStarted()) / static_cast<double>(state.iterations());
  state.SetLabel(state.range(0) ? "SQLite on disk" : "memory");
}
BENCHMARK(BM_SpinStart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
