/*
 * Runs the game in an SDL window or draws it offscreen to a PNG. Both paths check their options
 * first, open a session through Start, attach an SdlRunner to its engine and step frames, then
 * send the quit event while the session is still alive. A build without SDL gets versions of the
 * two entry points that print a message and return 1.
 */
#include "app/play_window.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "app/game_session.hpp"
#include "app/play.hpp"
#include "platform/engine/numeric.hpp"

#ifdef SLOTS_HAVE_SDL
#include "platform/backend/sdl/sdl_runner.hpp"
#include "platform/backend/sdl/spin_key.hpp"
#endif

namespace slots {

// Empty text is accepted and gives 600x1024. On bad text the outputs keep that default and the
// result is false, so callers must check it.
bool ParseWindowSize(const std::string& text, int* width, int* height, std::string* error) {
  *width = 600;
  *height = 1024;
  if (text.empty()) return true;
  const size_t x = text.find_first_of("xX");
  auto number = [](std::string_view s, int* out) {
    // The whole piece must be a number: "600px" stops at the p and is refused, as are an empty
    // piece and a value too large for an int.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && p == s.data() + s.size() && *out >= 1 && *out <= 8192;
  };
  int w = 0, h = 0;
  if (x == std::string::npos || !number(std::string_view(text).substr(0, x), &w) ||
      !number(std::string_view(text).substr(x + 1), &h)) {
    if (error) *error = "--size wants WIDTHxHEIGHT in pixels, each 1 to 8192, e.g. 600x1024; got \"" + text + "\"";
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

#ifdef SLOTS_HAVE_SDL

namespace {

// Prints the reason itself when the session cannot be opened, so callers just return 1 on an empty
// result.
std::optional<Session> Start(const PlayOptions& o, bool inMemory, bool advertising) {
  SessionOptions so;
  so.seed = o.seed;
  so.dataDir = o.dataDir;
  so.inMemorySettings = inMemory;
  so.logToStderr = o.verbose;
  so.startScene = PlayStartScene(o);
  so.gambleStake = o.stake;
  so.advertising = advertising;
  std::string error;
  auto session = OpenSession(so, &error);
  if (!session) std::cerr << "slots: " << error << "\n";
  return session;
}

constexpr const char* kNoDisplay =
    "slots: no display to open the game window on; use `slots play --headless`, "
    "`slots play --screenshot FILE`, or run it under `xvfb-run`\n";

// No X or Wayland display and no video driver asked for: say so before the
// video system starts probing (and printing errors of its own).
bool DisplayAvailable() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* v = std::getenv(var); v && *v) return true;
  return false;
}

}  // namespace

// The display and the size are checked before the session is opened, because opening it takes the
// data folder's lock and loads the start scene.
int RunWindowed(const PlayOptions& o) {
  if (!DisplayAvailable()) {
    std::cerr << kNoDisplay;
    return 1;
  }
  // Without --size these stay 0 and go to the runner as such; the 600x1024 default is not applied
  // here.
  int w = 0, h = 0;
  std::string error;
  if (!o.size.empty() && !ParseWindowSize(o.size, &w, &h, &error)) {
    std::cerr << "slots: " << error << "\n";
    return 1;
  }
  auto session = Start(o, false, true);
  if (!session) return 1;
  eng::Engine& e = *session->engine;
  eng::sdl::SdlRunOptions ro;
  ro.windowWidth = w;
  ro.windowHeight = h;
  ro.audioChatter = o.verbose;
  bool noDisplay = false;
  auto runner = eng::sdl::SdlRunner::Open(e, ro, &error, &noDisplay);
  if (!runner) {
    if (noDisplay)
      std::cerr << kNoDisplay;
    else
      std::cerr << "slots: " << error << "\n";
    return 1;
  }
  if (o.seconds > 0) {
    const double end = e.time().time + o.seconds;
    while (e.time().time < end && runner->Frame(std::min(0.1f, 1.0f / 60.0f))) {
    }
  } else {
    runner->Run();
  }
  e.SendApplicationQuit();
  return 0;
}

int RunScreenshot(const PlayOptions& o) {
  int w = 0, h = 0;
  std::string error;
  if (!ParseWindowSize(o.size, &w, &h, &error)) {
    std::cerr << "slots: " << error << "\n";
    return 1;
  }
  // Written as a negated comparison so that NaN is refused too.
  if (!(o.after >= 0) || o.after > 3600) {
    std::cerr << "slots: --after wants 0 to 3600 seconds\n";
    return 1;
  }
  // A screenshot never touches the player's stored game unless a data folder is named.
  // Without a data folder a picture is of the game alone; with one it is the
  // player's game, advertising included.
  auto session = Start(o, o.dataDir.empty(), !o.dataDir.empty());
  if (!session) return 1;
  eng::Engine& e = *session->engine;
  eng::sdl::SdlRunOptions ro;
  ro.offscreen = true;
  ro.audio = false;
  ro.windowWidth = w;
  ro.windowHeight = h;
  auto runner = eng::sdl::SdlRunner::Open(e, ro, &error);
  if (!runner) {
    std::cerr << "slots: " << error << "\n";
    return 1;
  }
  const double step = 1.0 / 60.0;
  // Rounds up to whole frames of 1/60 s: 2 seconds make 120 frames. Taking off 1e-9 keeps a
  // rounding error just above 120 from adding a frame, and the minimum of 1 means --after 0 still
  // draws something.
  const int frames = std::max(1, eng::TruncSat<int>(std::ceil(o.after / step - 1e-9)));
  // 0.5 seconds becomes frame 30, and -1 matches no frame. A time at or past the end never comes
  // up: with 120 frames, a spin at 3 seconds would be frame 180.
  const int spinFrame = o.spinAt >= 0 ? eng::TruncSat<int>(std::ceil(o.spinAt / step - 1e-9)) : -1;
  const int tapFrame = o.tapAt >= 0 ? eng::TruncSat<int>(std::ceil(o.tapAt / step - 1e-9)) : -1;
  for (int i = 0; i < frames; ++i) {
    // Input goes in before the frame of the same number is run. A missing spin button is only
    // reported; the picture is still taken.
    if (i == spinFrame && !eng::sdl::PressSpinButton(e))
      std::cerr << "slots: --spin-at: the scene has no spin button on screen\n";
    if (i == tapFrame)
      e.input().InjectTap({static_cast<float>(e.screen().width) / 2, static_cast<float>(e.screen().height) / 2});
    runner->Frame(static_cast<float>(step), i + 1 < frames);
  }
  if (!runner->SavePng(o.screenshot, &error)) {
    std::cerr << "slots: " << error << "\n";
    return 1;
  }
  std::cout << "saved " << o.screenshot << " (" << w << "x" << h << ", " << frames << " frames)\n";
  e.SendApplicationQuit();
  return 0;
}

#else

int RunWindowed(const PlayOptions&) {
  std::cerr << "slots: this build has no window backend (SDL2 was not found); run `slots play --headless`\n";
  return 1;
}

int RunScreenshot(const PlayOptions&) {
  std::cerr << "slots: this build has no window backend (SDL2 was not found), so it cannot take screenshots\n";
  return 1;
}

#endif

}  // namespace slots
