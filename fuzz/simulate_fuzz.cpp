// libFuzzer target over `slots simulate --content FILE` in both modes: each
// input is the content file, played for a few paid spins by the game-mode
// simulator (the real machine through frames) and by the math mode. Both
// must end with a report or their one-line error; a crash, a hang, a
// sanitizer report or an exit status other than 0, 1 or 2 is a fault.
// Run with -close_fd_mask=3 to keep the reports and error lines quiet.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/simulate_game.hpp"
#include "app/simulate_math.hpp"

namespace {

const std::string& ScratchFile() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("slots-simfuzz-" + std::to_string(::getpid()) + ".json")).string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(ScratchFile().c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;
  slots::SimOptions o;
  o.spins = 3;
  o.seed = 1;
  o.progress = false;
  o.contentPath = ScratchFile();
  for (const bool math : {false, true}) {
    const int code = math ? slots::RunMathSimulation(o) : slots::RunGameSimulation(o);
    if (code < 0 || code > 2) std::abort();
  }
  return 0;
}
