/*
 * Subscribes to the Button's click, plays the chosen audio source on each one, and takes the
 * listener off again on destruction.
 */
#include "platform/engine/behaviours/click_sound.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/ui_components.hpp"

namespace eng {

void ClickSound::Hook() {
  // Awake and Start both call this; without the guard the button would get two listeners and each
  // click would play twice.
  if (button_) return;
  Button* b = gameObject().GetComponent<Button>();
  if (!b) return;
  button_ = b;
  // A handle, not `this`: the button may outlive this behaviour.
  Ref<ClickSound> self(this);
  listener_ = b->onClick.AddListener([self] {
    if (ClickSound* s = self.get()) s->Play();
  });
}

void ClickSound::Play() {
  if (!isActiveAndEnabled()) return;
  AudioSource* s = source ? source.get() : gameObject().GetComponent<AudioSource>();
  if (!s) {
    log().Warning("ClickSound on '" + gameObject().name + "' has no audio source to play");
    return;
  }
  ++clicks_;
  if (clip.valid())
    s->PlayOneShot(clip);
  else
    s->Play();
}

void ClickSound::OnDestroy() {
  if (Button* b = button_.get()) b->onClick.RemoveListener(listener_);
  button_.reset();
}

}  // namespace eng
