// The kill harness: the real game, headless, spinning by itself or played by
// the bot (every scene, offer and panel) against a
// data folder, killed with SIGKILL at random instants. After every kill the
// store must open intact, its ledger must chain and end on "Coins", no spin
// may be missing its stake or be paid twice, and the next start must settle
// what the kill left pending.
//
// Some runs aim at the trips: the bot started inside a bonus scene and killed
// there, or just after the scene's result was stored (before the slot credits
// it), or in the card gamble with its stake out. A trip's credit (or the
// gamble's refund) must then come exactly once, for the amount stored.
//
// SLOTS_KILLS sets the number of kills (default 200; scripts/kill-harness
// runs 2000), SLOTS_KILL_LANES the data folders killed side by side, and
// SLOTS_GAME the game binary (default: this build's).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/ledger.hpp"
#include "profile/handoff_trip.hpp"
#include "slot_engine/play_record.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

int EnvInt(const char* name, int def) {
  const char* v = std::getenv(name);
  if (!v || !*v) return def;
  const int n = std::atoi(v);
  return n > 0 ? n : def;
}

// What one look at the store found.
struct StoreView {
  std::string integrity;
  bool hasCoins = false;
  double coins = 0;
  std::vector<eng::LedgerRow> rows;
  struct Play {
    int64_t id;
    bool settled;
    std::optional<slots::SpinRecord> spin;
  };
  std::vector<Play> plays;
  bool hasTrip = false;
  std::string tripText;
  std::optional<slots::TripRecord> trip;
};

// How a run is ended.
enum class Aim {
  Anywhere,      // at a random instant of play (spinning by itself or the bot)
  InBonusScene,  // the bot started inside a bonus scene, killed at a random instant
  ResultStored,  // the same, killed just after the scene's result was stored
  GambleStake,   // the bot started in the card gamble with its stake out, killed at a random instant
};

constexpr const char* kBonusScenes[] = {"demo", "memorygame_qx", "demoDice", "HorseRaceGame"};

bool ReadStore(const fs::path& file, StoreView* v, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    *error = "cannot open the store: " + std::string(db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return false;
  }
  auto each = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      *error = std::string(sql) + ": " + sqlite3_errmsg(db);
      return false;
    }
    while (sqlite3_step(st) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
    return true;
  };
  auto text = [](sqlite3_stmt* st, int c) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return std::string(t ? t : "");
  };
  int tables = 0;
  bool ok = each("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
    if (v->integrity.empty()) v->integrity = text(st, 0);
  });
  ok = ok && each("SELECT count(*) FROM sqlite_schema WHERE type = 'table'",
                  [&](sqlite3_stmt* st) { tables = sqlite3_column_int(st, 0); });
  if (ok && tables == 0) {
    // Killed while the first start was making the store: nothing in it yet.
    sqlite3_close(db);
    return true;
  }
  ok = ok && each("SELECT value FROM settings WHERE key = 'Coins' AND type = 1", [&](sqlite3_stmt* st) {
    v->hasCoins = true;
    v->coins = sqlite3_column_double(st, 0);
  });
  ok = ok && each("SELECT seq, kind, amount, balance, play FROM ledger ORDER BY seq", [&](sqlite3_stmt* st) {
    v->rows.push_back({sqlite3_column_int64(st, 0), text(st, 1), sqlite3_column_double(st, 2),
                       sqlite3_column_double(st, 3), sqlite3_column_int64(st, 4)});
  });
  ok = ok && each("SELECT type, value FROM settings WHERE key = 'BonusTrip'", [&](sqlite3_stmt* st) {
    v->hasTrip = true;
    v->tripText = text(st, 1);
    if (sqlite3_column_int(st, 0) == 2) v->trip = slots::DecodeTripRecord(v->tripText, nullptr);
  });
  ok = ok && each("SELECT id, settled, data FROM plays ORDER BY id", [&](sqlite3_stmt* st) {
    v->plays.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1) != 0,
                        slots::DecodeSpinRecord(text(st, 2))});
  });
  sqlite3_close(db);
  return ok;
}

// One data folder killed again and again.
class Lane {
 public:
  Lane(std::string slots, int lane, uint64_t seed) : slots_(std::move(slots)), lane_(lane), rng_(seed) {}

  const fs::path& dir() const { return dir_.path(); }

  // Starts the game and kills it: a quarter of the kills `ms` after the
  // start (inside the start-up), the rest `ms` after the game has started
  // playing (its log says so), so a slow machine still gets kills inside
  // spins. False when the game ended by itself.
  bool RunAndKill(int ms, std::vector<std::string>* faults) {
    const fs::path logFile = dir() / "slots.log";
    std::error_code ec;
    const auto logBefore = fs::exists(logFile, ec) ? fs::file_size(logFile, ec) : 0;
    const bool duringStart = std::uniform_int_distribution<int>(0, 3)(rng_) == 0;
    // Of the runs past the start: a third aimed at a trip; of the rest, half
    // the bot playing the whole game (trips, the gamble, offers, panels), half plain spins.
    Aim aim = Aim::Anywhere;
    if (!duringStart && std::uniform_int_distribution<int>(0, 2)(rng_) == 0)
      aim = static_cast<Aim>(std::uniform_int_distribution<int>(1, 3)(rng_));
    const bool bot = aim != Aim::Anywhere || std::uniform_int_distribution<int>(0, 1)(rng_) == 0;
    std::vector<std::string> args = bot ? std::vector<std::string>{"--bot", "--seconds", "3600"}
                                        : std::vector<std::string>{"--autospin"};
    if (aim == Aim::InBonusScene || aim == Aim::ResultStored) {
      args.push_back("--scene");
      args.push_back(kBonusScenes[std::uniform_int_distribution<size_t>(0, std::size(kBonusScenes) - 1)(rng_)]);
    }
    if (aim == Aim::GambleStake) {
      // Straight into the gamble with a stake out, as the double-up leaves for it.
      args.insert(args.end(), {"--scene", "Blackjack", "--stake", std::to_string(std::uniform_int_distribution<int>(1, 400)(rng_))});
    }
    const pid_t pid = Start(args);
    if (pid < 0) {
      faults->push_back("cannot start the game");
      return false;
    }
    if (!duringStart) {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (std::chrono::steady_clock::now() < giveUp && !Started(logFile, logBefore))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (aim == Aim::ResultStored) {
      // Waits for the moment (a while at most), then kills within a frame or a few.
      const char* mark = "UserData: the result of trip";
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAimWaitMs);
      while (std::chrono::steady_clock::now() < giveUp && !Logged(logFile, logBefore, mark))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (Logged(logFile, logBefore, mark)) ++aimedHits_[static_cast<int>(aim)];
      // The game runs faster than the clock: a few milliseconds are many frames.
      ms = std::uniform_int_distribution<int>(0, 8)(rng_);
    }
    if (aim == Aim::GambleStake) ms = std::uniform_int_distribution<int>(5, 250)(rng_);
    ++aimed_[static_cast<int>(aim)];
    std::this_thread::sleep_for(std::chrono::milliseconds(duringStart ? ms / 3 : ms));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status)) {
      // What it was asked to do and the last thing it logged, to tell why.
      std::string asked;
      for (const std::string& a : args) asked += " " + a;
      std::ifstream in(logFile, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(logBefore));
      std::string line, last;
      while (std::getline(in, line))
        if (!line.empty()) last = line;
      std::ifstream said(dir() / "out.txt", std::ios::binary);
      std::vector<std::string> printed;
      while (std::getline(said, line))
        if (!line.empty()) printed.push_back(line);
      // The bot's own verdict lines, else the last lines printed.
      std::string lastSaid;
      for (const std::string& p : printed)
        if (p.rfind("bot: ", 0) == 0) lastSaid += (lastSaid.empty() ? "" : " | ") + p;
      if (lastSaid.empty())
        for (size_t i = printed.size() > 4 ? printed.size() - 4 : 0; i < printed.size(); ++i)
          lastSaid += (lastSaid.empty() ? "" : " | ") + printed[i];
      faults->push_back("lane " + std::to_string(lane_) + ": the game ended by itself with status " +
                        std::to_string(status) + " (asked:" + asked + "; its last log line: " + last +
                        "; the last lines it printed: " + lastSaid + ")");
      return false;
    }
    return true;
  }

  // Whether the log written since `from` shows the game past its start.
  static bool Started(const fs::path& logFile, std::uintmax_t from) { return Logged(logFile, from, "UserData variable"); }

  static bool Logged(const fs::path& logFile, std::uintmax_t from, std::string_view mark) {
    std::ifstream in(logFile, std::ios::binary);
    if (!in) return false;
    in.seekg(static_cast<std::streamoff>(from));
    const std::string added((std::istreambuf_iterator<char>(in)), {});
    return added.find(mark) != std::string::npos;
  }

  // Runs that end by themselves, for the closing check: spinning, then
  // starts that only settle (a quit may leave a spin turning, and a free-spin
  // series plays on by itself) until nothing is left open.
  bool RunToEnd(double seconds) {
    for (int round = 0; round < 12; ++round) {
      const bool spin = round == 0;
      // Straight into the slot: the start scene would stop at the consent screen.
      std::vector<std::string> args{"--scene", "Plomvale", "--seconds", std::to_string(spin ? seconds : 10.0)};
      if (spin) args.push_back("--autospin");
      const pid_t pid = Start(args);
      int status = 0;
      ::waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
      if (!spin && NothingOpen()) return true;
    }
    return true;  // the check names what stayed open
  }

  bool NothingOpen() {
    StoreView v;
    std::string error;
    if (!ReadStore(dir() / "settings.db", &v, &error)) return false;
    if (!v.plays.empty() && !v.plays.back().settled) return false;
    // A trip that owes coins (a bonus game left before its result owes none).
    if (v.trip && !v.trip->closed && (v.trip->result || v.trip->scene == "Blackjack")) return false;
    sqlite3* db = nullptr;
    bool open = false;
    if (sqlite3_open_v2((dir() / "settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'FreeSpinsActive'", -1, &st, nullptr) ==
          SQLITE_OK)
        if (sqlite3_step(st) == SQLITE_ROW) open = sqlite3_column_int(st, 0) != 0;
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return !open;
  }

  // The checks after a kill; appends what is wrong to `faults`. The first
  // fault keeps a copy of the folder (store, log, the runs' command lines).
  void Check(std::vector<std::string>* faults, bool closing = false) {
    const size_t before = faults->size();
    CheckStore(faults, closing);
    if (faults->size() > before && kept_.empty()) {
      kept_ = fs::temp_directory_path() / ("dravolk-kill-fault-lane" + std::to_string(lane_) + "-" +
                                            std::to_string(::getpid()));
      std::error_code ec;
      fs::remove_all(kept_, ec);
      fs::copy(dir(), kept_, fs::copy_options::recursive, ec);
      faults->push_back("lane " + std::to_string(lane_) + ": its folder is kept in " + kept_.string() +
                        (ec ? " (copy failed: " + ec.message() + ")" : std::string()));
    }
  }

  void CheckStore(std::vector<std::string>* faults, bool closing) {
    StoreView v;
    std::string error;
    const fs::path file = dir() / "settings.db";
    if (!fs::exists(file)) return;  // killed before the store was made
    const std::string at = "lane " + std::to_string(lane_) + " after kill " + std::to_string(kills_) + ": ";
    auto fault = [&](const std::string& what) { faults->push_back(at + what); };
    if (!ReadStore(file, &v, &error)) return fault(error);
    if (v.integrity != "ok") fault("integrity_check says " + v.integrity);
    for (const auto& e : fs::directory_iterator(dir()))
      if (e.path().filename().string().find("corrupt") != std::string::npos) fault("a store was moved aside");
    if (!v.hasCoins) {
      if (!v.rows.empty()) fault("ledger rows but no \"Coins\"");
      return;
    }
    if (v.rows.empty()) return fault("\"Coins\" but no ledger");
    if (const std::string chain = eng::CheckLedgerChain(v.rows); !chain.empty()) fault("ledger: " + chain);
    if (v.rows.back().balance != v.coins)
      fault("ledger ends at " + std::to_string(v.rows.back().balance) + ", \"Coins\" is " + std::to_string(v.coins));

    std::map<int64_t, int> stakes, wins;
    for (const eng::LedgerRow& r : v.rows) {
      if (r.kind == "correction") fault("a correction row: the ledger and \"Coins\" parted");
      if (r.kind == "stake") ++stakes[r.play];
      if (r.kind == "line win") ++wins[r.play];
    }
    CheckTrips(v, closing, fault);
    for (const auto& [play, n] : stakes)
      if (n > 1) fault("play " + std::to_string(play) + " staked " + std::to_string(n) + " times");
    for (const auto& [play, n] : wins)
      if (n > 1) fault("play " + std::to_string(play) + " paid " + std::to_string(n) + " times");

    for (const StoreView::Play& p : v.plays) {
      if (!p.spin) {
        fault("play " + std::to_string(p.id) + " cannot be read");
        continue;
      }
      maxPlay_ = std::max(maxPlay_, p.id);
      if (p.spin->stake > 0 && stakes[p.id] != 1) fault("play " + std::to_string(p.id) + " has no stake row");
      const bool paysLines = p.spin->win > 0 && !p.spin->freeSpin;
      const int expected = p.settled && paysLines ? 1 : 0;
      if (wins[p.id] != expected)
        fault("play " + std::to_string(p.id) + (p.settled ? " settled" : " unsettled") + " with " +
              std::to_string(wins[p.id]) + " win rows");
      if (!p.settled) {
        if (p.id != v.plays.back().id) fault("play " + std::to_string(p.id) + " left unsettled behind a newer one");
        if (!pending_.count(p.id)) {
          pending_[p.id] = paysLines;
          ++pendingFound_;
        }
      }
    }
    // What an earlier kill left pending is settled once a later run got that far.
    for (auto it = pending_.begin(); it != pending_.end();) {
      const auto play = std::find_if(v.plays.begin(), v.plays.end(), [&](const auto& p) { return p.id == it->first; });
      const bool settled = play == v.plays.end() || play->settled;
      if (!settled) {
        if (closing) fault("play " + std::to_string(it->first) + " is still unsettled after a full run");
        ++it;
        continue;
      }
      if (it->second && wins[it->first] != 1) fault("pending play " + std::to_string(it->first) + " was never paid");
      ++settledAfterRestart_;
      it = pending_.erase(it);
    }
  }

  // The trips: every credit and gamble return belongs to one trip and comes
  // once; an open trip has its stake row (a gamble) and no credit yet; a
  // trip seen open is, once done, credited with what it stored (a gamble
  // without a result gets its stake back).
  void CheckTrips(const StoreView& v, bool closing, const std::function<void(const std::string&)>& fault) {
    std::map<int64_t, int> credits, gambleStakes;
    std::map<int64_t, double> credited;
    for (const eng::LedgerRow& r : v.rows) {
      if (r.play == 0) continue;
      if (r.kind == "trip credit" || r.kind == "gamble return") {
        ++credits[r.play];
        credited[r.play] = r.amount;
      }
      if (r.kind == "gamble stake") ++gambleStakes[r.play];
    }
    for (const auto& [play, n] : credits)
      if (n > 1) {
        ++paidTwice_;
        fault("trip " + std::to_string(play) + " credited " + std::to_string(n) + " times");
      }
    for (const auto& [play, n] : gambleStakes)
      if (n > 1) fault("gamble " + std::to_string(play) + " staked " + std::to_string(n) + " times");
    if (v.hasTrip && !v.trip) return fault("the stored trip \"" + v.tripText + "\" cannot be read");
    auto owed = [](const slots::TripRecord& t) -> std::optional<double> {
      if (t.result) return *t.result > 0 ? t.result : std::nullopt;
      if (t.scene == "Blackjack" && t.stake > 0) return t.stake;
      return std::nullopt;
    };
    auto expect = [&](int64_t play, std::optional<double> amount, const std::string& what) {
      const bool ok = amount ? credits[play] == 1 && credited[play] == *amount : credits[play] == 0;
      if (ok) return;
      if (amount && credits[play] == 0) ++coinsLost_;
      fault("trip " + std::to_string(play) + " " + what + ": " + std::to_string(credits[play]) + " credits" +
            (credits[play] ? " of " + std::to_string(credited[play]) : std::string()) + ", expected " +
            (amount ? "one of " + std::to_string(*amount) : std::string("none")));
    };
    const slots::TripRecord* now = v.trip ? &*v.trip : nullptr;
    if (now && !now->closed) {
      if (credits[now->play] != 0) fault("trip " + std::to_string(now->play) + " is open but already credited");
      if (now->scene == "Blackjack" && now->stake > 0 && gambleStakes[now->play] != 1)
        fault("gamble " + std::to_string(now->play) + " is open without its one stake row");
      const auto was = seen_.find(now->play);
      const bool first = was == seen_.end();
      if (first) ++tripsSeenOpen_;
      if (now->result && (first || !was->second.result)) ++resultsSeenUncredited_;
      if (first && now->scene == "Blackjack" && now->stake > 0) ++stakesSeenOut_;
      seen_[now->play] = *now;
      if (closing && owed(*now)) fault("trip " + std::to_string(now->play) + " is still open after a full run");
    }
    if (now && now->closed && closedChecked_.insert(now->play).second) expect(now->play, owed(*now), "closed");
    // Trips seen open earlier that are done now.
    for (auto it = seen_.begin(); it != seen_.end();) {
      if (now && now->play == it->first && !now->closed) {
        ++it;
        continue;
      }
      const slots::TripRecord& was = it->second;
      // A later trip took the record's place: results that never change once
      // stored (the memory game's, the dice's, the race's) must have been paid.
      const bool fixed = was.scene == "memorygame_qx" || was.scene == "demoDice" || was.scene == "HorseRaceGame";
      if (!(now && now->play == it->first) && fixed && was.result && *was.result > 0)
        expect(it->first, was.result, "done");
      ++tripsSettled_;
      it = seen_.erase(it);
    }
  }

  int KillDelayMs() { return std::uniform_int_distribution<int>(20, 600)(rng_); }

  static constexpr int kAimWaitMs = 4000;
  int aimed_[4] = {};
  int aimedHits_[4] = {};
  int tripsSeenOpen_ = 0;
  int resultsSeenUncredited_ = 0;
  int stakesSeenOut_ = 0;
  int tripsSettled_ = 0;
  int coinsLost_ = 0;
  int paidTwice_ = 0;
  int kills_ = 0;
  int pendingFound_ = 0;
  int settledAfterRestart_ = 0;
  int64_t maxPlay_ = 0;

 private:
  pid_t Start(std::vector<std::string> extra) {
    std::vector<std::string> args{slots_, "play", "--headless", "--data-dir", dir().string(),
                                  "--seed", std::to_string(rng_())};
    args.insert(args.end(), extra.begin(), extra.end());
    {
      // What each run was, for the folder a fault keeps.
      std::ofstream runs(dir() / "runs.txt", std::ios::app);
      runs << "kill " << kills_ << ":";
      for (const std::string& a : args) runs << ' ' << a;
      runs << '\n';
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Spawned rather than forked: a fork copies this whole (sanitised)
    // process, and the lanes start games side by side. The game's own output
    // is not the harness's: each run's goes to out.txt in the folder.
    const std::string out = (dir() / "out.txt").string();
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&quiet, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
  }

  std::string slots_;
  int lane_;
  std::mt19937_64 rng_;
  testing_support::TempDir dir_{"dravolk-kill"};
  fs::path kept_;
  std::map<int64_t, bool> pending_;  // play id -> pays line wins
  std::map<int64_t, slots::TripRecord> seen_;  // trips seen open, as last seen
  std::set<int64_t> closedChecked_;           // trips whose closed record was checked
};

TEST(KillHarness, KillsAtRandomInstantsLoseNoCoinAndPayNoSpinTwice) {
  const char* game = std::getenv("SLOTS_GAME");  // another build's game
  const std::string slots = game && *game ? std::string(game) : std::string(SLOTS_BINARY_DIR) + "/slots";
  ASSERT_TRUE(fs::exists(slots)) << slots;
  const int kills = EnvInt("SLOTS_KILLS", 200);
  const int lanes = std::min(kills, EnvInt("SLOTS_KILL_LANES", 6));
  const auto started = std::chrono::steady_clock::now();

  std::vector<std::unique_ptr<Lane>> all;
  std::vector<std::vector<std::string>> faults(static_cast<size_t>(lanes));
  for (int i = 0; i < lanes; ++i) all.push_back(std::make_unique<Lane>(slots, i, 1000 + static_cast<uint64_t>(i)));
  std::vector<std::thread> threads;
  for (int i = 0; i < lanes; ++i) {
    threads.emplace_back([&, i] {
      Lane& lane = *all[static_cast<size_t>(i)];
      auto& f = faults[static_cast<size_t>(i)];
      const int mine = kills / lanes + (i < kills % lanes ? 1 : 0);
      for (int k = 0; k < mine && f.size() < 20; ++k) {
        lane.kills_ = k + 1;
        if (!lane.RunAndKill(lane.KillDelayMs(), &f)) break;
        lane.Check(&f);
        if (k % 100 == 99) std::cerr << "kill harness: lane " << i << ", " << k + 1 << " of " << mine << " kills\n";
      }
      if (!lane.RunToEnd(5)) f.push_back("lane " + std::to_string(i) + ": the closing run failed");
      lane.Check(&f, true);
    });
  }
  for (auto& t : threads) t.join();

  int pending = 0, settled = 0, tripsOpen = 0, results = 0, stakes = 0, tripsDone = 0, lost = 0, twice = 0;
  int aimed[4] = {}, hits[4] = {};
  int64_t plays = 0;
  for (const auto& lane : all) {
    pending += lane->pendingFound_;
    settled += lane->settledAfterRestart_;
    plays += lane->maxPlay_;
    tripsOpen += lane->tripsSeenOpen_;
    results += lane->resultsSeenUncredited_;
    stakes += lane->stakesSeenOut_;
    tripsDone += lane->tripsSettled_;
    lost += lane->coinsLost_;
    twice += lane->paidTwice_;
    for (int a = 0; a < 4; ++a) {
      aimed[a] += lane->aimed_[a];
      hits[a] += lane->aimedHits_[a];
    }
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "kill harness: " << kills << " kills over " << lanes << " data folders in " << secs << " s; "
            << plays << " spins and trips played; " << pending << " kills left a spin pending, " << settled
            << " of them settled by a later start\n"
            << "kill harness: aimed kills: " << aimed[1] << " in a bonus scene, " << aimed[2] << " at a stored result ("
            << hits[2] << " reached it), " << aimed[3] << " in the gamble with its stake out\n"
            << "kill harness: " << tripsOpen << " kills left a trip open (" << results << " with its result stored, "
            << stakes << " the gamble with its stake out), " << tripsDone << " of them done by a later start; coins lost "
            << lost << ", trips paid twice " << twice << "\n";
  for (const auto& f : faults)
    for (const std::string& line : f) ADD_FAILURE() << line;
  EXPECT_GT(plays, kills / 8) << "the kills came too early for spins to run";
  EXPECT_GT(pending, 0) << "no kill landed inside a spin";
  EXPECT_EQ(pending, settled);
  EXPECT_GT(tripsOpen, 0) << "no kill landed inside a trip";
}

}  // namespace
