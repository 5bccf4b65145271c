/*
 * A turned card goes into the next free slot and is compared with the cards turned so far. On the
 * third copy of its picture CheckCards marks the winners, takes the prize from that card and calls
 * GameEnd. GameEnd then stops the clicks, starts the turning over of the other cards, keeps the
 * result and tells the UI.
 */
#include "memory_game/logic.hpp"

#include <string>

#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "memory_game/click_controller.hpp"
#include "memory_game/memory_card.hpp"
#include "memory_game/shuffle.hpp"
#include "memory_game/ui_broadcast.hpp"
#include "profile/handoff_trip.hpp"

namespace slots {

void Logic::CheckCards(MemoryCard& mc) {
  // The scene check keeps picture sets to what the slots hold; a turn past
  // them (a card turned from elsewhere after the end) is not judged.
  if (cardsOpen < 0 || cardsOpen >= memory::kTurnSlots) {
    log().Warning("Logic: all " + std::to_string(memory::kTurnSlots) + " turn slots are taken; the card is not judged");
    return;
  }
  // Stored before counting, so the card counts itself: after pictures 4, 7, 4 the third turn gives
  // 2.
  cards[static_cast<size_t>(cardsOpen)] = &mc;
  numMatchedCards = 0;
  for (int32_t i = 0; i <= cardsOpen; ++i)
    if (MemoryCard* c = cards[static_cast<size_t>(i)].get(); c && c->cardnumber == mc.cardnumber) ++numMatchedCards;
  ++cardsOpen;
  log().Write("Broj karata koje se poklapaju: " + std::to_string(numMatchedCards));
  ++nroftries;
  if (numMatchedCards == memory::kCopiesPerPicture) {
    // The winners are marked before GameEnd, because the routine it starts dims every card without
    // the mark.
    for (int32_t i = 0; i < cardsOpen; ++i)
      if (MemoryCard* c = cards[static_cast<size_t>(i)].get(); c && c->cardnumber == mc.cardnumber) c->winner = true;
    // Also set before GameEnd: the handler of "GameFinished" reads the prize from this field.
    winScore = mc.cardValue;
    GameEnd();
  }
}

void Logic::GameEnd() {
  ended_ = true;
  eng::Camera* main = engine().mainCamera();
  eng::GameObject* cam = main ? &main->gameObject() : nullptr;
  if (cam)
    if (auto* click = cam->GetComponent<ClickController>()) click->SetEnabled(false);
  if (cam)
    if (auto* shuffle = cam->GetComponent<Shuffle>()) shuffle->StartCoroutine("ShowAllMemoryCard");
  log().Write("Game has ended, number of tries: " + std::to_string(nroftries));
  memoryScore.setCoins(winScore);
  KeepTripResult(engine());
  log().Write("dobili ste: " + std::to_string(winScore));
  if (eng::GameObject* ui = Find("UI Root")) BroadcastMessage(*ui, "GameFinished");
}

}  // namespace slots
