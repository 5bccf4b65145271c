#pragma once
// A pickup on a 2D trigger: when an object tagged `pickerTag` enters the
// trigger collider on this object, the pickup plays its sound, sends its
// message to the object that picked it up (or to `receiver` when set) and,
// with hideOnPickup, hides itself so it cannot be taken twice. Objects with
// any other tag pass through unnoticed.
//
// The sound should sit on an object that stays shown: a source on the
// pickup itself falls silent as the pickup hides.
#include <string>

#include "platform/engine/audio.hpp"
#include "platform/engine/behaviour.hpp"

namespace eng {

class PickupTrigger final : public Behaviour {
 public:
  std::string pickerTag = "Player";
  Ref<AudioSource> sound;    // empty: no sound
  std::string message;       // operation run by name; empty: none
  Ref<GameObject> receiver;  // empty: the object that picked it up
  bool hideOnPickup = true;

  void OnTriggerEnter2D(Collider2D& other) override;

  int pickups() const { return pickups_; }

 private:
  int pickups_ = 0;
};

}  // namespace eng
