#pragma once
// The paytable screen on "SlotCamera", next to the slot machine. A
// placeholder until the paytable screen itself is built: the machine finds
// it at start-up and the PayTable buttons will open it.
#include <string>

#include "platform/engine/behaviour.hpp"

namespace slots {

class OrventSlots;

class Paytable final : public eng::Behaviour {
 public:
  std::string wildText = "WILD \n WILD SUBSTITUTES FOR \n ANY SYMBOL EXCEPT BONUS";
  std::string scatterText = "3 OR MORE SCATTER SYMBOLS \n ACTIVATE FREE SPINS";
  std::string bonusText = "3 OR MORE BONUS SYMBOLS \n ACTIVATE BONUS GAME";
  int paylines = 40;
  float totalBet = 0;
  eng::Ref<eng::GameObject> paytableBack;

  // Refreshes the amounts and shows the screen (comes with the paytable screen).
  void Show() {}
  // Hides the screen (comes with the paytable screen).
  void Hide() {}
  // Writes the five amount labels (comes with the paytable screen).
  void SetScore() {}
};

}  // namespace slots
