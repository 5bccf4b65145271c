/*
 * Steps the engine by a fixed amount for a frame count, a time span or until a condition holds,
 * stopping once the application asks to quit.
 */
#include "platform/backend/headless/headless_runner.hpp"

#include <cmath>

namespace eng {

void HeadlessRunner::RunFrames(uint64_t n) {
  for (uint64_t i = 0; i < n && !engine_.application().quitRequested(); ++i) {
    engine_.Step(static_cast<float>(step_));
    ++frames_;
  }
}

void HeadlessRunner::RunSeconds(double seconds) {
  // Written this way round so that NaN is refused too.
  if (!(seconds > 0)) return;
  // Frames are counted, not summed, so float steps never drift a frame.
  double frames = std::ceil(seconds / step_ - 1e-9);
  RunFrames(static_cast<uint64_t>(std::min(frames, 1e12)));
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& done, double maxSeconds) {
  double limit = std::ceil(maxSeconds / step_);
  for (double i = 0; i < limit; ++i) {
    if (done()) return true;
    if (engine_.application().quitRequested()) return false;
    engine_.Step(static_cast<float>(step_));
    ++frames_;
  }
  // Asked once more, so a condition met by the last step counts.
  return done();
}

}  // namespace eng
