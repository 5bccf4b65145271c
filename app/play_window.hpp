#pragma once
// `slots play` with a window, and `slots play --screenshot FILE`.
#include <string>

#include "app/play.hpp"

namespace slots {

// The game in a window until it is closed. Exit code.
int RunWindowed(const PlayOptions& options);
// Renders offscreen for `after` seconds of game time at a fixed 1/60 s step,
// saves the last frame as a PNG. Exit code.
int RunScreenshot(const PlayOptions& options);
// "WxH" with both sides 1..8192; empty gives the defaults.
bool ParseWindowSize(const std::string& text, int* width, int* height, std::string* error);

}  // namespace slots
