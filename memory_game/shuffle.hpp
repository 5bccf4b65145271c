#pragma once
// Builds the memory game's deck, shuffles it and deals it face down on the
// table; at the end turns the rest of the cards over. On the main camera.
#include <cstdint>
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/sprite.hpp"

namespace slots {

class MemoryCard;

class Shuffle : public eng::Behaviour {
 public:
  struct Card {
    int32_t number = 0;  // picture index
    eng::Texture texture;
    int32_t cardValue = 0;
  };

  // The card template: a MemoryCard, a renderer with the picture on its
  // second material, the "Flip_show" animation, the turn sound, a collider.
  const eng::Template* memorycard = nullptr;
  // The pictures and their coin values, entry for entry (the scene check
  // refuses lists of different lengths and more pictures than the game holds).
  std::vector<eng::Texture> cards;
  std::vector<int32_t> value;

  std::vector<Card> cardslist;                     // the deal, in dealing order
  std::vector<eng::Ref<MemoryCard>> allMemoryCard;  // the cards made, in dealing order

  void Start() override;
  // The end: after 1 s the losing pictures dim, then the cards still face
  // down turn over one by one, 0.3 s apart.
  eng::Routine ShowAllMemoryCard();

  const eng::Operations* operations() const override;
};

}  // namespace slots
