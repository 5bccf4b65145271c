#pragma once
// What the last rendered frame drew, for tests and benchmarks: the frame's own
// counts plus what only the rasteriser knows.
#include "platform/engine/render_frame.hpp"

namespace eng::sdl {

struct RenderStats : FrameCounts {
  int geometryCalls = 0;  // calls into the renderer, to see batching work
};

}  // namespace eng::sdl
