#pragma once
// The game on a web page: the page's canvas, input and sound, and the frame
// loop on the browser's animation frame. Each frame takes the page's input,
// steps the engine by the time since the last frame (at most 0.1 s, as on
// the desktop: a tab the browser held back does not jump timers ahead), draws
// and sounds. A hidden page pauses the game like a phone's home button;
// closing the tab saves like a quit.
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/web/web_input.hpp"
#include "platform/backend/web/web_renderer.hpp"
#include "platform/backend/web/web_services.hpp"
#include "platform/engine/engine.hpp"

namespace eng::web {

class WebRunner {
 public:
  // Nothing, with a one-line reason in *error, when the page has no canvas or WebGL.
  static std::unique_ptr<WebRunner> Open(Engine& engine, std::string* error);
  ~WebRunner();
  WebRunner(const WebRunner&) = delete;
  WebRunner& operator=(const WebRunner&) = delete;

  // Starts the frame loop and returns; the browser calls back every frame.
  // `onQuit` runs once when the game quits or the page goes away.
  void Start(std::function<void()> onQuit);
  // One frame of `dt` seconds (the loop's step; tests of the page call it too).
  void Frame(float dt);
  // The page's lifecycle: 1 hidden, 2 shown, 3 going away.
  void PageEvent(int kind);

  uint64_t frames() const { return frames_; }
  // Milliseconds the last frames took on the page's clock (input, step,
  // drawing and sound; the browser's own compositing not included): the
  // running mean and the latest.
  double meanFrameMs() const { return meanMs_; }
  double lastFrameMs() const { return lastMs_; }
  WebRenderer& renderer() { return *renderer_; }
  Engine& engine() { return engine_; }

 private:
  explicit WebRunner(Engine& engine);
  static int Tick(double now, void* self);
  void Quit();

  Engine& engine_;
  std::unique_ptr<WebRenderer> renderer_;
  WebInput input_;
  std::unique_ptr<WebSound> sound_;
  std::function<void()> onQuit_;
  bool running_ = false;
  bool quit_ = false;
  bool hidden_ = false;
  bool told_ready_ = false;
  bool typing_ = false;
  double lastTime_ = -1;
  int lastSceneLoads_ = -1;
  uint64_t frames_ = 0;
  double meanMs_ = 0, lastMs_ = 0;
};

// The runner the page's events reach (one page, one game).
WebRunner* ActiveRunner();

}  // namespace eng::web
