#pragma once
// A click sound for a control: when the Button on this object is clicked, or
// the pointer goes down on this object's collider, the audio source plays
// (its own clip from the start; with `clip` set, that clip once beside
// whatever else it plays). A button that is not interactable makes no sound,
// nor does a disabled ClickSound.
//
// A button that hides its own panel silences a source on that panel: point
// `source` at one on an object that stays shown.
#include "platform/engine/audio.hpp"
#include "platform/engine/behaviour.hpp"

namespace eng {

class Button;

class ClickSound final : public Behaviour {
 public:
  Ref<AudioSource> source;  // empty: the AudioSource on this object
  AudioClip clip;           // empty: the source's own clip

  void Awake() override { Hook(); }
  void Start() override { Hook(); }  // a button added after this behaviour woke
  void OnMouseDown() override { Play(); }
  void OnDestroy() override;

  // Plays the click now (when enabled on a shown object).
  void Play();
  int clicks() const { return clicks_; }

 private:
  void Hook();
  Ref<Button> button_;
  int listener_ = 0;
  int clicks_ = 0;
};

}  // namespace eng
