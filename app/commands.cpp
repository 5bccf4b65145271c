/*
 * Turns the command line into filled option structs and starts the chosen command. AddCommands
 * ties the options to the variables below, parsing fills them, and RunSelectedCommand hands them
 * to the function that does the work, so the three must happen in that order. Single values are
 * judged by validators, which return an empty string to accept and a message to refuse. Rules that
 * span several options sit in the subcommands' callbacks, which also turn raw values into their
 * final form; an error thrown there stops the parse before anything runs.
 */
#include "app/commands.hpp"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/game_session.hpp"
#include "app/history.hpp"
#include "app/play.hpp"
#include "app/scene_tool.hpp"
#include "app/play_window.hpp"
#include "app/rtp.hpp"
#include "app/simulate_game.hpp"
#include "app/simulate_math.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/store/sqlite_settings.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "platform/notifications/notifications.hpp"

namespace slots {
namespace {

// CLI11 keeps references to these variables from AddCommands until the parse, and
// RunSelectedCommand reads them after that, so they have to outlive both calls.
PlayOptions play;
SimOptions sim;
std::string simMode = "game";
std::string simBoost = "none";
std::string simDataDir;
std::string notifyDataDir;
HistoryOptions history;
// Held apart from play.seed so that the callback can tell a seed of 0 from no seed at all; rtpBet,
// rtpLines and sceneFrames below work the same way.
uint64_t playSeed = 0;
// Copied into sim.seed whether or not --seed was given, so a simulation without it runs with seed
// 1 and can be repeated.
uint64_t simSeed = 1;
SceneToolOptions sceneTool;
int sceneFrames = 0;
bool simForce = false;
std::string simProgress = "auto";
RtpOptions rtp;
int rtpBet = 0;
int rtpLines = 0;
std::vector<std::string> rtpBoosts;

// Validators with messages a player can read ("--spins wants a whole number of at least 1, got abc").
CLI::Validator WholeNumberAtLeast(long long least) {
  return CLI::Validator(
      [least](std::string& text) -> std::string {
        long long v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // from_chars stops at the first character it cannot use, so the end has to be tested too:
        // "12x" reads as 12 but leaves the x and is refused. Empty text and numbers too large for
        // the type come back as an error code.
        if (ec != std::errc() || end != text.data() + text.size() || v < least)
          return "wants a whole number of at least " + std::to_string(least) + ", got \"" + text + "\"";
        return {};
      },
      "INT>=" + std::to_string(least));
}

// A 64-bit seed: digits only, 0 to 2^64 - 1 (no sign, no wrap-around).
CLI::Validator Seed() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        uint64_t v = 0;
        // from_chars takes no minus sign for an unsigned type, while strtoull would turn "-1" into
        // the largest value without complaint.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
          return "wants a whole number from 0 to 18446744073709551615, got \"" + text + "\"";
        return {};
      },
      "0..2^64-1");
}

// A folder option: an empty value would silently mean the default folder.
CLI::Validator FolderName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "wants a folder, got an empty value (leave the option out for the default)";
        if (text[0] == '-') return "wants a folder, got \"" + text + "\" (write ./" + text + " for a folder of that name)";
        std::error_code ec;
        // A folder that does not exist yet passes; only an existing path of another kind is
        // refused. Commands that need the folder to be there test that themselves, as
        // RunNotifications does.
        if (std::filesystem::exists(text, ec) && !std::filesystem::is_directory(text, ec))
          return "\"" + text + "\" is not a folder";
        return {};
      },
      "DIR");
}

// A file option: an empty value or one that reads like an option (the next
// word taken because the value was left out) is no file name.
CLI::Validator FileName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "wants a file name, got an empty value";
        if (text[0] == '-') return "wants a file name, got \"" + text + "\" (write ./" + text + " for a file of that name)";
        return {};
      },
      "FILE");
}

CLI::Validator WindowSize() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        int w = 0, h = 0;
        std::string error;
        // Empty text is refused here whatever ParseWindowSize makes of it. The width and height
        // are dropped, since only the verdict is wanted at this point.
        if (!ParseWindowSize(text, &w, &h, &error) || text.empty())
          return "wants WIDTHxHEIGHT in pixels, each 1 to 8192, e.g. 600x1024; got \"" + text + "\"";
        return {};
      },
      "WxH");
}

// Checks that need several options together; a CLI::ValidationError reaches
// the one-line error of main like any other bad argument.
void CheckPlay(const CLI::App& p) {
  // Tested only when the option was given, so its default cannot raise the error. Equal times
  // pass: --spin-at 3 with --after 3 is accepted, --spin-at 5 with --after 3 is not.
  if (p.count("--spin-at") && play.spinAt > play.after)
    throw CLI::ValidationError(
        "--spin-at", fmt::format("{} s is later than --after {} s: the shot would be taken before the spin",
                                 eng::FormatNumber(play.spinAt), eng::FormatNumber(play.after)));
  if (p.count("--tap-at") && play.tapAt > play.after)
    throw CLI::ValidationError(
        "--tap-at", fmt::format("{} s is later than --after {} s: the shot would be taken before the tap",
                                eng::FormatNumber(play.tapAt), eng::FormatNumber(play.after)));
  // With --screenshot the size still matters in a headless run, because a picture is drawn, so
  // that pair is let through.
  if (p.count("--size") && play.headless && play.screenshot.empty())
    throw CLI::ValidationError("--size", "has no effect with --headless (nothing is drawn)");
}

// Guards existing files against the spin log. The order of the tests counts: the content file is
// refused before simForce is looked at, so --force cannot overwrite the machine being played.
void CheckSimulate() {
  namespace fs = std::filesystem;
  if (sim.logPath.empty()) return;
  std::error_code ec;
  if (!fs::exists(sim.logPath, ec)) return;
  const std::string content = sim.contentPath.empty() ? DefaultSceneContentPath() : sim.contentPath;
  // equivalent compares the files themselves and not their names, so a relative path or a link to
  // the content file is recognised as well.
  if (fs::equivalent(sim.logPath, content, ec))
    throw CLI::ValidationError("--log", "\"" + sim.logPath + "\" is the content file; the spin log would overwrite it");
  if (!simForce)
    throw CLI::ValidationError("--log", "\"" + sim.logPath + "\" already exists; add --force to replace it");
  // Reached only with --force, which may replace a file but not a folder.
  if (fs::is_directory(sim.logPath, ec))
    throw CLI::ValidationError("--log", "\"" + sim.logPath + "\" is a folder");
}

CLI::Validator Seconds() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        // strtod also reads "nan" and "inf". Writing the test as !(v >= 0) refuses NaN, for which
        // every comparison is false, and the upper limit refuses infinity.
        if (text.empty() || *end != '\0' || !(v >= 0) || v > 1e9)
          return "wants a number of seconds from 0 to 1e9, got \"" + text + "\"";
        return {};
      },
      "SECONDS");
}

int RunNotifications() {
  std::filesystem::path dir = notifyDataDir.empty() ? eng::DefaultDataDir() : std::filesystem::path(notifyDataDir);
  std::error_code ec;
  // Only a folder named by the user has to exist; a missing default folder goes on to the listing.
  if (!notifyDataDir.empty() && !std::filesystem::is_directory(dir, ec)) {
    // Listing a folder that is not there would say "no reminder scheduled" about nothing.
    std::cerr << "slots notifications: --data-dir \"" << notifyDataDir << "\": no such folder\n";
    return 2;
  }
  eng::LocalClock clock;
  eng::Log log;
  log.AddSink(eng::Log::StderrSink());
  // The store is given the log's address, so the log is declared first and is destroyed after it.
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
  p->add_option("--seed", playSeed, "Seed of the random generator (deterministic play)")->check(Seed());
  p->add_option("--data-dir", play.dataDir, "Folder of the stored settings (default: $XDG_DATA_HOME/dravolk-slots)")
      ->check(FolderName());
  p->add_option("--seconds", play.seconds, "Headless: seconds of game time to run, then exit")->check(Seconds());
  CLI::Option* shot = p->add_option("--screenshot", play.screenshot, "Render offscreen, save a PNG to FILE and exit")
                         ->check(FileName());
  // needs(shot) makes the parser refuse this option without --screenshot; the two timing options
  // below are bound in the same way.
  p->add_option("--after", play.after, "With --screenshot: seconds of game time before the shot")
      ->check(Seconds())
      ->needs(shot);
  p->add_option("--spin-at", play.spinAt, "With --screenshot: press SPIN at this many seconds of game time")
      ->check(Seconds())
      ->needs(shot);
  p->add_option("--tap-at", play.tapAt,
                "With --screenshot: tap the middle of the screen at this many seconds of game time "
                "(scenes that start with a tap, such as the dice)")
      ->check(Seconds())
      ->needs(shot);
  p->add_option("--size", play.size, "Window or screenshot size, WxH (default 600x1024)")->check(WindowSize());
  p->add_option("--scene", play.scene,
                 "Start in this scene instead of the game's start scene (--autospin and --spin-at start in Plomvale)");
  // needs only asks for some --scene; that it is Blackjack is tested in the callback, where the
  // scene's value is known.
  auto* stake = p->add_option("--stake", play.stake,
                              "With --scene Blackjack: the gamble's stake, taken from the balance as the double-up takes it")
                    ->check(CLI::NonNegativeNumber)
                    ->needs("--scene");
  p->add_flag("--verbose,-v", play.verbose, "Echo the game's debug log on stderr");
  p->add_flag("--autospin", play.autospin,
              "Headless test switch: press SPIN whenever the buttons are up (takes the out-of-coins gift when short)");
  p->add_flag("--bot", play.bot,
              "Headless: play every scene at random through the pointer, checking the game's rules each frame "
              "(--seconds of game time, default 600; --seed replays a run; a fresh data folder unless --data-dir)");
  // Runs during the parse once the options are filled in. The captured pointers belong to the app,
  // so they are still valid then, while a reference to a local of AddCommands would not be.
  p->callback([p, stake] {
    CheckPlay(*p);
    if (p->count("--seed")) play.seed = playSeed;
    if (play.autospin && !play.headless) throw CLI::ValidationError("--autospin", "works only with --headless");
    if (play.bot && !play.headless) throw CLI::ValidationError("--bot", "works only with --headless");
    if (play.bot && play.autospin) throw CLI::ValidationError("--bot", "and --autospin both drive the game: choose one");
    if (stake->count() && play.scene != "Blackjack") throw CLI::ValidationError("--stake", "works only with --scene Blackjack");
  });

  CLI::App* s = app.add_subcommand("simulate", "Play the machine fast and report its numbers");
  s->add_option("--spins", sim.spins, "Paid spins to play")->required()->check(WholeNumberAtLeast(1));
  s->add_option("--seed", simSeed, "Seed of the random generator")->check(Seed());
  s->add_option("--threads", sim.threads, "Threads (math mode), 1 to 256")->check(CLI::Range(1, 256));
  s->add_option("--bet", sim.betIndex, "Bet index")->check(WholeNumberAtLeast(0));
  s->add_option("--lines", sim.lines, "Active paylines")->check(WholeNumberAtLeast(1));
  s->add_option("--mode", simMode, "game: the real machine through frames; math: the rules alone")
      ->check(CLI::IsMember({"game", "math"}));
  s->add_option("--boost", simBoost, "Hold a boost on for the whole run: none, double, triple, more-bonus, more-scatter")
      ->check(CLI::IsMember({"none", "double", "triple", "more-bonus", "more-scatter"}));
  s->add_option("--content", sim.contentPath, "Machine file ({\"machine\": the machine's fields}) to play instead")
      ->check(FileName());
  s->add_option("--log", sim.logPath, "Write every spin as JSON Lines to FILE")->check(FileName());
  s->add_flag("--force", simForce, "Replace an existing --log file");
  s->add_flag("--json", sim.json, "Print the report as one JSON object");
  s->add_option("--report", sim.reportPath,
                "Math mode: draw the run (running return against the exact one, win sizes) to FILE.svg or FILE.png")
      ->check(FileName());
  s->add_flag("--mpi", sim.mpi, "Math mode under mpirun: share the paid spins out over the job's processes");
  s->add_option("--progress", simProgress, "auto (a live bar on a terminal, else lines), bar, lines or none")
      ->check(CLI::IsMember({"auto", "bar", "lines", "none"}));
  s->callback([] {
    CheckSimulate();
    if (simMode != "math" && sim.mpi) throw CLI::ValidationError("--mpi", "works with --mode math only");
    if (simMode != "math" && !sim.reportPath.empty())
      throw CLI::ValidationError("--report", "works with --mode math only");
    if (!sim.reportPath.empty()) {
      const std::string& r = sim.reportPath;
      // Compares the end of the name without regard to case, so "run.PNG" passes. Only the user's
      // text is lowered, so the ending passed in must be in lower case.
      auto ends = [&](const char* e) {
        const std::string end = e;
        if (r.size() < end.size()) return false;
        for (size_t i = 0; i < end.size(); ++i)
          if (std::tolower(static_cast<unsigned char>(r[r.size() - end.size() + i])) != end[i]) return false;
        return true;
      };
      if (!ends(".svg") && !ends(".png"))
        throw CLI::ValidationError("--report", "\"" + r + "\" is no picture file: write FILE.svg or FILE.png");
    }
    // "auto" matches none of these branches and leaves both progress fields as SimOptions set
    // them.
    if (simProgress == "none") sim.progress = false;
    else if (simProgress == "bar") sim.liveProgress = true;
    else if (simProgress == "lines") sim.liveProgress = false;
    sim.seed = simSeed;
    // IsMember has already limited the names, so None is only a fallback for a name that the list
    // allows but SimBoostFromName does not know.
    sim.boost = SimBoostFromName(simBoost).value_or(SimBoost::None);
  });

  CLI::App* rt = app.add_subcommand("rtp", "Work out the machine's return exactly, per feature and bet level");
  rt->add_option("--content", rtp.contentPath, "Machine file ({\"machine\": the machine's fields}) instead of the scene's")
      ->check(FileName());
  rt->add_option("--bet", rtpBet, "Bet index of the one-bet figures (every level's return is listed anyway)")
      ->check(WholeNumberAtLeast(0));
  rt->add_option("--lines", rtpLines,
                 "Active paylines (hit frequency and round bands are worked out while the lines' joint law stays "
                 "within its state limit: up to 4 of the shipped lines)")
      ->check(WholeNumberAtLeast(1));
  rt->add_option("--boost", rtpBoosts,
                 "Boost held on: none, double, triple, more-bonus, more-scatter, or all (repeatable)")
      ->check(CLI::IsMember({"none", "double", "triple", "more-bonus", "more-scatter", "all"}));
  rt->add_flag("--json", rtp.json, "Print the figures as one JSON object");
  rt->callback([rt] {
    if (rt->count("--bet")) rtp.betIndex = rtpBet;
    if (rt->count("--lines")) rtp.lines = rtpLines;
    if (!rtpBoosts.empty()) {
      // The first --boost replaces the default list instead of adding to it.
      rtp.boosts.clear();
      for (const std::string& b : rtpBoosts) {
        // "all" throws away what was collected and ends the loop, so "double, all, triple" gives
        // the five boosts once each. Without it, boosts keep the order typed and a repeated one
        // stays twice.
        if (b == "all") {
          rtp.boosts = {SimBoost::None, SimBoost::Double, SimBoost::Triple, SimBoost::MoreBonus, SimBoost::MoreScatter};
          break;
        }
        rtp.boosts.push_back(SimBoostFromName(b).value_or(SimBoost::None));
      }
    }
  });

  CLI::App* n = app.add_subcommand("notifications", "List the scheduled reminder notifications");
  n->add_option("--data-dir", notifyDataDir, "Folder of the stored settings")->check(FolderName());

  CLI::App* h = app.add_subcommand("history", "Show the last plays kept in the store (reads only)");
  h->add_option("--data-dir", history.dataDir, "Folder of the stored settings")->check(FolderName());
  h->add_flag("--json", history.json, "Print them as one JSON array");

  CLI::App* sc = app.add_subcommand("scene", "Check a scene file, or write a scene's tree in the scene format");
  // Exactly one of check and dump must be given, which lets RunSelectedCommand treat anything but
  // check as dump.
  sc->require_subcommand(1);
  CLI::App* check = sc->add_subcommand("check", "Check a scene or template file without running it");
  check->add_option("FILE", sceneTool.file, "The scene file (or template file) to check")->required();
  CLI::App* dump = sc->add_subcommand("dump", "Write a scene's objects, components and fields as a scene file");
  dump->add_option("NAME", sceneTool.scene, "The scene's name, e.g. Plomvale")->required();
  dump->add_option("--frames", sceneFrames, "Run the scene this many frames first (headless) and write all it holds then")
      ->check(WholeNumberAtLeast(0));
  dump->add_option("--seed", sceneTool.seed, "Seed of the random generator, with --frames");
  dump->add_option("--out", sceneTool.out, "Write to FILE instead of the standard output");
  dump->callback([dump] {
    // Set only when the option was typed, so --frames 0 stays different from leaving it out.
    if (dump->count("--frames")) sceneTool.frames = sceneFrames;
  });
}

// Call after a successful parse. The result is the process's exit code, taken from the command
// that ran, or 2 when no subcommand was chosen.
int RunSelectedCommand(CLI::App& app) {
  if (app.got_subcommand("play")) return RunPlay(play);
  if (app.got_subcommand("simulate")) {
    // Both modes get the same options; the callback has already refused --mpi and --report outside
    // math mode.
    if (simMode == "math") return RunMathSimulation(sim);
    return RunGameSimulation(sim);
  }
  if (app.got_subcommand("rtp")) return RunRtp(rtp);
  if (app.got_subcommand("notifications")) return RunNotifications();
  if (CLI::App* sc = app.get_subcommand("scene"); sc->parsed()) {
    if (sc->got_subcommand("check")) return RunSceneCheck(sceneTool);
    return RunSceneDump(sceneTool);
  }
  if (app.got_subcommand("history")) return RunHistory(history);
  return 2;
}

}  // namespace slots
