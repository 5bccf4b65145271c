#pragma once
// A trip to a bonus scene or the card gamble as the store keeps it, so a kill
// can neither lose its coins nor pay them twice. The record is written when
// the slot leaves for the scene (with the gamble's stake row), again when the
// scene decides its result (before it is shown), and closed together with
// the credit on the way back. It stays in the store, closed, as the last
// trip: its play id is then never handed out again.
//
// Stored under "BonusTrip" as text: play|scene|stake|result|state, e.g.
// "12|Blackjack|500|1000|open", "13|demo|0||closed" (no result yet).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {
class Engine;
}  // namespace eng

namespace slots {

inline constexpr const char* kTripKey = "BonusTrip";

// The process-wide value a trip's scene writes its result into.
enum class HandoffValue { Wheel, Memory, Bet };

struct TripRecord {
  int64_t play = 0;          // the trip's id, from the same count as the spins
  std::string scene;         // "demo", "memorygame_qx", "demoDice", "HorseRaceGame", "Blackjack"
  double stake = 0;          // the gamble's stake, out of the balance; 0 for a bonus game
  std::optional<double> result;  // the coins the scene decided on; none yet
  bool closed = false;       // credited (or refunded) and done
};

std::string EncodeTripRecord(const TripRecord& r);
// The record, or nothing with `why` saying what is wrong with the text.
std::optional<TripRecord> DecodeTripRecord(std::string_view text, std::string* why);

// The hand-off value of a trip's scene; nothing for a scene no trip goes to.
std::optional<HandoffValue> HandoffValueOfScene(std::string_view scene);
// The static coin value of that channel.
double& HandoffCoins(HandoffValue v);

// Called by a bonus scene right after it wrote its result into its hand-off
// value: the profile stores it as the open trip's result.
void KeepTripResult(eng::Engine& engine);

}  // namespace slots
