#include "app/commands.hpp"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "app/game_session.hpp"
#include "app/play.hpp"
#include "app/simulate_game.hpp"
#include "app/simulate_math.hpp"
#include "platform/engine/clock.hpp"
#include "platform/store/sqlite_settings.hpp"
#include "platform/notifications/notifications.hpp"

namespace slots {
namespace {

PlayOptions play;
SimOptions sim;
std::string simMode = "game";
std::string simDataDir;
std::string notifyDataDir;
uint64_t playSeed = 0;
uint64_t simSeed = 1;

// Validators with messages a player can read ("--spins wants a whole number of at least 1, got abc").
CLI::Validator WholeNumberAtLeast(long long least) {
  return CLI::Validator(
      [least](std::string& text) -> std::string {
        long long v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || v < least)
          return "wants a whole number of at least " + std::to_string(least) + ", got \"" + text + "\"";
        return {};
      },
      "INT>=" + std::to_string(least));
}

CLI::Validator Seconds() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !(v >= 0) || v > 1e9)
          return "wants a number of seconds from 0 to 1e9, got \"" + text + "\"";
        return {};
      },
      "SECONDS");
}

int RunNotifications() {
  std::filesystem::path dir = notifyDataDir.empty() ? eng::DefaultDataDir() : std::filesystem::path(notifyDataDir);
  eng::LocalClock clock;
  eng::Log log;
  log.AddSink(eng::Log::StderrSink());
  eng::DesktopNotifications store(dir, clock, &log);
  auto list = store.List();
  if (list.empty()) {
    std::cout << "no reminder scheduled\n";
    return 0;
  }
  std::cout << eng::FormatNotificationList(list, clock);
  return 0;
}

}  // namespace

void AddCommands(CLI::App& app) {
  CLI::App* p = app.add_subcommand("play", "Play the game (in a window, or --headless)");
  p->add_flag("--headless", play.headless, "Run without a window or drawing");
  p->add_option("--seed", playSeed, "Seed of the random generator (deterministic play)");
  p->add_option("--data-dir", play.dataDir, "Folder of the stored settings (default: $XDG_DATA_HOME/dravolk-slots)");
  p->add_option("--seconds", play.seconds, "Headless: seconds of game time to run, then exit")->check(Seconds());
  p->add_option("--screenshot", play.screenshot, "Render offscreen, save a PNG to FILE and exit");
  p->add_option("--after", play.after, "With --screenshot: seconds of game time before the shot")->check(Seconds());
  p->add_option("--spin-at", play.spinAt, "With --screenshot: press SPIN at this many seconds of game time")
      ->check(Seconds());
  p->add_option("--size", play.size, "Window or screenshot size, WxH (default 600x1024)");
  p->add_option("--scene", play.scene, "Start in this scene instead of the game's start scene");
  p->add_flag("--verbose,-v", play.verbose, "Echo the game's debug log on stderr");
  p->add_flag("--autospin", play.autospin,
              "Headless test switch: press SPIN whenever the buttons are up (takes the out-of-coins gift when short)");
  p->callback([p] {
    if (p->count("--seed")) play.seed = playSeed;
    if (play.autospin && !play.headless) throw CLI::ValidationError("--autospin", "works only with --headless");
  });

  CLI::App* s = app.add_subcommand("simulate", "Play the machine fast and report its numbers");
  s->add_option("--spins", sim.spins, "Paid spins to play")->required()->check(WholeNumberAtLeast(1));
  s->add_option("--seed", simSeed, "Seed of the random generator");
  s->add_option("--threads", sim.threads, "Threads (math mode), 1 to 256")->check(CLI::Range(1, 256));
  s->add_option("--bet", sim.betIndex, "Bet index")->check(WholeNumberAtLeast(0));
  s->add_option("--lines", sim.lines, "Active paylines")->check(WholeNumberAtLeast(1));
  s->add_option("--mode", simMode, "game: the real machine through frames; math: the rules alone")
      ->check(CLI::IsMember({"game", "math"}));
  s->add_option("--content", sim.contentPath, "Machine content file of the scene's schema");
  s->add_option("--log", sim.logPath, "Write every spin as JSON Lines to FILE");
  s->add_flag("--json", sim.json, "Print the report as one JSON object");
  s->callback([] { sim.seed = simSeed; });

  CLI::App* n = app.add_subcommand("notifications", "List the scheduled reminder notifications");
  n->add_option("--data-dir", notifyDataDir, "Folder of the stored settings");
}

int RunSelectedCommand(CLI::App& app) {
  if (app.got_subcommand("play")) return RunPlay(play);
  if (app.got_subcommand("simulate")) {
    if (simMode == "math") return RunMathSimulation(sim);
    return RunGameSimulation(sim);
  }
  if (app.got_subcommand("notifications")) return RunNotifications();
  return 2;
}

}  // namespace slots
