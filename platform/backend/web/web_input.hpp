#pragma once
// The page's events to the engine's input queue, as the desktop backend does
// it: the mouse → pointer; fingers → touches with phases (began, moved,
// ended; a touch the browser takes over ends where it was); Escape, the
// browser's and a phone's back button → Key::Escape; Space → a tap on the
// spin button; typed characters → text events.
#include "platform/engine/engine.hpp"
#include "platform/engine/render_frame.hpp"

namespace eng::web {

class WebInput {
 public:
  // Takes every event the page queued since the last frame.
  void Poll(Engine& engine, const Viewport& viewport);
  // Events taken so far (for the page's own checks).
  uint64_t events() const { return events_; }

 private:
  uint64_t events_ = 0;
};

}  // namespace eng::web
