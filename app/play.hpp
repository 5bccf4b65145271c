#pragma once
#include <optional>
#include <cstdint>
#include <string>

namespace slots {

struct PlayOptions {
  bool headless = false;
  std::optional<uint64_t> seed;
  std::string dataDir;
  double seconds = 0;  // headless: 0 runs until the game quits
  std::string screenshot;
  double after = 2.0;
  double spinAt = -1;  // screenshot: press the spin button at this game time (seconds)
  double tapAt = -1;   // screenshot: tap the middle of the screen at this game time (seconds)
  std::string size;
  std::string scene;
  double stake = 0;  // --scene Blackjack: the gamble's stake
  bool verbose = false;
  bool autospin = false;  // headless: press SPIN whenever the buttons are up
  bool bot = false;       // headless: play the whole game at random, checking its rules (app/bot.hpp)
};

// The scene `slots play` opens: --scene when given; the slot itself for the
// switches that drive the slot (--autospin, --spin-at); else the game's start
// scene (consent screen, loading bar, then the slot).
std::string PlayStartScene(const PlayOptions& options);

// `slots play`. Returns the exit code.
int RunPlay(const PlayOptions& options);

}  // namespace slots
