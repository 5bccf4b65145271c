#pragma once
// Switches a light on and off on a fixed period: the light turns over every
// `period` seconds of game time, counted from the first frame the behaviour
// runs, so the beat never drifts with the frame rate. Disabled, it puts the
// light back the way it found it.
#include "platform/engine/behaviour.hpp"
#include "platform/engine/render_components.hpp"

namespace eng {

class FlickerLight final : public Behaviour {
 public:
  Ref<Light> light;     // empty: the Light on this object
  float period = 0.1f;  // seconds between switches; a finite number above 0

  void Update() override;
  void OnDisable() override;

  // The light this behaviour switches (null when there is none).
  Light* target() const;

 private:
  bool anchored_ = false;
  bool startOn_ = true;
  double startTime_ = 0;
  bool warned_ = false;
};

}  // namespace eng
