#pragma once
// The memory game's rules, free of scene objects: the deck of three copies
// per picture, the draw-from-remaining shuffle, the deal's grid positions
// and the picture set the game can hold.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"

namespace slots::memory {

// Every picture is dealt this many times; the game ends when all copies of
// one picture are face up.
inline constexpr int kCopiesPerPicture = 3;
// Logic keeps the cards turned so far in a fixed array of this many slots.
inline constexpr int kTurnSlots = 20;
// With P pictures a triple is complete at the latest on turn 2P + 1, so the
// slots hold P <= 9.
inline constexpr int kMaxPictures = (kTurnSlots - 1) / 2;

// The latest turn on which a game of `pictures` pictures ends.
constexpr int LastPossibleTurn(int pictures) { return 2 * pictures + 1; }

// Uniform integer in [0, n) (the engine's generator in the game).
using DrawIndex = std::function<int(int n)>;

// Shuffles in place by N draws: each takes entry k, k uniform in
// [0, remaining), of what is left, and appends it to the new order.
template <typename T>
void DrawFromRemaining(std::vector<T>& items, const DrawIndex& draw) {
  std::vector<T> remaining = std::move(items);
  std::vector<T> order;
  order.reserve(remaining.size());
  while (!remaining.empty()) {
    const int n = static_cast<int>(remaining.size());
    int k = draw(n);
    if (k < 0 || k >= n) k = 0;  // a generator out of its range never reads past the list
    order.push_back(std::move(remaining[static_cast<size_t>(k)]));
    remaining.erase(remaining.begin() + k);
  }
  items = std::move(order);
}

// The picture index of every card, three copies side by side, before the shuffle.
std::vector<int> DeckOrder(int pictures);

// Rows of the deal: N / 3, plus one when N is not a multiple of 3.
int DealRows(int cardCount);

// Where card j of the deal lies: column j mod 3, row j / 3, in 32-bit floats
// evaluated left to right as the table's layout was tuned.
eng::Vec3 DealPosition(int j, int rows);

// Why a picture set cannot be played ("" when it can): the pictures and
// their values must pair up, at least one and at most kMaxPictures (what the
// turn slots hold).
std::string PictureSetProblem(size_t pictures, size_t values);

}  // namespace slots::memory
