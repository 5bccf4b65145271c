// Controls, bet and panels: named operations still to be built.
#include <string>

#include "platform/engine/log.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {

// --- per-frame steps ---
// Pointer and touch presses on the slot buttons and the chests.
void OrventSlots::UpdatePointerInput() {}
// The sound on/off indicator follows the global audio pause.
void OrventSlots::UpdateSoundIndicator() {}
// The back key closes panels one per press, else toggles the quit panel.
void OrventSlots::UpdateBackKey() {}

// --- controls, bet and panels ---------------------------------------------------------
// Runs the slot button under a press.
void OrventSlots::Click(eng::Vec3) {}
// Every button shows its rest image.
void OrventSlots::ButtonsUp() {}
// Tints the slot buttons grey while a spin runs.
void OrventSlots::DarkenButtons() {}
// Tints the slot buttons white again.
void OrventSlots::LightenButtons() {}
// One payline more, wrapping to 1.
void OrventSlots::IncreaseLines() {}
// One payline fewer, wrapping to all.
void OrventSlots::DecreaseLines() {}
// One bet level up, wrapping to 0.
void OrventSlots::IncreaseBet() {}
// One bet level down, wrapping to maxBet.
void OrventSlots::DecreaseBet() {}
// All lines at the top bet level, and spin.
void OrventSlots::MaxBet() {}
// Refreshes every display.
void OrventSlots::UpdateText() {}
// The line-count display.
void OrventSlots::UpdateLineCount(eng::TextLabel*) {}
// The line-bet display.
void OrventSlots::UpdateBetAmount(eng::TextLabel*) {}
// The total-bet display.
void OrventSlots::UpdateTotalBet(eng::TextLabel*) {}
// The total-win display and the info line.
void OrventSlots::UpdateTotalWin(eng::TextLabel*) {}
// Shows the active paylines after a line-count change.
void OrventSlots::SetVisuals() {}
// Opens the paytable.
void OrventSlots::PayTable() {}
// Closes the paytable.
void OrventSlots::HidePayTable() {}
// Shows the menu panel.
void OrventSlots::MenuOn() {}
// Hides the menu panel.
void OrventSlots::MenuQuit() {}
// Shows the info panel.
void OrventSlots::InfoOn() {}
// Hides the info panel.
void OrventSlots::InfoQuit() {}
// Shows the triple-payout panel.
void OrventSlots::TriplePayoutOn() {}
// Hides the triple-payout panel.
void OrventSlots::TriplePayoutQuit() {}
// Hides the no-internet panel.
void OrventSlots::CloseInternetPanel() {}
// Hides the boost panel.
void OrventSlots::quitboostpanel() {}
// Shows the boost panel.
void OrventSlots::Boost() {}
// Opens the store page and stops the rate prompt.
void OrventSlots::rateuson() {}
// Dismisses the rate prompt.
void OrventSlots::rateusoff() {}
// Opens the privacy-policy page.
void OrventSlots::PrivacyPolicy() {}
// Quits the application.
void OrventSlots::Yes() {}
// Hides the quit panel.
void OrventSlots::No() {}
// Flips the global audio pause.
void OrventSlots::Mute() {}

}  // namespace slots
