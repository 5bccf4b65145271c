/*
 * Filters trigger entries by tag, then counts the pickup, plays the sound, sends the message and
 * hides the object, in that order.
 */
#include "platform/engine/behaviours/pickup_trigger.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/physics.hpp"

namespace eng {

void PickupTrigger::OnTriggerEnter2D(Collider2D& other) {
  Ref<GameObject> picker(&other.gameObject());
  if (!picker->CompareTag(pickerTag)) return;
  // Counted before the message goes out, so an operation that reads pickups() finds this one
  // included.
  ++pickups_;
  Ref<PickupTrigger> self(this);
  if (AudioSource* s = sound.get()) s->Play();
  if (!message.empty()) {
    GameObject* to = receiver ? receiver.get() : picker.get();
    if (to && !to->SendMessage(message))
      log().Warning("PickupTrigger on '" + gameObject().name + "': '" + to->name + "' has no operation '" + message +
                    "'");
  }
  // The message may have destroyed the pickup, or shown it elsewhere.
  if (self && hideOnPickup) gameObject().SetActive(false);
}

}  // namespace eng
