/*
 * Moves one runner to the right and publishes how far it has come. Start resolves the references
 * and launches velocityRandomizer, which does nothing but change newVelocity; Update eases
 * Velocity towards that value and moves newPos. The resulting completion is what Game reads to
 * hand out places.
 */
#include "horse_race/horse.hpp"

#include "horse_race/game.hpp"
#include "horse_race/track_manager.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/operations.hpp"
#include "platform/engine/time.hpp"

namespace slots {

void Horse::Start() {
  if (!trackManager) trackManager = engine().FindObjectOfType<TrackManager>();
  if (!game) game = engine().FindObjectOfType<Game>();
  if (!runAnimation) runAnimation = gameObject().GetComponentInChildren<eng::Animation>(true);
  newPos = transform().position();
  collisionSphere.Center = {newPos.x, newPos.y};
  // It stands until the race starts.
  if (eng::Animation* a = runAnimation.get()) a->speed = Velocity * AnimationSpeedDelta;
  StartCoroutine(velocityRandomizer(), "velocityRandomizer");
}

eng::Routine Horse::velocityRandomizer() {
  // Loops without end, drawing a target before each wait, so the hold time always belongs to the
  // speed just drawn.
  for (;;) {
    newVelocity = random().Range(kMinTargetSpeed, kMaxTargetSpeed);
    co_await eng::Wait(random().Range(kMinSpeedHold, kMaxSpeedHold));
  }
}

void Horse::FindLines() {
  if (!startLine_) startLine_ = engine().FindWithTag("StartLine");
  if (!finishLine_) finishLine_ = engine().FindWithTag("FinishLine");
  if ((!startLine_ || !finishLine_) && !warnedLines_) {
    warnedLines_ = true;
    log().Warning("Horse: no object tagged \"StartLine\" or \"FinishLine\"; the race cannot be finished");
  }
}

void Horse::Update() {
  const Game* g = game.get();
  // The target keeps changing while the runner stands, so the first moving frame starts from speed
  // 0 towards whichever target is current.
  if (stopped_ || !g || !g->IsStarted) return;
  const float dt = deltaTime();
  const RunnerStep step = StepRunner(Velocity, newVelocity, newPos.x, dt);
  Velocity = step.velocity;
  newPos.x = step.x;
  transform().SetPosition(newPos);

  const eng::Vec3 at = transform().position();
  const eng::Transform* parent = transform().parent();
  // The track width is scaled by the direct parent's x scale alone: a width of 17 under a scale of
  // 2 stops the runner at 34.
  const float parentScale = parent ? parent->localScale().x : 1.0f;
  const TrackManager* track = trackManager.get();
  if (track && at.x >= track->trackWidth * parentScale) stopped_ = true;

  collisionSphere.Center = {at.x, at.y};
  if (eng::Animation* a = runAnimation.get()) a->speed = Velocity * AnimationSpeedDelta;

  // Repeated each frame until both lines are found; the warning is logged once. It comes after the
  // stop test, so the frame in which the runner stops still updates its completion, which then
  // stays fixed.
  FindLines();
  if (const eng::GameObject* s = startLine_.get())
    if (const eng::GameObject* f = finishLine_.get())
      trackCompletionPercentage =
          TrackCompletion(collisionSphere.Radius, at.x, s->transform().position().x, f->transform().position().x);
}

const eng::Operations* Horse::operations() const {
  static const eng::Operations ops = eng::Operations().Add("velocityRandomizer", &Horse::velocityRandomizer);
  return &ops;
}

}  // namespace slots
