#pragma once
// The slot scene "Plomvale": reads assets/scenes/plomvale.json (the
// "machine" part through the machine content reader, the "scene" part for
// the object layout) and builds the slot screen around OrventSlots.
#include <string>

#include "platform/engine/engine.hpp"
#include "slot_engine/content/machine_content.hpp"

namespace slots {

inline constexpr const char* kPlomvaleSceneName = "Plomvale";
// The scene's content, below the assets folder.
inline constexpr const char* kPlomvaleContentName = "scenes/plomvale.json";

struct PlomvaleSceneOptions {
  // Another content file of the same schema ("machine" is required, "scene"
  // is optional and falls back to the scene's own layout); empty: the
  // scene's own file through the engine's resources.
  std::string contentPath;
};

// Registers the builder. Loading the scene with malformed content logs the
// reason and throws eng::ContentError (naming the file, the field and what
// was expected) before any object is created.
void RegisterPlomvaleScene(eng::Engine& engine, PlomvaleSceneOptions options = {});

// The machine part of the content the scene would use (same checks).
MachineContent LoadPlomvaleMachine(eng::Engine& engine, const PlomvaleSceneOptions& options);

}  // namespace slots
