#pragma once
// Hides its object when the animation on it comes to its end: a clip of the
// Animation component that ran out (named `clip`, or any clip when empty),
// or the Animator's state that finished. A clip stopped part-way by the game
// or replaced by another does not count; looping and clamp-forever clips
// never end. Shown again and played again, it hides again at the next end.
//
// It checks in the component phase, after the animation advances, so the
// end pose is never drawn beyond the frame it is reached in when the
// animation was added before this behaviour (otherwise it is, for one frame).
#include <string>

#include "platform/engine/behaviour.hpp"

namespace eng {

class HideOnAnimationEnd final : public Behaviour {
 public:
  std::string clip;  // empty: any clip

  HideOnAnimationEnd() { SetTicking(true); }

  void OnDisable() override { watching_.clear(); }

 protected:
  void Tick(float) override;

 private:
  std::string watching_;  // the clip (or state) seen playing last frame
  float length_ = 0;      // its length, for telling an end from a stop
};

}  // namespace eng
