// Operations of the machine that later work builds: the chest game and the
// bonus rotation, the boosts, the bonus-game trips and the advertising. Each
// exists under its name so the spin cycle and the scene can call it; the
// body comes with its feature.
// CallBonus is the one exception: it says which bonus it would start and
// clears the pending picks, so play does not stall meanwhile.
#include <string>

#include "platform/engine/log.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {

// --- per-frame steps of other features ----------------------------------------
// Chest-game fade objects and the bonus music volume follow fadeValue.
void OrventSlots::UpdateBonusFades() {}
// Double and triple payout indicators and the triple timer.
void OrventSlots::UpdatePayoutIndicators() {}
// Countdowns of the frequency boosts (the big-win counter is UpdateBigWinCounter).
void OrventSlots::UpdateBoostCountdowns() {}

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
// Draws a GUI label with a one-pixel outline.
void OrventSlots::DrawOutline(eng::Rect, const std::string&, eng::Color) {}

// --- boosts and timed offers --------------------------------------------------------
// Double payout for a rewarded video.
void OrventSlots::Doublepayout() {}
// More bonus symbols for a rewarded video.
void OrventSlots::Morebonus() {}
// More scatter symbols for a rewarded video.
void OrventSlots::MoreScater() {}
// Takes the double-payout offer.
void OrventSlots::watchnow() {}
// Spends a triple-payout charge.
void OrventSlots::TriplexButton() {}
// Resets the triple-payout controls.
void OrventSlots::ResetTripleTimer() {}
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
