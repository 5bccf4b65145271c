#pragma once
// The judge of the memory game, on the main camera: keeps the cards turned
// so far and ends the game when three of one picture are face up.
#include <array>
#include <cstdint>

#include "platform/engine/behaviour.hpp"
#include "profile/handoff.hpp"
#include "memory_game/memory_rules.hpp"

namespace slots {

class MemoryCard;

class Logic : public eng::Behaviour {
 public:
  // The cards turned so far, in turning order.
  std::array<eng::Ref<MemoryCard>, memory::kTurnSlots> cards{};
  int32_t cardsOpen = 0;        // cards turned (the next free slot of `cards`)
  int32_t numMatchedCards = 0;  // turned cards showing the last one's picture
  int32_t nroftries = 0;        // cards turned (for the log)
  int32_t winScore = 0;         // the prize, set at the end
  MemoryScore memoryScore;

  // Judges the card just turned.
  void CheckCards(MemoryCard& mc);
  void GameEnd();
  bool ended() const { return ended_; }

 private:
  bool ended_ = false;
};

}  // namespace slots
