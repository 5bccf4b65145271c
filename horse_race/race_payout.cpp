/*
 * Gives the race's average payout in two ways that can be compared: a weighted sum over the place
 * multipliers, and a simulated race that shares StepRunner and TrackCompletion with the scene's
 * runners.
 */
#include "horse_race/race_payout.hpp"

#include <algorithm>
#include <cmath>

#include "horse_race/race_rules.hpp"

namespace slots {

RacePayout HorseRaceExpectedPayout(float stake, bool betMode, const std::array<double, 6>& placeChance) {
  double total = 0;
  // Negative and NaN chances fail the comparison and count as 0, here and in the sum below.
  for (double p : placeChance) total += p > 0 ? p : 0;
  RacePayout r;
  if (!(total > 0)) {
    r.how = "no place has a chance";
    return r;
  }
  double mean = 0, square = 0;
  for (int place = 1; place <= kRaceHorses; ++place) {
    const double p = placeChance[static_cast<size_t>(place - 1)];
    if (!(p > 0)) continue;
    const double coins = static_cast<double>(stake) * CheckMiltiplier(place, betMode);
    // With even chances and a stake of 1000 the multipliers add up to 20, so the mean is 20000 / 6
    // = 3333.33; in bet mode they add up to 17 and give 2833.33.
    mean += p / total * coins;
    square += p / total * coins * coins;
  }
  r.mean = mean;
  // Rounding can push the difference slightly below 0 when one place is certain, and the root of
  // that would be NaN.
  r.spread = std::sqrt(std::max(0.0, square - mean * mean));
  r.how = "stake x place multiplier over the six places";
  return r;
}

RacePayout HorseRaceExpectedPayout(float stake, bool betMode) {
  std::array<double, 6> even{};
  even.fill(1.0 / 6.0);
  RacePayout r = HorseRaceExpectedPayout(stake, betMode, even);
  r.how = "exact: stake x place multiplier, each place 1 in 6 (six alike runners)";
  return r;
}

std::array<int32_t, 6> SimulateRacePlaces(eng::Random& rng, const RaceTrack& track, float dt) {
  struct Runner {
    float velocity = 0, target = 0, x = 0, holdLeft = 0;
    bool running = true;
    int32_t place = kNoPlace;
  };
  std::array<Runner, 6> runners{};
  for (Runner& r : runners) {
    r.x = track.startX;
    r.target = rng.Range(kMinTargetSpeed, kMaxTargetSpeed);
    r.holdLeft = rng.Range(kMinSpeedHold, kMaxSpeedHold);
  }
  int32_t next = 1;
  // A runner at the slowest target speed covers the track long before this.
  const int maxFrames = static_cast<int>((track.trackEnd - track.startX) / kMinTargetSpeed / dt) * 4 + 600;
  // Ends early once all six places are given. The frame limit, 5260 for the default track, keeps
  // the loop finite.
  for (int frame = 0; frame < maxFrames && next <= kRaceHorses; ++frame) {
    // All runners move before places are given, so an earlier index wins only a tie within the
    // frame. Holds run down last, so a new target counts from the next frame.
    for (Runner& r : runners) {
      if (!r.running) continue;
      const RunnerStep s = StepRunner(r.velocity, r.target, r.x, dt);
      r.velocity = s.velocity;
      r.x = s.x;
      if (r.x >= track.trackEnd) r.running = false;
    }
    for (Runner& r : runners)
      if (r.place == kNoPlace && TrackCompletion(track.radius, r.x, track.startLineX, track.finishLineX) >= 1)
        r.place = next++;
    for (Runner& r : runners) {
      r.holdLeft -= dt;
      if (r.holdLeft <= 0) {
        r.target = rng.Range(kMinTargetSpeed, kMaxTargetSpeed);
        r.holdLeft = rng.Range(kMinSpeedHold, kMaxSpeedHold);
      }
    }
  }
  std::array<int32_t, 6> places{};
  // A runner that has not finished within the limit keeps kNoPlace.
  for (size_t i = 0; i < runners.size(); ++i) places[i] = runners[i].place;
  return places;
}

}  // namespace slots
