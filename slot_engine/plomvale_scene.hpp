#pragma once
// The slot scene "Plomvale": the scene file assets/scenes/plomvale.json (the
// slot screen around OrventSlots on "SlotCamera"), loaded by the engine's
// scene-file loader.
#include <string>

#include "platform/engine/engine.hpp"
#include "slot_engine/content/machine_content.hpp"

namespace slots {

inline constexpr const char* kPlomvaleSceneName = "Plomvale";
// The scene's content, below the assets folder.
inline constexpr const char* kPlomvaleContentName = "scenes/plomvale.json";

struct PlomvaleSceneOptions {
  // A machine file ({"machine": {...}}, the machine's fields of OrventSlots)
  // played in the scene's own layout; empty: the scene's own machine.
  std::string contentPath;
};

// Registers the scene. Loading it with malformed content logs the reason and
// throws eng::ContentError (naming the file, the field and what was
// expected) before any object is created.
void RegisterPlomvaleScene(eng::Engine& engine, PlomvaleSceneOptions options = {});

// The machine part of the content the scene would use (same checks).
MachineContent LoadPlomvaleMachine(eng::Engine& engine, const PlomvaleSceneOptions& options);

}  // namespace slots
