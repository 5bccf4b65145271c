/*
 * Each getter refreshes its instance's copy from the class-wide amount and returns it; only Score
 * narrows to int, through TruncSat.
 */
#include "profile/handoff.hpp"

#include "platform/engine/numeric.hpp"

namespace slots {

int Score::getCoins() {
  tempCoins = eng::TruncSat<int>(coins);
  return tempCoins;
}

double WheelScore::getCoins() {
  tempCoins = coins;
  return tempCoins;
}

double MemoryScore::getCoins() {
  tempCoins = coins;
  return tempCoins;
}

double BetScore::getCoins() {
  tempCoins = coins;
  return tempCoins;
}

}  // namespace slots
