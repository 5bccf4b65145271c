// The machine's operations reachable by name: slot buttons run the one named
// by their function type, displays refresh through "Update" + the display's
// type, scene UI buttons and the profile's "ShowCollectBonus" message.
#include "slot_engine/orvent_slots.hpp"

namespace slots {

// Links text to behaviour in two steps: the two name functions turn a button's or display's enum
// value into text, and operations() hands out one table from such text to member functions of the
// machine. The text is all that joins the two steps, so a button name and its table entry have to
// be changed together. The table holds member pointers and no machine state, which lets all
// OrventSlots objects share it.
const char* FunctionTypeName(ButtonInfo::FunctionType t) {
  // The position in the array is the enum's numeric value: 0 gives "Spin", 9 gives "Boost", 13
  // gives "HidePayTable". An enumerator inserted in the middle needs its name at the same place,
  // or the later buttons run their neighbour's operation.
  static constexpr const char* kNames[] = {"Spin",     "DecreaseLines", "IncreaseLines", "DecreaseBet", "IncreaseBet",
                                           "PayTable", "MaxBet",        "Settings",      "LeaderBoard", "Boost",
                                           "Double",   "Lobby",         "CollectBonus",  "HidePayTable"};
  // The unsigned cast turns a negative value into a huge one, so the single upper-bound test below
  // covers both ends.
  const auto i = static_cast<size_t>(t);
  // A value of 14 or more gives an empty string instead of null, so the result can be compared or
  // joined as text without a check.
  return i < std::size(kNames) ? kNames[i] : "";
}

// The overload is chosen by the enum's type, so the same number means different things: 2 is
// "TotalBet" here but "IncreaseLines" for a button.
const char* FunctionTypeName(DisplayInfo::FunctionType t) {
  // Same position rule as the button names, with four names for the values 0 to 3.
  static constexpr const char* kNames[] = {"LineCount", "BetAmount", "TotalBet", "TotalWin"};
  const auto i = static_cast<size_t>(t);
  return i < std::size(kNames) ? kNames[i] : "";
}

// The table is a function-local static, built on the first call and reused afterwards. Some
// entries are also used as literal text elsewhere: the start routine starts "ShowCollectBonus" by
// name, so renaming that entry alone would break the link.
const eng::Operations* OrventSlots::operations() const {
  // "Settings" and "Lobby" name no operation of the machine.
  static const eng::Operations ops = eng::Operations()
                                         .Add("Spin", &OrventSlots::Spin)
                                         .Add("DecreaseLines", &OrventSlots::DecreaseLines)
                                         .Add("IncreaseLines", &OrventSlots::IncreaseLines)
                                         .Add("DecreaseBet", &OrventSlots::DecreaseBet)
                                         .Add("IncreaseBet", &OrventSlots::IncreaseBet)
                                         .Add("PayTable", &OrventSlots::PayTable)
                                         .Add("MaxBet", &OrventSlots::MaxBet)
                                         .Add("LeaderBoard", &OrventSlots::LeaderBoard)
                                         .Add("Boost", &OrventSlots::Boost)
                                         .Add("Double", &OrventSlots::Double)
                                         .Add("CollectBonus", &OrventSlots::CollectBonus)
                                         .Add("HidePayTable", &OrventSlots::HidePayTable)
                                         .Add("ShowCollectBonus", &OrventSlots::ShowCollectBonus)
                                         .Add("BonusSpinWin", &OrventSlots::BonusSpinWin)
                                         .Add("MenuOn", &OrventSlots::MenuOn)
                                         .Add("HistoryOn", &OrventSlots::HistoryOn)
                                         .Add("HistoryQuit", &OrventSlots::HistoryQuit)
                                         .Add("HistoryNext", &OrventSlots::HistoryNext)
                                         .Add("HistoryPrev", &OrventSlots::HistoryPrev)
                                         .Add("MenuQuit", &OrventSlots::MenuQuit)
                                         .Add("InfoOn", &OrventSlots::InfoOn)
                                         .Add("InfoQuit", &OrventSlots::InfoQuit)
                                         .Add("TriplePayoutOn", &OrventSlots::TriplePayoutOn)
                                         .Add("TriplePayoutQuit", &OrventSlots::TriplePayoutQuit)
                                         .Add("CloseInternetPanel", &OrventSlots::CloseInternetPanel)
                                         .Add("OutOfMoneyQuit", &OrventSlots::OutOfMoneyQuit)
                                         .Add("quitboostpanel", &OrventSlots::quitboostpanel)
                                         .Add("rateuson", &OrventSlots::rateuson)
                                         .Add("rateusoff", &OrventSlots::rateusoff)
                                         .Add("PrivacyPolicy", &OrventSlots::PrivacyPolicy)
                                         .Add("Yes", &OrventSlots::Yes)
                                         .Add("No", &OrventSlots::No)
                                         .Add("Mute", &OrventSlots::Mute)
                                         .Add("Doublepayout", &OrventSlots::Doublepayout)
                                         .Add("Morebonus", &OrventSlots::Morebonus)
                                         .Add("MoreScater", &OrventSlots::MoreScater)
                                         .Add("watchnow", &OrventSlots::watchnow)
                                         .Add("notnow", &OrventSlots::notnow)
                                         .Add("dontofferagain", &OrventSlots::dontofferagain)
                                         .Add("TriplexButton", &OrventSlots::TriplexButton)
                                         .Add("GetCoin", &OrventSlots::GetCoin)
                                         .Add("ScatterTimerAdd", &OrventSlots::ScatterTimerAdd);
  // The pointer refers to the static table, so it stays valid after the machine is gone and the
  // caller must not delete it.
  return &ops;
}

}  // namespace slots
