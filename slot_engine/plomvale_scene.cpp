#include "slot_engine/plomvale_scene.hpp"

#include "platform/engine/json_content.hpp"
#include "platform/engine/scene_file.hpp"
#include "slot_engine/scene_types.hpp"

namespace slots {

void RegisterPlomvaleScene(eng::Engine& engine, PlomvaleSceneOptions options) {
  RegisterSlotComponentTypes();
  std::function<void(nlohmann::json&)> edit;
  if (!options.contentPath.empty()) {
    // Another machine in the scene: its file is checked on its own (messages
    // name it and its fields), then its fields replace the scene's.
    edit = [path = options.contentPath](nlohmann::json& scene) {
      const nlohmann::json machine = eng::LoadJsonFile(path);
      (void)ParseMachineContent(machine, path);
      ApplyMachineDocument(scene, machine);
    };
  }
  eng::RegisterSceneFile(engine, kPlomvaleSceneName, kPlomvaleContentName, std::move(edit));
}

MachineContent LoadPlomvaleMachine(eng::Engine& engine, const PlomvaleSceneOptions& options) {
  if (!options.contentPath.empty()) return LoadMachineContent(options.contentPath);
  const auto path = engine.resources().Resolve(kPlomvaleContentName);
  if (!path) throw eng::ContentError(std::string(kPlomvaleContentName) + ": not a resource name");
  return LoadMachineContent(path->string());
}

}  // namespace slots
