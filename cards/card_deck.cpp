/*
 * Fills a list of card definitions and deals from a pile made out of it. Initialize writes the
 * list, Reset copies it into the pile, Shuffle mixes the pile and Pop takes from its end; Reset
 * has to follow Initialize to bring the new list in.
 */
#include "cards/card_deck.hpp"

#include <utility>

#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"

namespace slots {

void CardDeck::Reset() {
  m_cards.clear();
  for (const DeckItem& item : m_itemList)
    for (int i = 0; i < item.Count; ++i) m_cards.push_back(item.Card);
}

void CardDeck::Shuffle() {
  const int n = static_cast<int>(m_cards.size());
  for (int i = 0; i < n; ++i) {
    const int j = random().Range(0, n);
    if (j != i) std::swap(m_cards[static_cast<size_t>(i)], m_cards[static_cast<size_t>(j)]);
  }
}

CardDefPtr CardDeck::Pop() {
  // An empty pile gives null, which callers have to check.
  if (m_cards.empty()) return nullptr;
  CardDefPtr top = std::move(m_cards.back());
  m_cards.pop_back();
  return top;
}

void DeckStandard::Initialize() {
  CardAtlas* atlas = Atlas.get();
  log().Write("Atlas = " + (atlas ? atlas->gameObject().name : std::string()));
  static const char* const kSuits[] = {"Heart", "Spade", "Diamond", "Club"};
  static const char* const kPrefixes[] = {"H-", "S-", "D-", "C-"};
  static const char* const kRanks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  static const char* const kCourts[] = {"Jack", "Queen", "King"};
  m_itemList.clear();
  m_itemList.reserve(52);
  for (int s = 0; s < 4; ++s) {
    for (int r = 0; r < 13; ++r) {
      // Ranks A to 10 get patterns 1 to 10; J, Q and K get 0 and a picture id such as H-Jack.
      const int pattern = r < 10 ? r + 1 : 0;
      auto def = std::make_shared<CardDef>(Atlas, Stock, kRanks[r], kSuits[s], pattern);
      if (r >= 10) def->Image = std::string(kPrefixes[s]) + kCourts[r - 10];
      m_itemList.push_back({1, std::move(def)});
    }
  }
}

}  // namespace slots
