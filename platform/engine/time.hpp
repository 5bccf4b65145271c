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
  double realtimeSinceStartup = 0;
  float maximumDeltaTime = 0.1f;  // longer frames (a stall, a debugger) are clamped
};

}  // namespace eng
