#pragma once
// The window's fit of the logical screen is the engine's viewport; the SDL
// backend keeps its own name for it.
#include "platform/engine/render_frame.hpp"

namespace eng::sdl {

using Letterbox = eng::Viewport;

inline Letterbox ComputeLetterbox(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight) {
  return ComputeViewport(windowWidth, windowHeight, logicalWidth, logicalHeight);
}

}  // namespace eng::sdl
