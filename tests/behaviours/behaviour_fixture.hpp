#pragma once
// A headless engine at a fixed step with its log captured.
#include <gtest/gtest.h>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace slots_test {

struct BehaviourTest : ::testing::Test {
  eng::Engine e;
  eng::HeadlessRunner run{e};
  eng::LogCapture log{e.log()};

  // Frames of exactly `step` seconds.
  void Frames(int n, double step = 1.0 / 60.0) {
    run.SetStep(step);
    run.RunFrames(static_cast<uint64_t>(n));
  }
};

}  // namespace slots_test
