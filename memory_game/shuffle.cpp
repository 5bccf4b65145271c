/*
 * Start builds three entries per picture, shuffles them, and makes a card from the template for
 * each, keeping references in dealing order. Logic::GameEnd later starts ShowAllMemoryCard by
 * name, which walks those references to dim the losers and turn over what is still face down.
 */
#include "memory_game/shuffle.hpp"

#include <string>

#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "memory_game/memory_card.hpp"
#include "memory_game/memory_rules.hpp"

namespace slots {

void Shuffle::Start() {
  const size_t pictures = std::min(cards.size(), value.size());
  for (size_t i = 0; i < pictures; ++i)
    for (int c = 0; c < memory::kCopiesPerPicture; ++c)
      cardslist.push_back({static_cast<int32_t>(i), cards[i], value[i]});
  if (pictures == 0) return;

  // Range must leave out n itself; a draw outside the list is replaced by entry 0, which would
  // skew the shuffle.
  memory::DrawFromRemaining(cardslist, [this](int n) { return random().Range(0, n); });

  if (!memorycard || !memorycard->build) {
    log().Warning("Shuffle: no card template to deal the cards with");
    return;
  }
  const int n = static_cast<int>(cardslist.size());
  const int rows = memory::DealRows(n);
  for (int j = 0; j < n; ++j) {
    const Card& entry = cardslist[static_cast<size_t>(j)];
    // With 9 pictures, 27 cards make 9 rows; card 4 lies in column 1, row 1, at about x -0.01, z
    // -3.36.
    eng::GameObject& go = engine().Instantiate(*memorycard, memory::DealPosition(j, rows));
    MemoryCard* card = go.GetComponentInChildren<MemoryCard>(true);
    if (!card) {
      log().Warning("Shuffle: the card template has no MemoryCard");
      continue;
    }
    card->SetMemorycard(entry.texture, entry.number, entry.cardValue);
    allMemoryCard.emplace_back(card);
  }
}

eng::Routine Shuffle::ShowAllMemoryCard() {
  co_await eng::Wait(1);
  // Cards still face down are dimmed too, so their pictures are already grey when they turn.
  for (const eng::Ref<MemoryCard>& ref : allMemoryCard)
    if (MemoryCard* c = ref.get(); c && !c->winner)
      if (eng::Material* m = c->PictureMaterial()) m->color = {0.5f, 0.5f, 0.5f, 0.5f};
  // By index: the list is ours, but a card may be gone by the time we resume.
  for (size_t i = 0; i < allMemoryCard.size(); ++i) {
    MemoryCard* c = allMemoryCard[i].get();
    if (!c || c->selected) continue;
    // PlayFlip rather than Show: Show would also play the sound and send the card to Logic after
    // the game has ended.
    c->PlayFlip();
    co_await eng::Wait(0.3);
  }
}

const eng::Operations* Shuffle::operations() const {
  static const eng::Operations ops = eng::Operations().Add("ShowAllMemoryCard", &Shuffle::ShowAllMemoryCard);
  return &ops;
}

}  // namespace slots
