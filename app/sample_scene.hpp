#pragma once
// A small scene for tests of the runner: a camera, a spinning square that
// counts its frames, and a routine that logs once a second.
#include "platform/engine/engine.hpp"

namespace slots {

inline constexpr const char* kSampleSceneName = "Sample";
void RegisterSampleScene(eng::Engine& engine);

}  // namespace slots
