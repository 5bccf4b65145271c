#pragma once
// One runner of the race. It draws a new target speed every 1.15 to 3.25 s
// from the first frame on, but stands until the race starts; then it eases
// towards the target, moves right, and stops for good at the end of the track.
#include <cstdint>
#include <string>

#include "horse_race/race_rules.hpp"
#include "platform/engine/animation.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/math.hpp"

namespace slots {

class Game;
class TrackManager;

// A circle around the runner; its radius reaches from the centre to the nose.
struct Sphere2 {
  eng::Vec2 Center{};
  float Radius = 0;
};

class Horse : public eng::Behaviour {
 public:
  std::string Name;
  eng::Color MinimapColor = eng::Color::White();
  float Velocity = 0;
  float newVelocity = 0;
  float AnimationSpeedDelta = 0.5f;
  int32_t Place = kNoPlace;
  eng::Vec3 newPos{};
  Sphere2 collisionSphere;
  eng::Ref<TrackManager> trackManager;  // found in the scene when not set
  eng::Ref<Game> game;                  // found in the scene when not set
  // The running animation (its speed follows the runner's), on the horse or below it.
  eng::Ref<eng::Animation> runAnimation;

  float TrackCompletionPercentage() const { return trackCompletionPercentage; }
  // Past the end of the track: it no longer moves.
  bool stoppedForGood() const { return stopped_; }

  void Start() override;
  void Update() override;
  eng::Routine velocityRandomizer();

  const eng::Operations* operations() const override;

 private:
  void FindLines();
  float trackCompletionPercentage = 0;
  bool stopped_ = false;
  bool warnedLines_ = false;
  eng::Ref<eng::GameObject> startLine_, finishLine_;
};

}  // namespace slots
