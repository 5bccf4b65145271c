/*
 * Decides how the game is run: as a screenshot, in a window, by the bot, or headless with or
 * without automatic spins. The headless run opens its own session and steps the engine through a
 * HeadlessRunner; the other modes are handed their options and return their own exit code.
 */
#include "app/play.hpp"

#include <cstdio>
#include <iostream>

#include "app/autospin.hpp"
#include "app/bot.hpp"
#include "app/game_session.hpp"
#include "app/play_window.hpp"
#include "platform/backend/headless/headless_runner.hpp"

namespace slots {

std::string PlayStartScene(const PlayOptions& o) {
  if (!o.scene.empty()) return o.scene;
  // Zero is a valid spin time; the default of -1 means no spin was asked for.
  if (o.autospin || o.spinAt >= 0) return "Plomvale";
  return StartSceneName();
}

int RunPlay(const PlayOptions& o) {
  if (!o.screenshot.empty()) return RunScreenshot(o);
  if (!o.headless) return RunWindowed(o);
  if (o.bot) return RunBot(o.dataDir, o.seed.value_or(1), o.seconds > 0 ? o.seconds : 600, o.scene, o.verbose, o.stake);
  SessionOptions so;
  so.seed = o.seed;
  so.dataDir = o.dataDir;
  so.logToStderr = o.verbose;
  so.startScene = PlayStartScene(o);
  so.gambleStake = o.stake;
  so.advertising = true;
  std::string error;
  auto session = OpenSession(so, &error);
  if (!session) {
    std::cerr << "slots: " << error << "\n";
    return 1;
  }
  eng::Engine& e = *session->engine;
  eng::HeadlessRunner runner(e);
  if (o.autospin) {
    const double end = e.time().time + o.seconds;
    // The end is counted from the engine's time after loading; zero seconds leaves only a quit
    // request to stop the loop.
    while (!e.application().quitRequested() && (o.seconds <= 0 || e.time().time < end)) {
      AutospinStep(e);
      runner.RunFrames(1);
    }
  } else if (o.seconds > 0) {
    runner.RunSeconds(o.seconds);
  } else {
    while (!e.application().quitRequested()) runner.RunFrames(600);
  }
  e.SendApplicationQuit();
  return 0;
}

}  // namespace slots
