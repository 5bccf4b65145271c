#pragma once
// The race camera: it waits until the backed horse reaches the middle of the
// view, then follows it with a speed that changes by at most 30 % a frame,
// and stops for good on the finish line.
#include "platform/engine/behaviour.hpp"

namespace slots {

class Horse;

class CameraFollowHorse : public eng::Behaviour {
 public:
  eng::Ref<Horse> horse;  // none until the race starts
  bool startFollowing = false;
  float cameraSpeed = 5;
  float maxSpeedChange = 0;
  float currentSpeedChange = 0;

  void Follow(Horse& h) { horse = &h; }
  // After the horses have moved this frame.
  void LateUpdate() override;

 private:
  eng::Ref<eng::GameObject> finishLine_;
};

}  // namespace slots
