#pragma once
// `slots scene check FILE` and `slots scene dump NAME`: a scene file checked
// without running it, and a scene's tree written back in the scene format.
#include <cstdint>
#include <optional>
#include <string>

namespace slots {

struct SceneToolOptions {
  std::string file;         // check: the scene or template file
  std::string scene;        // dump: the scene's name
  std::string out;          // dump: write here instead of stdout
  std::optional<int> frames;  // dump: run the scene this many frames first
  uint64_t seed = 1;
};

// Each prints one line and returns 1 on a bad file or name, 0 otherwise.
int RunSceneCheck(const SceneToolOptions& o);
int RunSceneDump(const SceneToolOptions& o);

}  // namespace slots
