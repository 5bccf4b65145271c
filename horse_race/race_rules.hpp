#pragma once
// The horse race's rules without the engine: what a place pays, how a place
// is written, how a runner moves and how far along the track it is, and how
// the camera closes in on the backed horse. The behaviours and the payout
// estimate both run these.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace slots {

// The stake of a race entered from the slot.
inline constexpr float kRaceStake = 1000;
inline constexpr int kRaceHorses = 6;
// A runner without a place yet.
inline constexpr int32_t kNoPlace = std::numeric_limits<int32_t>::max();

// Target speeds (units per second) and how long each one holds (seconds):
// uniform floats, both ends included.
inline constexpr float kMinTargetSpeed = 1.75f;
inline constexpr float kMaxTargetSpeed = 4.0f;
inline constexpr float kMinSpeedHold = 1.15f;
inline constexpr float kMaxSpeedHold = 3.25f;
// The speed moves towards the target by frame time x this.
inline constexpr float kSpeedEasing = 0.5f;

// The stake's multiplier for a place: 1st x10, 2nd x5, 3rd x2, any other x1
// (x0 in bet mode, where the stake is the player's own).
int32_t CheckMiltiplier(int32_t place, bool betMode = false);

// "st", "nd", "rd" or "th" for a number, read off its decimal text
// (11, 12 and 13 end in "th").
std::string getOrdinalSuffix(int32_t number);

// A line of the results list: "1st Name"; the backed horse's line is wrapped
// in the label's lime colour markup.
std::string RaceResultLine(int32_t place, std::string_view name, bool backed);

// One frame of a runner: the speed eases towards the target, then the runner
// moves on by speed x frame time.
struct RunnerStep {
  float velocity;
  float x;
};
RunnerStep StepRunner(float velocity, float targetVelocity, float x, float dt);

// How much of the track a runner has covered, 0 to 1: its nose (centre x +
// radius) between the start line and the finish line. A finish line on the
// start line counts the nose at or past it as done.
float TrackCompletion(float radius, float x, float startLineX, float finishLineX);

// One frame of the camera following the backed horse: the speed it would
// need to reach the horse this frame, its change held to 30 % of the
// current speed. dt must be above 0.
struct CameraSpeedStep {
  float speedChange;  // what the speed changed by (currentSpeedChange)
  float maxChange;    // the cap (maxSpeedChange)
  float speed;        // the new speed
};
CameraSpeedStep StepCameraSpeed(float cameraSpeed, float horseX, float cameraX, float dt);
inline constexpr float kCameraSpeedChangeCap = 0.3f;

}  // namespace slots
