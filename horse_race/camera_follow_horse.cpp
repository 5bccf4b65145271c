/*
 * After the horses have moved, this shifts the camera along x alone, leaving y and z as they were.
 * The horse comes from Follow and each new speed from StepCameraSpeed.
 */
#include "horse_race/camera_follow_horse.hpp"

#include "horse_race/horse.hpp"
#include "horse_race/race_rules.hpp"
#include "platform/engine/engine.hpp"

namespace slots {

void CameraFollowHorse::LateUpdate() {
  const Horse* h = horse.get();
  if (!h) return;
  eng::Transform& t = transform();
  eng::Vec3 c = t.position();
  const float horseX = h->transform().position().x;
  const float dt = deltaTime();
  // A frame that took no time has no speed to reach the horse with.
  if (startFollowing && dt > 0) {
    const CameraSpeedStep step = StepCameraSpeed(cameraSpeed, horseX, c.x, dt);
    maxSpeedChange = step.maxChange;
    currentSpeedChange = step.speedChange;
    cameraSpeed = step.speed;
    c.x += cameraSpeed * dt;
    t.SetPosition(c);
  }
  // Tested after the speed step, so the frame that starts the chase just snaps to the horse and
  // the first speed step comes a frame later.
  if (!startFollowing && horseX >= c.x) {
    startFollowing = true;
    c.x = horseX;
    t.SetPosition(c);
  }
  if (!finishLine_) finishLine_ = engine().FindWithTag("FinishLine");
  if (const eng::GameObject* f = finishLine_.get()) {
    const float end = f->transform().position().x;
    // A step can overshoot the line, so the camera is put back on it before it is disabled.
    if (c.x >= end) {
      c.x = end;
      t.SetPosition(c);
      SetEnabled(false);
    }
  }
}

}  // namespace slots
