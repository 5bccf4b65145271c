// The bonus games played in scenes of their own (wheel, memory, dice, horse
// race), the card gamble and the leaderboard trips. The trips themselves come
// with the scenes they lead to; until then a trip the rotation picks says
// where it would go and hands play straight back, so the slot never stalls.
#include <string>

#include "platform/engine/log.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {

void OrventSlots::SkipTrip(const char* trip, const char* scene) {
  UserData* u = profile();
  // A refused trip must not leave its picks pending: free spins wait on them.
  tempBonusState = 0;
  if (!u || spinning || u->inBonusGame) return;
  log().Write(std::string(trip) + ": the trip to \"" + scene + "\" is not built yet; play goes on in the slot");
  u->inBonusGame = false;
}

eng::Routine OrventSlots::Wheel() {
  SkipTrip("Wheel", "demo");
  co_return;
}

eng::Routine OrventSlots::Memory() {
  SkipTrip("Memory", "memorygame_qx");
  co_return;
}

eng::Routine OrventSlots::Dice() {
  SkipTrip("Dice", "demoDice");
  co_return;
}

eng::Routine OrventSlots::HorceRace() {
  SkipTrip("HorceRace", "HorseRaceGame");
  co_return;
}

// The announcement before a trip; comes with the trips.
eng::Routine OrventSlots::ExternalBonusFade() { co_return; }
// The card gamble trip on the last win; comes with the gamble scene.
void OrventSlots::Double() {}
// The leaderboard trip; comes with the leaderboard screen.
void OrventSlots::LeaderBoard() {}
// Marks the profile saved before a trip; comes with the trips.
void OrventSlots::SaveData() {}

}  // namespace slots
