#pragma once
// The game in an SDL window (or SDL's offscreen driver): owns SDL, the
// window, the renderer, the sound and the event translation, and drives the
// engine's frames. The engine must outlive the runner.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/render_stats.hpp"
#include "platform/engine/engine.hpp"

struct SDL_Window;
struct SDL_Renderer;

namespace eng::sdl {

class SdlRenderer;
class SdlAudio;
class SdlInput;

struct SdlRunOptions {
  bool offscreen = false;  // SDL's offscreen video driver and the software renderer; no display needed
  bool software = false;   // the software renderer even with a display
  bool audio = true;
  // Lets the sound libraries' own messages about the device through to stderr.
  bool audioChatter = false;
  int windowWidth = 0;     // 0: 600 × 1024, shrunk to fit the display
  int windowHeight = 0;
  bool resizable = true;
  bool vsync = true;
  std::string title = "Dravolk Slots";
  std::string fontOverride;  // a .ttf file; SLOTS_FONT does the same
};

class SdlRunner {
 public:
  // Nothing when SDL cannot start, with a one-line reason in *error.
  // *noDisplay is set when the reason is that there is no display to open a window on.
  static std::unique_ptr<SdlRunner> Open(Engine& engine, const SdlRunOptions& options, std::string* error,
                                         bool* noDisplay = nullptr);
  ~SdlRunner();
  SdlRunner(const SdlRunner&) = delete;
  SdlRunner& operator=(const SdlRunner&) = delete;

  // Handles the queued window and input events; false once the window was closed.
  bool PumpEvents();
  // One frame of `dt` seconds: events, the engine's step (which draws), the
  // sound, then the picture is shown unless `present` is false (read it back
  // first). False once the window was closed or the game quit.
  bool Frame(float dt, bool present = true);
  void Present();
  // Runs until the window closes or the game quits, frame time from the
  // clock (clamped to 0.1 s), at the display's refresh or at most 60 fps.
  void Run();

  // The frame drawn last, ARGB8888, row by row from the top; width × height pixels.
  std::vector<uint32_t> ReadPixels(int* width, int* height) const;
  bool SavePng(const std::string& path, std::string* error) const;
  // Changes the window's size (the logical screen stays; the picture is letterboxed).
  void SetWindowSize(int width, int height);

  const RenderStats& stats() const;
  SdlRenderer& renderer() { return *renderer_; }
  SdlAudio* audio() { return audio_.get(); }
  std::string videoDriver() const;
  std::string rendererName() const;
  bool vsync() const { return vsync_; }

 private:
  SdlRunner(Engine& engine, const SdlRunOptions& o);
  void HandleResize();
  Engine& engine_;
  SdlRunOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<SdlAudio> audio_;
  std::unique_ptr<SdlInput> input_;
  bool vsync_ = false;
  bool sdlStarted_ = false;
  bool closed_ = false;
  int lastSceneLoads_ = -1;
};

}  // namespace eng::sdl
