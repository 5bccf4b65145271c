// Operations of the machine that later work builds: payline drawing, the
// controls and displays, the win presentation, the chest game and the bonus
// rotation, the boosts and the advertising. Each exists under its name so
// the spin cycle and the scene can call it; the body comes with its feature.
// CallBonus is the one exception: it says which bonus it would start and
// clears the pending picks, so play does not stall meanwhile.
#include <string>

#include "platform/engine/log.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {

// --- per-frame steps of other features ----------------------------------------
// Pointer and touch presses on the slot buttons and the chests.
void OrventSlots::UpdatePointerInput() {}
// The sound on/off indicator follows the global audio pause.
void OrventSlots::UpdateSoundIndicator() {}
// Chest-game fade objects and the bonus music volume follow fadeValue.
void OrventSlots::UpdateBonusFades() {}
// Coin shower during a counted-up win and the winning-line blink.
void OrventSlots::UpdateWinEffects() {}
// The back key closes panels one per press, else toggles the quit panel.
void OrventSlots::UpdateBackKey() {}
// Double and triple payout indicators and the triple timer.
void OrventSlots::UpdatePayoutIndicators() {}
// Countdowns of the frequency boosts and the big-win counter text.
void OrventSlots::UpdateBoostCountdowns() {}
// Line tabs and the chest values in the GUI pass.
void OrventSlots::OnGUI() {}

// --- paylines --------------------------------------------------------------------
// Draws a payline from a tab on the left of the reels.
void OrventSlots::LineVisuals(int) {}
// Draws a payline from a tab on the right of the reels.
void OrventSlots::ReverseLineVisuals(int) {}
// Cuts the presented payline at its framed symbol on reel r.
void OrventSlots::CutLine(int) {}
// Offset from a frame's centre to its edge toward `end`.
eng::Vec3 OrventSlots::CutSize(eng::Vec3, eng::Vec3, float, float) { return {}; }
// Creates the five winning-symbol frames.
void OrventSlots::MakeSquares() {}
// Creates the four sides of frame n.
void OrventSlots::MakeSquareLines(int) {}
// Hides the five frames.
void OrventSlots::HideSquares() {}
// Hides every payline object and every frame.
void OrventSlots::HideAllLines() {}
// Asks for a new payline object on the next frame (authoring aid).
void OrventSlots::CreateLine() {}
// Builds one new payline object under "LineManager" (authoring aid).
void OrventSlots::GenerateNewLine() { generatingLine = false; }

// --- win presentation -----------------------------------------------------------
// Cycles the presentation through the winning lines, one per second.
eng::Routine OrventSlots::ChangeWiningLine() { co_return; }
// Advances winningLineCount, wrapping over all lines.
void OrventSlots::IncWinningLineCount() {}
// Frames and animates the winning symbols of the presented line.
void OrventSlots::AnimateLineIcons() {}
// Frames and animates one winning symbol.
eng::Routine OrventSlots::AnimateIcon(int, int) { co_return; }
// Dims every visible symbol.
void OrventSlots::DarkIcons() {}
// Restores every visible symbol's brightness.
void OrventSlots::LightIcons() {}
// Blinks the double-up button while a double-up offer stands.
eng::Routine OrventSlots::BlinkWinBet() { co_return; }
// The free-spins-awarded banner.
eng::Routine OrventSlots::ShowBigFreeSpin(int) { co_return; }
// Animates a bonus symbol that has just landed on a line.
eng::Routine OrventSlots::BonusAnimatedIcon(int, int) { co_return; }
// The level-up show and its coin reward.
eng::Routine OrventSlots::LevelChange() { co_return; }

// --- bonus games ------------------------------------------------------------------
void OrventSlots::CallBonus() {
  // The rotation's next kind after the profile's bonusGame (1 to 5).
  static constexpr const char* kKinds[] = {"the chest pick game", "the wheel", "the memory game",
                                           "the dice game", "the horse race"};
  const UserData* u = profile();
  int next = (u ? u->bonusGame : 0) + 1;
  if (next < 1 || next > 5) next = 1;
  log().Write("CallBonus: would start " + std::string(kKinds[next - 1]) + " (bonus game " + std::to_string(next) +
              ") with " + std::to_string(tempBonusState) + " picks");
  tempBonusState = 0;
}
// Advances the profile's bonus rotation.
void OrventSlots::SetNextBonus() {}
// Enters the chest game: announcement, fade, chest values.
eng::Routine OrventSlots::BonusFade() { co_return; }
// Opens the chest under a press.
void OrventSlots::ClickBonus(eng::Vec3) {}
// Ends the chest game when no picks are left.
eng::Routine OrventSlots::CheckPicks() { co_return; }
// Reveals every chest, credits the picked ones, returns to the slot.
eng::Routine OrventSlots::EndBonusGame() { co_return; }
// Every chest shows the closed chest again.
void OrventSlots::CloseChest() {}
// Shuffles the chest values in place.
void OrventSlots::RandomArrangement(std::vector<float>&) {}
// Collects the free coin bonus (collect-bonus button).
void OrventSlots::CollectBonus() {}
// Blinks the collect-bonus button while the free bonus is collectable.
eng::Routine OrventSlots::ShowCollectBonus() { co_return; }
// Takes the bonus-spin offer.
void OrventSlots::BonusSpinWin() {}
// Draws a GUI label with a one-pixel outline.
void OrventSlots::DrawOutline(eng::Rect, const std::string&, eng::Color) {}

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

// --- boosts and timed offers --------------------------------------------------------
// Double payout for a rewarded video.
void OrventSlots::Doublepayout() {}
// More bonus symbols for a rewarded video.
void OrventSlots::Morebonus() {}
// More scatter symbols for a rewarded video.
void OrventSlots::MoreScater() {}
// Takes the double-payout offer.
void OrventSlots::watchnow() {}
// Declines the double-payout offer.
void OrventSlots::notnow() {}
// Declines the double-payout offer until the next launch.
void OrventSlots::dontofferagain() {}
// Spends a triple-payout charge.
void OrventSlots::TriplexButton() {}
// Resets the triple-payout controls.
void OrventSlots::ResetTripleTimer() {}
// The out-of-coins offer: 1000 coins at once.
void OrventSlots::GetCoin() {}
// Starts the more-bonus boost.
void OrventSlots::SetMoreBonus() {}
// The bonus symbol drawn as Common.
void OrventSlots::SetBonusFrequency() {}
// Ends the more-bonus boost.
void OrventSlots::ReSetMoreBonus() {}
// Starts the more-scatter boost.
void OrventSlots::SetMoreScatter() {}
// The scatter symbol drawn as Common.
void OrventSlots::SetScatterFrequency() {}
// Ends the more-scatter boost.
void OrventSlots::ReSetMoreScatter() {}
// Writes a boost's remaining time as mm:ss.
void OrventSlots::setDisplayedTimer(eng::GameObject*, float) {}
// Writes the triple boost's remaining time as mm:ss.
void OrventSlots::setDisplayedTimerTriple(eng::UiText*, float) {}
// Asks for a rewarded video.
void OrventSlots::VideoAds() {}
// Asks for an interstitial.
void OrventSlots::InterstitialAds() {}

// --- bonus game hand-off ----------------------------------------------------------------
// The wheel trip.
eng::Routine OrventSlots::Wheel() { co_return; }
// The memory game trip.
eng::Routine OrventSlots::Memory() { co_return; }
// The dice game trip.
eng::Routine OrventSlots::Dice() { co_return; }
// The horse race trip.
eng::Routine OrventSlots::HorceRace() { co_return; }
// The announcement before a bonus trip.
eng::Routine OrventSlots::ExternalBonusFade() { co_return; }
// The card gamble trip on the last win.
void OrventSlots::Double() {}
// The leaderboard trip.
void OrventSlots::LeaderBoard() {}
// Marks the profile saved before a trip.
void OrventSlots::SaveData() {}

}  // namespace slots
