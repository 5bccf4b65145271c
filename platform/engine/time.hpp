#pragma once
#include <cstdint>

namespace eng {

// Frame time. `time` is game time in seconds at the start of this frame;
// `deltaTime` the length of this frame. Held in double so hours of play do
// not lose precision.
struct Time {
  double time = 0;
  float deltaTime = 0;
  uint64_t frameCount = 0;
  double realtimeSinceStartup = 0;  // wall-clock seconds since the engine was made
  float maximumDeltaTime = 0.1f;  // longer frames (a stall, a debugger) are clamped
};

// Whether game time `now` has reached the moment `at`. Game time is a sum of
// float frame steps, each rounded by up to one part in 2^24 (1/50 s rounds
// down, so fifty of them fall just short of a second); the margin of one part
// in 10^7 of the moment absorbs that at every step size, and stays below a
// 60 Hz frame for the first days of game time.
inline bool TimeReached(double now, double at) {
  const double scale = at > 1.0 ? at : (at < -1.0 ? -at : 1.0);
  return now >= at - 1e-7 * scale;
}

}  // namespace eng
