#pragma once
// The paytable screen on "SlotCamera", next to the slot machine: the wild,
// scatter and bonus explanations and what a run of five, four and three of
// five symbols pays at the bet in force, recomputed each time it opens.
#include <string>

#include "platform/engine/behaviour.hpp"

namespace slots {

class OrventSlots;

class Paytable final : public eng::Behaviour {
 public:
  std::string wildText = "WILD \n WILD SUBSTITUTES FOR \n ANY SYMBOL EXCEPT BONUS";
  std::string scatterText = "3 OR MORE SCATTER SYMBOLS \n ACTIVATE FREE SPINS";
  std::string bonusText = "3 OR MORE BONUS SYMBOLS \n ACTIVATE BONUS GAME";
  // Turns the total bet back into a bet per line: the table is written for all lines.
  int paylines = 40;
  float totalBet = 0;
  eng::Ref<OrventSlots> orventSlots;
  eng::Ref<eng::GameObject> paytableBack;
  // The amount labels (objects with a text label), found by name at start.
  eng::Ref<eng::GameObject> wildScore;
  eng::Ref<eng::GameObject> qScore;
  eng::Ref<eng::GameObject> aScore;
  eng::Ref<eng::GameObject> ic4Score;
  eng::Ref<eng::GameObject> ic1Score;
  // Two pages: the first (the objects under `pageOne`) as above; the second
  // lists every paying symbol, each row of `pageTwo` an icon with its amounts
  // in a child label "Amounts". The page button's caption names the other page.
  eng::Ref<eng::GameObject> pageOne;
  eng::Ref<eng::GameObject> pageTwo;
  eng::Ref<eng::GameObject> pageCaption;
  int page = 0;

  void Awake() override;
  void Start() override;
  const eng::Operations* operations() const override;

  // Refreshes the amounts and shows the screen.
  void Show();
  // Hides the screen.
  void Hide();
  // Writes the five amount labels, and the second page's rows, from the
  // slot's total bet.
  void SetScore();
  // The page button: the other page.
  void NextPage();
  void ShowPage(int p);
};

}  // namespace slots
