// libFuzzer target over a machine file (`slots simulate --content`): the JSON
// reading, the machine's fields and the whole scene built with that machine
// in a headless engine. Any
// input must end in a built scene or one eng::ContentError; every other
// exception, crash, hang or sanitizer report is a fault.
//
//   scripts/fuzz [SECONDS]     builds build/fuzz and runs this target
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/json_content.hpp"
#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/plomvale_scene.hpp"

namespace {

// The scene reads its content from a file: one per fuzzing process.
const std::string& ScratchFile() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("slots-fuzz-" + std::to_string(::getpid()) + ".json")).string();
  return path;
}

bool WriteScratch(std::string_view text) {
  FILE* f = std::fopen(ScratchFile().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc;
  try {
    doc = eng::ParseJsonContent(text, "fuzz.json");
    slots::ParseMachineContent(doc, "fuzz.json");
  } catch (const eng::ContentError&) {
    return 0;
  }
  // A machine the reader accepts goes on to the scene, played in its layout.
  if (!WriteScratch(text)) return 0;
  eng::Engine engine;
  engine.log().ClearSinks();
  slots::RegisterPlomvaleScene(engine, slots::PlomvaleSceneOptions{ScratchFile()});
  try {
    engine.LoadSceneNow(slots::kPlomvaleSceneName);
  } catch (const eng::ContentError&) {
    return 0;
  }
  eng::HeadlessRunner(engine).RunFrames(2);  // the start routine and a frame
  return 0;
}
