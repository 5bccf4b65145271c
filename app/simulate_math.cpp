#include "app/simulate_math.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/rtp.hpp"
#include "app/sim_progress.hpp"
#include "app/simulate_mpi.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/random.hpp"
#include "slot_engine/content/chest_content.hpp"
#include "slot_engine/rules/bonus_rotation.hpp"
#include "slot_engine/rules/face_sampler.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/reel_strips.hpp"

namespace slots {
namespace {

using namespace rules;

constexpr double kStartCoins = 1000;  // a new player's balance
constexpr double kTopUp = 1000;       // what the out-of-coins offer gives
constexpr int kNewPlayerBonusGame = 4;  // a new player's rotation: the horse race comes first
// A run is cut into at most this many chunks (of at least 65536 paid spins).
constexpr uint64_t kMaxChunks = 4096;

struct Machine {
  std::vector<SymbolRule> table;
  std::vector<LineRows> lines;
  std::vector<float> betAmounts;
  int maxBet = 0;
  int wildIconID = -1;
  StripGeometry geometry;
  PayoutOrder order = PayoutOrder::fromLeft;
  int lineCount = 0;
  int betIndex = 0;
  float lineBet = 0;
  bool exactStrips = false;
  bool doublePayout = false, triplePayout = false;
  std::vector<float> chestValues;  // line bets per chest, in the scene's order
  uint64_t seriesLimit = kFreeSpinSeriesLimit;
  std::unique_ptr<FaceSampler> sampler;
  PreparedLines prepared;
  TripPayouts trips;
};

// One thread's run: `spins` paid spins, each followed by the free spins it wins.
class Runner {
 public:
  Runner(const Machine& m, eng::Random random, SpinLogWriter* log)
      : m_(m), random_(random), log_(log), chest_(m.chestValues) {
    // The scene's first build draws every position; spins start from its face.
    BuildStrips(m_.table, m_.wildIconID, m_.geometry, false, {}, random_, strips_);
    prevFace_ = ReadFace(strips_);
  }

  bool endless = false;

  void Run(uint64_t spins, SimReport& report, std::atomic<uint64_t>& done) {
    const float totalBet = m_.lineBet * static_cast<float>(m_.lineCount);
    uint64_t sinceTick = 0;
    for (uint64_t i = 0; i < spins; ++i) {
      if (coins_ < totalBet) {
        while (coins_ < totalBet) coins_ += kTopUp;
        ++report.topUps;
      }
      Spin(totalBet, false, report);
      uint64_t series = 0;
      while (scattersLeft_ > 0) {
        if (++series > m_.seriesLimit) {
          endless = true;
          report.Finish();
          return;
        }
        --scattersLeft_;
        Spin(0, true, report);
      }
      if (++sinceTick == 4096) {
        done.fetch_add(sinceTick, std::memory_order_relaxed);
        sinceTick = 0;
      }
    }
    done.fetch_add(sinceTick, std::memory_order_relaxed);
    report.Finish();
  }

 private:
  void Spin(float deduction, bool freeSpin, SimReport& report) {
    // The new face takes the previous one's place: the strips are built and
    // the sampler has read what it needs of the previous face before either
    // writes the new one.
    if (m_.exactStrips) {
      BuildStrips(m_.table, m_.wildIconID, m_.geometry, true, prevFace_, random_, strips_);
      prevFace_ = ReadFace(strips_);
      SummarizeFace(prevFace_, m_.table, summary_);
    } else {
      m_.sampler->Sample(random_, prevFace_, prevFace_, summary_);
    }
    const Face& face = prevFace_;
    // Only the spin log reads the lines' results.
    EvalTotals totals;
    if (log_) {
      eval_.tempScatter = 0;
      EvaluatePrepared(summary_, m_.table, m_.prepared, m_.lineCount, m_.lineBet, m_.doublePayout, m_.triplePayout,
                       eval_);
      totals = {eval_.tempBonusState, eval_.tempScatter, eval_.ifFiveOfKind, eval_.scatterCount, eval_.totalWin};
    } else {
      EvaluateTotals(summary_, m_.table, m_.prepared, m_.lineCount, m_.lineBet, m_.doublePayout, m_.triplePayout,
                     totals);
    }
    const float win = totals.totalWin;

    const double coinsBefore = coins_;
    coins_ -= deduction;
    if (scatterSpinning_) totalFreeCoins_ += win; else coins_ += win;
    if (totals.tempScatter > 0) {
      scattersLeft_ += totals.tempScatter;
      scatterSpinning_ = true;
    }
    if (scattersLeft_ == 0) {
      // The stop that leaves no free spins pending credits the series total.
      coins_ += totalFreeCoins_;
      totalFreeCoins_ = 0;
      scatterSpinning_ = false;
    }

    report.Add({freeSpin, deduction, win, m_.lineBet, totals.tempScatter, totals.tempBonusState,
                totals.ifFiveOfKind});
    // The stop that wins a bonus starts the rotation's next game; only the
    // chest game is played in the slot (the trips hand play straight back).
    rules::ChestGameResult chest;
    bool chestPlayed = false;
    double tripCoins = 0;
    if (totals.tempBonusState > 0) {
      bonusGame_ = NextBonusGame(bonusGame_);
      report.AddBonusGame(bonusGame_);
      if (bonusGame_ == static_cast<int>(BonusKind::Chest)) {
        chest = PlayChestGame(chest_, totals.tempBonusState, m_.lineBet, random_);
        chestPlayed = true;
        coins_ += chest.won;
        report.AddChestGame(chest.picks, chest.won);
      } else if (const auto& trip = m_.trips.byKind[static_cast<size_t>(std::clamp(bonusGame_, 0, 5))]) {
        // The trip's scene credits its coins on the way back.
        tripCoins = trip->Draw(random_);
        coins_ += tripCoins;
        report.AddTrip(bonusGame_, tripCoins);
      }
    }
    if (log_) {
      rec_.n = ++n_;
      rec_.face = face;
      rec_.lineCount = m_.lineCount;
      rec_.currentBet = m_.betIndex;
      rec_.lineBet = m_.lineBet;
      rec_.deduction = deduction;
      rec_.freeSpin = freeSpin;
      rec_.SetLinesFrom(eval_, m_.lineCount);
      rec_.tempScatter = eval_.tempScatter;
      rec_.tempBonusState = eval_.tempBonusState;
      rec_.ifFiveOfKind = eval_.ifFiveOfKind;
      rec_.win = win;
      rec_.coinsBefore = coinsBefore;
      rec_.coinsAfter = coins_ - chest.won - tripCoins;
      log_->WriteSpin(rec_);
      if (chestPlayed) {
        opened_.clear();
        for (int i = 0; i < chest.picks; ++i) opened_.push_back(static_cast<double>(chest_[static_cast<size_t>(i)] * m_.lineBet));
        log_->WriteChestGame(n_, chest.picks, opened_, chest.won);
      }
    }
  }

  const Machine& m_;
  eng::Random random_;
  SpinLogWriter* log_;
  Strips strips_;
  Face prevFace_{};
  FaceSummary summary_;
  EvalResult eval_;
  SpinLogRecord rec_;
  uint64_t n_ = 0;
  std::vector<float> chest_;  // this player's chest order, carried from game to game
  std::vector<double> opened_;
  int bonusGame_ = kNewPlayerBonusGame;
  double coins_ = kStartCoins;
  double totalFreeCoins_ = 0;
  int scattersLeft_ = 0;
  bool scatterSpinning_ = false;
};

Machine MakeMachine(const MachineContent& c, const SimOptions& o, const std::vector<float>& chestValues) {
  Machine m;
  m.table = BoostedTable(c.SymbolRules(), o.boost, c.BonusIconID());
  m.doublePayout = o.boost == SimBoost::Double;
  m.triplePayout = o.boost == SimBoost::Triple;
  m.lines = c.LineShapes();
  m.betAmounts = c.betAmounts;
  m.maxBet = c.maxBet;
  m.wildIconID = c.WildIconID();
  m.geometry = {c.iconsPerReel, c.iconsPerReelDifference};
  m.order = c.payoutOrder;
  const int configured = static_cast<int>(m.lines.size());
  m.lineCount = o.lines.value_or(configured);
  if (m.lineCount < 1 || m.lineCount > configured)
    throw std::invalid_argument(fmt::format("--lines must be from 1 to {}, got {}", configured, m.lineCount));
  if (o.betIndex < 0 || o.betIndex > c.maxBet || static_cast<size_t>(o.betIndex) >= c.betAmounts.size())
    throw std::invalid_argument(fmt::format("--bet must be from 0 to {}, got {}", c.maxBet, o.betIndex));
  if (o.threads < 1 || o.threads > 256)
    throw std::invalid_argument(fmt::format("--threads must be from 1 to 256, got {}", o.threads));
  m.betIndex = o.betIndex;
  m.lineBet = c.betAmounts[static_cast<size_t>(o.betIndex)];
  m.exactStrips = o.exactStrips;
  m.chestValues = chestValues;
  m.seriesLimit = o.freeSpinSeriesLimit;
  m.sampler = std::make_unique<FaceSampler>(m.table, m.wildIconID, m.geometry);
  m.prepared = PrepareLines(m.lines, m.order);
  m.trips = RunTripPayouts(o, m.lineBet, m.lineCount);
  return m;
}

}  // namespace

EndlessSeriesError::EndlessSeriesError(uint64_t limit)
    : std::runtime_error(fmt::format(
          "a free-spin series passed {} spins: with this symbol table free spins win more free spins than they use",
          limit)) {}

const char* SimBoostName(SimBoost b) {
  switch (b) {
    case SimBoost::None: return "none";
    case SimBoost::Double: return "double";
    case SimBoost::Triple: return "triple";
    case SimBoost::MoreBonus: return "more-bonus";
    case SimBoost::MoreScatter: return "more-scatter";
  }
  return "none";
}

std::optional<SimBoost> SimBoostFromName(const std::string& name) {
  for (SimBoost b : {SimBoost::None, SimBoost::Double, SimBoost::Triple, SimBoost::MoreBonus, SimBoost::MoreScatter})
    if (name == SimBoostName(b)) return b;
  return std::nullopt;
}

std::vector<SymbolRule> BoostedTable(std::vector<SymbolRule> table, SimBoost boost, int bonusIconID) {
  const int kind = boost == SimBoost::MoreBonus ? bonusIconID : boost == SimBoost::MoreScatter ? kScatterIndex : -1;
  if (kind >= 0 && static_cast<size_t>(kind) < table.size()) table[static_cast<size_t>(kind)].frequency = Frequency::Common;
  return table;
}

TripPayouts RunTripPayouts(const SimOptions& o, double lineBet, int lineCount) {
  if (o.trips) return *o.trips;
  return TripPayouts::At({o.betIndex, lineBet, lineCount});
}

ChunkPlan PlanChunks(const SimOptions& o) {
  ChunkPlan p;
  // A log follows one player's balance: one chunk.
  p.chunkSpins = !o.logPath.empty() ? std::max<uint64_t>(o.spins, 1)
                                    : std::max<uint64_t>(uint64_t{1} << 16, (o.spins + kMaxChunks - 1) / kMaxChunks);
  p.chunks = (o.spins + p.chunkSpins - 1) / p.chunkSpins;
  p.streamKey = eng::Random(o.seed).NextU64();
  return p;
}

std::vector<SimReport> SimulateMathChunks(const MachineContent& content, const SimOptions& o,
                                          const std::vector<float>& chestValues, uint64_t firstChunk,
                                          uint64_t endChunk, const std::string& progressPrefix) {
  const Machine m = MakeMachine(content, o, chestValues);
  const ChunkPlan plan = PlanChunks(o);
  endChunk = std::min(endChunk, plan.chunks);
  firstChunk = std::min(firstChunk, endChunk);
  std::unique_ptr<SpinLogWriter> log;
  if (!o.logPath.empty()) {
    log = std::make_unique<SpinLogWriter>(o.logPath);
    log->WriteMachine(m.order, m.betAmounts, m.maxBet, m.table, m.lines);
  }
  // The run is cut into chunks, each a player of its own with its own random
  // stream, taken by whichever thread is free: a thread held up by the
  // machine's other work no longer holds the whole run up, and the figures
  // depend on the seed alone, not on the thread count (nor on how the chunks
  // are shared between processes).
  const int threads = log ? 1 : o.threads;
  const uint64_t count = endChunk - firstChunk;
  uint64_t spinsHere = 0;
  for (uint64_t c = firstChunk; c < endChunk; ++c) spinsHere += std::min(plan.chunkSpins, o.spins - c * plan.chunkSpins);

  // Each chunk's report is written once, when the chunk is done; merged in
  // chunk order, so the sums come out the same whatever thread ran what.
  std::vector<SimReport> reports(static_cast<size_t>(count));
  // What the threads share while they run: the next chunk to take and the
  // progress count, each on a cache line of its own so that bumping one
  // never stalls a thread reading the other. Everything a thread writes per
  // spin is its own (the Runner and its report on its stack).
  alignas(64) std::atomic<uint64_t> nextChunk{firstChunk};
  alignas(64) std::atomic<uint64_t> done{0};
  std::atomic<bool> endless{false};
  std::atomic<int> running{threads};
  // The figures of the chunks done so far, for the progress display only.
  std::mutex runningMutex;
  SimReport soFar;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      // Everything a thread writes every spin lives on its own stack.
      for (uint64_t c = nextChunk.fetch_add(1); c < endChunk && !endless; c = nextChunk.fetch_add(1)) {
        SimReport mine;
        Runner runner(m, eng::Random(plan.streamKey + c * 0x9e3779b97f4a7c15ULL), log.get());
        runner.Run(std::min(plan.chunkSpins, o.spins - c * plan.chunkSpins), mine, done);
        reports[static_cast<size_t>(c - firstChunk)] = mine;
        if (runner.endless) endless = true;
        const std::lock_guard<std::mutex> hold(runningMutex);
        soFar.Merge(mine);
      }
      running.fetch_sub(1);
    });
  }
  if (o.progress && (spinsHere >= 2'000'000 || o.liveProgress)) {
    SimProgress progress(stderr, spinsHere, progressPrefix);
    if (o.liveProgress) progress.SetLive(*o.liveProgress);
    while (running.load() > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      SimReport copy;
      {
        const std::lock_guard<std::mutex> hold(runningMutex);
        copy = soFar;
      }
      progress.Update(done.load(std::memory_order_relaxed), &copy);
    }
    progress.Finish();
  }
  for (auto& th : pool) th.join();
  if (endless) throw EndlessSeriesError(o.freeSpinSeriesLimit);
  if (log) log->Close();
  return reports;
}

SimReport MergeChunks(const std::vector<SimReport>& reports) {
  SimReport total;
  for (const auto& r : reports) total.Merge(r);
  return total;
}

SimReport SimulateMath(const MachineContent& content, const SimOptions& o, const std::vector<float>& chestValues,
                       std::vector<SimReport>* chunks) {
  std::vector<SimReport> reports = SimulateMathChunks(content, o, chestValues, 0, ~uint64_t{0});
  SimReport total = MergeChunks(reports);
  if (chunks) *chunks = std::move(reports);
  return total;
}

std::vector<RunPoint> RunningReturn(const std::vector<SimReport>& chunks) {
  std::vector<RunPoint> curve;
  SimReport acc;
  for (const SimReport& c : chunks) {
    acc.Merge(c);
    curve.push_back({acc.paidSpins, acc.Rtp(), acc.RtpHalfWidth()});
  }
  return curve;
}

namespace {

// The run's picture: the running return after each chunk against the exact
// return of the same machine, bet and boost (when it can be computed).
void WritePicture(const SimOptions& o, const MachineContent& content, const std::vector<float>& chestValues,
                  const ReportHeader& h, const SimReport& report, const std::vector<SimReport>& chunks) {
  SimPicture p;
  p.title = fmt::format("Dravolk Slots: {} paid spins, bet index {}, {} lines, boost {}, seed {}", report.paidSpins,
                        h.betIndex, h.lineCount, h.boost, h.seed);
  p.curve = RunningReturn(chunks);
  p.report = report;
  try {
    p.exactRtp = ComputeRtp(content, chestValues, o.boost, o.betIndex, o.lines, o.trips).Total();
  } catch (const rules::ExactRefusal& e) {
    p.exactNote = e.what();
  }
  WriteSimPicture(p, o.reportPath);
}

}  // namespace

int RunMathSimulation(const SimOptions& o) {
  try {
    const std::string path = o.contentPath.empty() ? DefaultSceneContentPath() : o.contentPath;
    const MachineContent content = LoadMachineContent(path);
    const std::vector<float> chestValues = LoadChestValues(path);
    const auto start = std::chrono::steady_clock::now();
    std::vector<SimReport> chunks;
    int processes = 1;
    if (o.mpi) {
      MpiRun run = SimulateMathMpi(content, o, chestValues);
      if (!run.root) return 0;  // rank 0 reports for the job
      chunks = std::move(run.chunks);
      processes = run.ranks;
    } else {
      chunks = SimulateMathChunks(content, o, chestValues, 0, ~uint64_t{0});
    }
    const SimReport report = MergeChunks(chunks);
    ReportHeader h;
    h.mode = "math";
    h.content = path;
    h.seed = o.seed;
    h.threads = o.logPath.empty() ? o.threads : 1;
    h.processes = processes;
    h.boost = SimBoostName(o.boost);
    h.betIndex = o.betIndex;
    h.lineBet = content.betAmounts[static_cast<size_t>(o.betIndex)];
    h.lineCount = o.lines.value_or(static_cast<int>(content.lines.size()));
    h.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    h.trips = RunTripPayouts(o, h.lineBet, h.lineCount);
    if (o.json) fmt::print("{}\n", ReportJson(h, report));
    else PrintReportText(stdout, h, report);
    if (!o.reportPath.empty()) WritePicture(o, content, chestValues, h, report, chunks);
    return 0;
  } catch (const eng::ContentError& e) {
    fmt::print(stderr, "slots simulate: {}\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    fmt::print(stderr, "slots simulate: {}\n", e.what());
    return 2;
  }
}

}  // namespace slots
