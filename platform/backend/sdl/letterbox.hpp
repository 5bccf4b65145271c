#pragma once
// Fits the game's portrait logical screen into a window of any size: one
// uniform scale, centred, black bars on the sides that are left over.
// Logical screen points use the engine's convention (origin bottom-left,
// y up); window pixels have their origin top-left, y down.
#include "platform/engine/math.hpp"

namespace eng::sdl {

struct Letterbox {
  int windowWidth = 600, windowHeight = 1024;
  int logicalWidth = 600, logicalHeight = 1024;
  float scale = 1;
  float offsetX = 0, offsetY = 0;  // top-left of the content, window pixels

  // The content area in window pixels (top-left origin).
  Rect content() const { return {offsetX, offsetY, logicalWidth * scale, logicalHeight * scale}; }
  // Engine screen point (bottom-left origin) to window pixels.
  Vec2 ScreenToWindow(Vec2 p) const {
    return {offsetX + p.x * scale, offsetY + (static_cast<float>(logicalHeight) - p.y) * scale};
  }
  // GUI point (top-left origin, logical pixels) to window pixels.
  Vec2 GuiToWindow(Vec2 p) const { return {offsetX + p.x * scale, offsetY + p.y * scale}; }
  Rect GuiToWindow(Rect r) const {
    Vec2 o = GuiToWindow(Vec2{r.x, r.y});
    return {o.x, o.y, r.width * scale, r.height * scale};
  }
  // Window pixels to an engine screen point; points on the bars land outside
  // 0..logical size, as a pointer off the game's screen should.
  Vec2 WindowToScreen(Vec2 w) const {
    float s = scale > 0 ? scale : 1;
    return {(w.x - offsetX) / s, static_cast<float>(logicalHeight) - (w.y - offsetY) / s};
  }
};

Letterbox ComputeLetterbox(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight);

}  // namespace eng::sdl
