/*
 * Pure functions of their arguments with no stored state, so the scene and the payout estimate get
 * the same results from the same inputs. Speed, position and place are kept by the callers.
 */
#include "horse_race/race_rules.hpp"

#include <cmath>

#include "platform/engine/math.hpp"

namespace slots {

int32_t CheckMiltiplier(int32_t place, bool betMode) {
  switch (place) {
    case 1: return 10;
    case 2: return 5;
    case 3: return 2;
    default: return betMode ? 0 : 1;
  }
}

std::string getOrdinalSuffix(int32_t number) {
  const std::string digits = std::to_string(number);
  auto endsWith = [&](std::string_view tail) {
    return digits.size() >= tail.size() && digits.compare(digits.size() - tail.size(), tail.size(), tail) == 0;
  };
  // The teens must be tested before the single digits: 112 ends in "th", while 22 ends in "nd".
  if (endsWith("11") || endsWith("12") || endsWith("13")) return "th";
  if (endsWith("1")) return "st";
  if (endsWith("2")) return "nd";
  if (endsWith("3")) return "rd";
  return "th";
}

std::string RaceResultLine(int32_t place, std::string_view name, bool backed) {
  std::string line = std::to_string(place) + getOrdinalSuffix(place) + " " + std::string(name);
  return backed ? "<color=lime>" + line + "</color>" : line;
}

RunnerStep StepRunner(float velocity, float targetVelocity, float x, float dt) {
  const float v = eng::Lerp(velocity, targetVelocity, dt * kSpeedEasing);
  return {v, x + v * dt};
}

float TrackCompletion(float radius, float x, float startLineX, float finishLineX) {
  const float span = finishLineX - startLineX;
  // Both lines at the same x would mean a division by 0.
  if (span == 0) return radius + x >= finishLineX ? 1.0f : 0.0f;
  const float c = (radius + x - startLineX) / span;
  // A NaN is unequal to itself and becomes 0, so it cannot count as finished.
  return c == c ? eng::Clamp01(c) : 0.0f;
}

CameraSpeedStep StepCameraSpeed(float cameraSpeed, float horseX, float cameraX, float dt) {
  const float maxChange = cameraSpeed * kCameraSpeedChangeCap;
  // At speed 5 with the horse 0.2 ahead and dt 0.02, the needed speed is 10; the change of 5 is
  // cut to 1.5, giving 6.5.
  float a = (horseX - cameraX) / dt - cameraSpeed;
  if (std::fabs(a) > maxChange) a = (a > 0 ? 1.0f : -1.0f) * maxChange;
  return {a, maxChange, cameraSpeed + a};
}

}  // namespace slots
