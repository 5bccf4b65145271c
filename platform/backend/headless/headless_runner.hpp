#pragma once
// Runs the engine without a window at a fixed step: tests, simulation and
// automation. With a fixed seed everything it does is deterministic.
#include <cstdint>
#include <functional>

#include "platform/engine/engine.hpp"

namespace eng {

class HeadlessRunner {
 public:
  explicit HeadlessRunner(Engine& engine, double step = 1.0 / 60.0) : engine_(engine), step_(step) {}

  double step() const { return step_; }
  void SetStep(double s) { step_ = s > 0 ? s : step_; }

  // Runs n frames (stops early when the game asks to quit).
  void RunFrames(uint64_t n);
  // Runs frames until `seconds` of game time have passed.
  void RunSeconds(double seconds);
  // Runs frames until the predicate holds or maxSeconds pass; true if it held.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds);

  uint64_t framesRun() const { return frames_; }

 private:
  Engine& engine_;
  double step_;
  uint64_t frames_ = 0;
};

}  // namespace eng
