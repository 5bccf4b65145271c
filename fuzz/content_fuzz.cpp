// libFuzzer target over a machine file (`slots simulate --content`): the JSON
// reading, the machine's fields and the whole scene built with that machine
// in a headless engine. Any
// input must end in a built scene or one eng::ContentError; every other
// exception, crash, hang or sanitizer report is a fault.
//
// The slot scene's own file is read once: each input goes through what the
// scene's loader does with a machine file (its fields put into the scene's
// OrventSlots, the whole scene checked, built and started), without reading
// the same large file again for every input.
//
//   scripts/fuzz [SECONDS]     builds build/fuzz and runs this target
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/scene_file.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/plomvale_scene.hpp"
#include "slot_engine/scene_types.hpp"

namespace {

// The shipped scene document, as its loader reads it.
const nlohmann::json& SlotScene() {
  static const nlohmann::json doc = [] {
    slots::RegisterSlotComponentTypes();
    eng::Engine engine;
    const auto path = engine.resources().Resolve(slots::kPlomvaleContentName);
    if (!path) return nlohmann::json();
    return eng::LoadJsonFile(path->string());
  }();
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const nlohmann::json& shipped = SlotScene();
  if (shipped.is_null()) __builtin_trap();  // the assets are not where the build says
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json machine;
  try {
    machine = eng::ParseJsonContent(text, "fuzz.json");
    slots::ParseMachineContent(machine, "fuzz.json");
  } catch (const eng::ContentError&) {
    return 0;
  }
  // A machine the reader accepts goes on to the scene, played in its layout.
  eng::Engine engine;
  engine.log().ClearSinks();
  std::shared_ptr<const eng::ScenePlan> plan;
  try {
    nlohmann::json scene = shipped;
    slots::ApplyMachineDocument(scene, machine);
    plan = eng::ParseScene(scene, "plomvale.json", eng::SceneFileOptions{&engine});
  } catch (const eng::ContentError&) {
    return 0;
  }
  engine.RegisterScene(slots::kPlomvaleSceneName, [plan](eng::Engine& e) { eng::BuildScene(e, *plan); });
  try {
    engine.LoadSceneNow(slots::kPlomvaleSceneName);
  } catch (const eng::ContentError&) {
    return 0;
  }
  eng::HeadlessRunner(engine).RunFrames(2);  // the start routine and a frame
  return 0;
}
