/*
 * Remembers what was playing on the last tick and hides the object when that has since come to its
 * end.
 */
#include "platform/engine/behaviours/hide_on_animation_end.hpp"

#include "platform/engine/animation.hpp"
#include "platform/engine/engine.hpp"

namespace eng {

void HideOnAnimationEnd::Tick(float) {
  if (!isActiveAndEnabled()) return;
  GameObject& go = gameObject();
  bool ended = false;
  if (Animation* a = go.GetComponent<Animation>()) {
    if (a->isPlaying()) {
      watching_ = a->playingClip();
      const AnimationClip* c = a->GetClip(watching_);
      length_ = c ? c->length : 0;
    } else if (!watching_.empty()) {
      // A clip that ran out leaves its time at its length; Stop() leaves it short.
      ended = a->time() >= length_ - 1e-6f && (clip.empty() || clip == watching_);
      // Forgotten at once, so one ending is judged on one tick only.
      watching_.clear();
    }
  } else if (Animator* m = go.GetComponent<Animator>()) {
    if (m->isPlaying()) {
      watching_ = m->currentState();
    } else if (!watching_.empty()) {
      ended = clip.empty() || clip == watching_;
      watching_.clear();
    }
  }
  if (ended) go.SetActive(false);
}

}  // namespace eng
