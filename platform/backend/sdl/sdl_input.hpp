#pragma once
// SDL events to the engine's input queue: mouse → pointer, fingers →
// touches with phases, Escape / the Android back key → Key::Escape, Space →
// a tap on the spin button, typed text → text events.
#include <cstdint>
#include <map>

#include "platform/backend/sdl/letterbox.hpp"
#include "platform/engine/engine.hpp"

union SDL_Event;

namespace eng::sdl {

class SdlInput {
 public:
  // Window points → output pixels (differs on high-density displays).
  void SetPointScale(float sx, float sy) {
    pointScaleX_ = sx;
    pointScaleY_ = sy;
  }
  // Call once per frame before the events of that frame.
  void BeginFrame() { pressedThisFrame_ = false; }
  // True when the event was input (and has been queued).
  bool Handle(const SDL_Event& e, Engine& engine, const Letterbox& box);

 private:
  int FingerId(int64_t sdlFinger, bool allocate);
  float pointScaleX_ = 1, pointScaleY_ = 1;
  bool pressedThisFrame_ = false;
  std::map<int64_t, int> fingers_;
};

}  // namespace eng::sdl
