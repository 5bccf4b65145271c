#pragma once
// Destroys its object once its particle effects have played and ended: every
// ParticleSystem on the object (and, with includeChildren, on its shown
// children) has stopped and its last particle has died. An effect that has not played yet
// (one waiting to be fired) keeps the object; a looping one never ends.
//
// It checks in the component phase, after the effects advance, so the object
// goes at the end of the frame its last particle dies in (when the effects
// were added before this behaviour; otherwise the frame after).
#include "platform/engine/behaviour.hpp"

namespace eng {

class DestroyWhenParticlesEnd final : public Behaviour {
 public:
  bool includeChildren = true;

  DestroyWhenParticlesEnd() { SetTicking(true); }

 protected:
  void Tick(float dt) override;

 private:
  bool seenAlive_ = false;
  bool warned_ = false;
};

}  // namespace eng
