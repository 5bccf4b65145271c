#include "memory_game/memory_rules.hpp"

#include <fmt/format.h>

namespace slots::memory {

std::vector<int> DeckOrder(int pictures) {
  std::vector<int> deck;
  if (pictures <= 0) return deck;
  deck.reserve(static_cast<size_t>(pictures) * kCopiesPerPicture);
  for (int i = 0; i < pictures; ++i)
    for (int c = 0; c < kCopiesPerPicture; ++c) deck.push_back(i);
  return deck;
}

int DealRows(int cardCount) {
  if (cardCount <= 0) return 0;
  return cardCount / 3 + (cardCount % 3 > 0 ? 1 : 0);
}

eng::Vec3 DealPosition(int j, int rows) {
  const float c = static_cast<float>(j % 3);
  const float r = static_cast<float>(j / 3);
  const float fr = static_cast<float>(rows);
  // Each step its own statement: the sums stay in float, in this order.
  float x = c + c * 0.17f;
  x = x - 1.5f;
  x = x + 0.17f;
  x = x + 0.15f;
  float z = r + r * 0.17f;
  z = z - fr * 0.5f;
  z = z + 0.17f;
  z = z - 0.2f;
  return {x, 0.0f, z};
}

std::string PictureSetProblem(size_t pictures, size_t values) {
  // No pictures: nothing is dealt, the game never ends and its way back is never offered.
  if (pictures == 0 && values == 0) return "at least one picture with its coin value";
  if (pictures != values)
    return fmt::format("one coin value per picture: {} pictures in \"cards\" but {} values in \"value\"", pictures,
                       values);
  if (pictures > static_cast<size_t>(kMaxPictures))
    return fmt::format("at most {} pictures (the {} turn slots hold a game of {} pictures), got {}", kMaxPictures,
                       kTurnSlots, kMaxPictures, pictures);
  return {};
}

}  // namespace slots::memory
