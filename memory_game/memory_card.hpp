#pragma once
// One card of the memory game. Its renderer's second material shows the
// picture; "Flip_show" turns it face up with the turn sound.
#include <cstdint>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/sprite.hpp"

namespace slots {

class Logic;

class MemoryCard : public eng::Behaviour {
 public:
  int32_t cardnumber = 0;  // picture index
  int32_t cardValue = 0;   // the picture's coin value
  bool selected = false;   // face up
  bool winner = false;     // one of the winning triple
  eng::Ref<Logic> logic;

  void Start() override;
  // Turns the card face up and hands it to the judge; nothing when it already is.
  void Show();
  void SetMemorycard(const eng::Texture& t, int32_t number, int32_t value);
  // Plays "Flip_show" (the end routine turns the rest over with it too).
  void PlayFlip();
  // The picture's material (the renderer's second), or null.
  eng::Material* PictureMaterial();
};

}  // namespace slots
