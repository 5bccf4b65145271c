#pragma once
// What the horse race pays on average, for the simulator's report: the
// stake times the backed horse's multiplier over the six places.
//
// The six runners are alike (same start, same nose, the same draws of target
// speed and hold), so the backed horse takes each place with chance 1/6; the
// race simulation below runs the runners' own rules to show it.
#include <array>
#include <cstdint>
#include <string>

#include "platform/engine/random.hpp"

namespace slots {

struct RacePayout {
  double mean = 0;    // coins per race
  double spread = 0;  // standard deviation of the coins of one race
  std::string how;    // how the figure was found
};

// The payout over the places, given the chance of each place (1st to 6th)
// for the backed horse. Chances that do not add up to 1 are scaled to do so.
RacePayout HorseRaceExpectedPayout(float stake, bool betMode, const std::array<double, 6>& placeChance);
// Every place equally likely: the race as the scene runs it.
RacePayout HorseRaceExpectedPayout(float stake = 1000, bool betMode = false);

// A race run on the runners' rules alone, at a fixed frame time: six runners
// from x = startX with nose `radius`, the start and finish lines and the end
// of the track where a runner stops. Places are handed out as noses cross
// the finish line, in list order within one frame.
struct RaceTrack {
  float startX = 0;
  float radius = 0.6f;
  float startLineX = 0;
  float finishLineX = 30;
  float trackEnd = 34;
};
// The place of each runner (index 0 to 5), 1 to 6.
std::array<int32_t, 6> SimulateRacePlaces(eng::Random& rng, const RaceTrack& track, float dt = 1.0f / 60.0f);

}  // namespace slots
