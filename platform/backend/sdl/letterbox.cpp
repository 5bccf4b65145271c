/*
 * Fits the logical screen into the window at one scale for both axes and centres it, counting
 * sizes below 1 as 1 so that no division is by zero.
 */
#include "platform/backend/sdl/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace eng::sdl {

Letterbox ComputeLetterbox(int ww, int wh, int lw, int lh) {
  Letterbox b;
  b.windowWidth = std::max(ww, 1);
  b.windowHeight = std::max(wh, 1);
  b.logicalWidth = std::max(lw, 1);
  b.logicalHeight = std::max(lh, 1);
  // A 1080x1920 screen in a 1920x1080 window takes min(1.78, 0.5625).
  b.scale = std::min(static_cast<float>(b.windowWidth) / static_cast<float>(b.logicalWidth),
                     static_cast<float>(b.windowHeight) / static_cast<float>(b.logicalHeight));
  // Whole-pixel offsets keep the bars' edges sharp.
  b.offsetX = std::floor((static_cast<float>(b.windowWidth) - b.logicalWidth * b.scale) * 0.5f);
  b.offsetY = std::floor((static_cast<float>(b.windowHeight) - b.logicalHeight * b.scale) * 0.5f);
  return b;
}

}  // namespace eng::sdl
