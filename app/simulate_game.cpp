#include "app/simulate_game.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/json_content.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/plomvale_scene.hpp"
#include "slot_features/bonus_trips.hpp"

namespace slots {
namespace {

constexpr double kTopUp = 1000;  // what the out-of-coins offer gives
// A spin that has not settled after this much game time means the machine
// is stuck; better a clear error than an endless run.
constexpr double kStuckSeconds = 600;

struct Pending {
  SpinOutcome outcome;
  SpinLogRecord record;
};

class GamePlayer {
 public:
  GamePlayer(eng::Engine& e, OrventSlots& m, const SimOptions& o, SpinLogWriter* log)
      : e_(e), run_(e), m_(m), o_(o), log_(log),
        trips_(RunTripPayouts(o, m.LineBet(), m.lineCount)), tripRandom_(o.seed ^ 0x7269705f74726970ULL) {}

  void Play(SimReport& report) {
    UserData* u = m_.userData.get();
    const double totalBet = m_.GetTotalBet();
    const auto start = std::chrono::steady_clock::now();
    uint64_t nextProgress = 1;
    uint64_t paid = 0;
    double idleSince = e_.time().time;
    while (true) {
      u = m_.userData.get();
      if (!u) throw std::runtime_error("the player profile is gone");
      HoldBoost(*u);
      const bool idle = !m_.spinning && u->scattersLeft == 0 && !pending_ && !u->inBonusGame;
      if (idle && paid >= o_.spins) break;
      if (idle) {
        if (u->coins < totalBet) {
          while (u->coins < totalBet) u->AddCoins(kTopUp, false, 1, CoinKind::TopUp);
          ++report.topUps;
        }
        const double before = u->coins;
        const uint64_t started = m_.spinsStarted();
        m_.Spin(static_cast<float>(totalBet));
        if (m_.spinsStarted() != started) {
          Begin(false, before, totalBet);
          ++paid;
          idleSince = e_.time().time;
          if (o_.progress && o_.spins >= 20000 && paid * 20 >= nextProgress * o_.spins && paid < o_.spins) {
            const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            fmt::print(stderr, "simulate: {:3d} % ({} of {} paid spins, {:.0f} spins/s)\n",
                       static_cast<int>(100 * paid / o_.spins), paid, o_.spins,
                       secs > 0 ? static_cast<double>(paid) / secs : 0.0);
            while (paid * 20 >= nextProgress * o_.spins) ++nextProgress;
          }
        }
      }
      PickChest();
      const uint64_t startedBefore = m_.spinsStarted();
      const uint64_t settledBefore = m_.settledSpins();
      const double coinsBefore = u->coins;
      const int rotationBefore = u->bonusGame;
      run_.RunFrames(1);
      u = m_.userData.get();
      if (!u) throw std::runtime_error("the player profile is gone");
      // The free-spin driver started a spin during the frame.
      if (m_.spinsStarted() != startedBefore) {
        Begin(true, coinsBefore, 0);
        idleSince = e_.time().time;
      }
      if (m_.settledSpins() != settledBefore && pending_) {
        Settle(report, u->coins);
        idleSince = e_.time().time;
      }
      // The rotation moved: a bonus game started (the chest game is played
      // by PickChest; a trip not built yet hands play back at once).
      if (u->bonusGame != rotationBefore) {
        report.AddBonusGame(u->bonusGame);
        if (u->inBonusGame && !u->inExternalBonusGame) chest_ = Chest{};
        // A trip is not followed into its scene here; the round gets what
        // the game states one trip pays.
        if (const auto& trip = trips_.byKind[static_cast<size_t>(std::clamp(u->bonusGame, 0, 5))])
          report.AddTrip(u->bonusGame, trip->Draw(tripRandom_));
      }
      if (chest_ && !u->inBonusGame) {
        report.AddChestGame(static_cast<int>(chest_->opened.size()), chest_->credited);
        if (log_) log_->WriteChestGame(n_, static_cast<int>(chest_->opened.size()), chest_->opened, chest_->credited);
        chest_.reset();
        idleSince = e_.time().time;
      }
      // The machine ended a series at the limit: the same stop as math mode's.
      if (m_.seriesCutShort() != 0) throw EndlessSeriesError(o_.freeSpinSeriesLimit);
      if (e_.time().time - idleSince > kStuckSeconds)
        throw std::runtime_error(fmt::format("the machine made no progress for {} s of game time", kStuckSeconds));
    }
    report.Finish();
  }

 private:
  // Reads the evaluation the spin fixed at its start, from the machine's fields.
  void Begin(bool freeSpin, double coinsBefore, double deduction) {
    const UserData* u = m_.userData.get();
    Pending p;
    p.outcome.freeSpin = freeSpin;
    p.outcome.deduction = deduction;
    p.outcome.lineBet = m_.LineBet();
    p.outcome.freeSpinsAwarded = m_.tempScatter;
    p.outcome.bonusSymbols = m_.tempBonusState;
    p.outcome.fiveOfKind = m_.ifFiveOfKind;
    if (log_) {
      SpinLogRecord& r = p.record;
      for (size_t i = 0; i < r.face.size() && i < m_.faceIcons.size(); ++i) r.face[i] = m_.faceIcons[i];
      r.lineCount = m_.lineCount;
      r.currentBet = m_.BetIndex();
      r.lineBet = m_.LineBet();
      r.deduction = static_cast<float>(deduction);
      r.freeSpin = freeSpin;
      r.doubleWinPayout = u && u->doubleWinPayout;
      r.tripleWinPayout = u && u->tripleWinPayout;
      r.lines.clear();
      const auto& lines = m_.linesInfo.lineInfo;
      for (int i = 0; i < m_.lineCount && static_cast<size_t>(i) < lines.size(); ++i) {
        const LineInfo& l = lines[static_cast<size_t>(i)];
        if (l.winner || l.winningValue > 0) r.lines.push_back({i, l.winner, l.winningValue, l.winningIconIDs});
      }
      r.tempScatter = m_.tempScatter;
      r.tempBonusState = m_.tempBonusState;
      r.ifFiveOfKind = m_.ifFiveOfKind;
      r.coinsBefore = coinsBefore;
    }
    pending_ = std::move(p);
  }

  // The last reel's stop has credited the spin.
  void Settle(SimReport& report, double coinsAfter) {
    double win = 0;
    for (const LineInfo& l : m_.linesInfo.lineInfo)
      if (l.winningValue > 0) win += l.winningValue;
    Pending& p = *pending_;
    p.outcome.win = win;
    report.Add(p.outcome);
    if (log_) {
      p.record.n = ++n_;
      p.record.win = static_cast<float>(win);
      p.record.coinsAfter = coinsAfter;
      log_->WriteSpin(p.record);
    }
    pending_.reset();
  }

  // The player's way through a chest game: the first chest still closed is
  // opened, one per frame.
  void PickChest() {
    double won = 0;
    if (chest_ && m_.OpenFirstClosedChest(&won)) {
      chest_->opened.push_back(won);
      chest_->credited += won;
    }
  }

  // The boost is kept on: its timer never runs out during the run.
  void HoldBoost(UserData& u) {
    constexpr double kForever = 1e12;
    switch (o_.boost) {
      case SimBoost::None: break;
      case SimBoost::Double:
        u.doubleWinPayout = true;
        u.doubleWinPayoutTimer = kForever;
        break;
      case SimBoost::Triple:
        u.tripleWinPayout = true;
        u.tripleWinPayoutTimer = kForever;
        break;
      case SimBoost::MoreBonus:
        if (!u.isMoreBonus) m_.SetMoreBonus();
        u.moreBonusTimer = kForever;
        break;
      case SimBoost::MoreScatter:
        if (!u.isMoreScatter) m_.SetMoreScatter();
        u.moreScatterTimer = kForever;
        break;
    }
  }

  struct Chest {
    std::vector<double> opened;  // coins of each chest opened
    double credited = 0;
  };

  eng::Engine& e_;
  eng::HeadlessRunner run_;
  OrventSlots& m_;
  const SimOptions& o_;
  SpinLogWriter* log_;
  std::optional<Pending> pending_;
  std::optional<Chest> chest_;
  uint64_t n_ = 0;
  TripPayouts trips_;
  eng::Random tripRandom_;  // apart from the game's stream, so the spins stay as they are
};

}  // namespace

SimReport SimulateGame(const SimOptions& o, ReportHeader* header) {
  auto engine = std::make_unique<eng::Engine>();  // in-memory settings, nothing touches the disk
  eng::Engine& e = *engine;
  e.random().Seed(o.seed);
  // Nothing is watched or pressed here: the GUI pass only draws line tabs.
  e.SetGuiPassEnabled(false);
  RegisterPlomvaleScene(e, PlomvaleSceneOptions{o.contentPath});
  KeepPlayInTheSlot(e);  // the machine is measured alone: trips to other scenes are refused
  e.LoadSceneNow(kPlomvaleSceneName);
  OrventSlots* m = e.FindObjectOfType<OrventSlots>();
  if (!m || !m->userData) throw std::runtime_error("the scene has no slot machine with a player profile");

  const int configured = static_cast<int>(m->linesInfo.lineInfo.size());
  const int lineCount = o.lines.value_or(configured);
  if (lineCount < 1 || lineCount > configured)
    throw std::invalid_argument(fmt::format("--lines must be from 1 to {}, got {}", configured, lineCount));
  if (o.betIndex < 0 || o.betIndex > m->maxBet || static_cast<size_t>(o.betIndex) >= m->betAmounts.size())
    throw std::invalid_argument(fmt::format("--bet must be from 0 to {}, got {}", m->maxBet, o.betIndex));

  eng::HeadlessRunner(e).RunFrames(1);  // the scene's first frame: the start routine
  m->userData->currentBet = static_cast<float>(o.betIndex);
  m->lineCount = lineCount;
  m->freeSpinSeriesLimit = o.freeSpinSeriesLimit;

  std::unique_ptr<SpinLogWriter> log;
  if (!o.logPath.empty()) {
    log = std::make_unique<SpinLogWriter>(o.logPath);
    std::vector<rules::SymbolRule> table;
    for (const IconInfo& i : m->iconInfo)
      table.push_back({i.iconType, i.frequency, i.numOfWilds, i.xTwo, i.xThree, i.xFour, i.xFive});
    std::vector<rules::LineRows> shapes;
    for (const LineInfo& l : m->linesInfo.lineInfo) shapes.push_back(l.LineNumbers.Rows());
    log->WriteMachine(m->payoutOrder, m->betAmounts, m->maxBet, table, shapes);
  }

  SimReport report;
  GamePlayer(e, *m, o, log.get()).Play(report);
  if (log) log->Close();
  if (header) {
    header->mode = "game";
    header->content = o.contentPath.empty() ? DefaultSceneContentPath() : o.contentPath;
    header->seed = o.seed;
    header->threads = 1;
    header->boost = SimBoostName(o.boost);
    header->betIndex = o.betIndex;
    header->lineBet = m->LineBet();
    header->lineCount = lineCount;
    header->trips = RunTripPayouts(o, m->LineBet(), lineCount);
  }
  return report;
}

int RunGameSimulation(const SimOptions& o) {
  try {
    const auto start = std::chrono::steady_clock::now();
    ReportHeader h;
    const SimReport report = SimulateGame(o, &h);
    h.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (o.json) fmt::print("{}\n", ReportJson(h, report));
    else PrintReportText(stdout, h, report);
    return 0;
  } catch (const eng::ContentError& err) {
    fmt::print(stderr, "slots simulate: {}\n", err.what());
    return 2;
  } catch (const std::invalid_argument& err) {
    fmt::print(stderr, "slots simulate: {}\n", err.what());
    return 2;
  } catch (const EndlessSeriesError& err) {
    fmt::print(stderr, "slots simulate: {}\n", err.what());
    return 2;
  } catch (const std::runtime_error& err) {
    fmt::print(stderr, "slots simulate: {}\n", err.what());
    return 1;
  }
}

}  // namespace slots
