#pragma once
// Card definitions and the deck: the composition, the draw pile, its
// shuffle and the deal.
#include <memory>
#include <string>
#include <vector>

#include "cards/card_atlas.hpp"
#include "platform/engine/behaviour.hpp"

namespace slots {

// What one card shows and which atlas and stock draw it. Never changed once
// the deck has made it; the deck and every card built from it share it.
struct CardDef {
  CardDef(eng::Ref<CardAtlas> atlas, eng::Ref<CardStock> stock, std::string text, std::string symbol, int pattern)
      : Atlas(atlas), Stock(stock), Text(std::move(text)), Symbol(std::move(symbol)), Pattern(pattern) {}

  eng::Ref<CardAtlas> Atlas;
  eng::Ref<CardStock> Stock;
  std::string Text;    // the rank, and the id of its shape
  std::string Symbol;  // the suit, and the id of its shape
  int Pattern = 0;     // pip layout: 1 ace, 2..10, 0 none
  std::string Image;   // picture shape id; empty for none
  bool FullImage = false;
};

using CardDefPtr = std::shared_ptr<const CardDef>;

class CardDeck : public eng::Behaviour {
 public:
  struct DeckItem {
    int Count = 1;
    CardDefPtr Card;
  };

  std::vector<DeckItem> m_itemList;  // the composition, in definition order
  std::vector<CardDefPtr> m_cards;   // the draw pile; the top is the last element

  virtual void Initialize() {}
  // Refills the pile from the composition.
  void Reset();
  // Shuffles the pile in place: one draw over the whole pile for every
  // position, in order (the game's own deal, kept as it is).
  void Shuffle();
  // The top card, taken off the pile; null when the pile is empty.
  CardDefPtr Pop();
};

// The 52 cards: hearts, spades, diamonds, clubs, each ace to king.
class DeckStandard : public CardDeck {
 public:
  eng::Ref<CardAtlas> Atlas;
  eng::Ref<CardStock> Stock;

  void Initialize() override;
};

}  // namespace slots
