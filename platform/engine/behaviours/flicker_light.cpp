#include "platform/engine/behaviours/flicker_light.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"

namespace eng {

Light* FlickerLight::target() const { return light ? light.get() : gameObject().GetComponent<Light>(); }

void FlickerLight::Update() {
  Light* l = target();
  if (!l || !(period > 0) || !std::isfinite(period)) {
    if (!warned_)
      log().Warning("FlickerLight on '" + gameObject().name + "' has " +
                    (l ? "a period that is not a finite number above 0" : "no light to switch"));
    warned_ = true;
    return;
  }
  if (!anchored_) {
    anchored_ = true;
    startOn_ = l->enabled;
    startTime_ = time().time;
  }
  // Whole periods passed since the start. Game time is a sum of rounded
  // frame steps, so a switch due exactly on a frame may be computed a hair
  // short of it; the same margin as TimeReached keeps it on that frame.
  const double elapsed = time().time - startTime_;
  const double turns = std::floor((elapsed + 1e-7 * std::max(1.0, elapsed)) / static_cast<double>(period));
  const bool odd = std::fmod(turns, 2.0) != 0.0;
  l->enabled = odd ? !startOn_ : startOn_;
}

void FlickerLight::OnDisable() {
  if (!anchored_) return;
  anchored_ = false;
  if (Light* l = target()) l->enabled = startOn_;
}

}  // namespace eng
