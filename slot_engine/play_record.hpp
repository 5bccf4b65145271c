#pragma once
// One spin as the store keeps it: written when the spin fixes its result,
// written again when it settles; the last ones are the game's recall.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace slots {

struct SpinRecord {
  struct Line {
    int line = 0;              // payline index
    double win = 0;
    std::vector<int> rows;     // rows of the paying run, in counted order
  };
  std::vector<int> face;       // reel-major, numOfSlots cells per reel
  int rowsPerReel = 0;
  std::vector<Line> lines;     // the paying lines
  double stake = 0;            // 0 for a free spin
  double win = 0;              // the spin's line wins
  double balance = 0;          // after the stake, then (settled) after the win
  bool freeSpin = false;
  int freeSpinsWon = 0;
  int lineCount = 0;
  double lineBet = 0;
  std::string time;            // UTC, when the spin started
};

std::string EncodeSpinRecord(const SpinRecord& r);
// Nothing when the text is not a spin record of ours.
std::optional<SpinRecord> DecodeSpinRecord(const std::string& text);

}  // namespace slots
