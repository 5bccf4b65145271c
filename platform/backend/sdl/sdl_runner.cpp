/*
 * Opens an SDL window with a renderer, sound and input, attaches them to an engine and drives its
 * frames until the window closes or the game quits. Open builds the parts in dependency order and
 * returns a finished runner or null; the destructor copes with a half-built one, so an early
 * failure needs no cleanup of its own. A frame drains SDL's event queue, steps the engine, which
 * draws through the attached renderer, then syncs the sound and presents. Run repeats that,
 * feeding the measured length of one frame into the next.
 */
#include "platform/backend/sdl/sdl_runner.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>

#include "platform/backend/sdl/sdl_audio.hpp"
#include "platform/backend/sdl/sdl_input.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"

namespace eng::sdl {

SdlRunner::SdlRunner(Engine& engine, const SdlRunOptions& o) : engine_(engine), options_(o) {}

std::unique_ptr<SdlRunner> SdlRunner::Open(Engine& engine, const SdlRunOptions& o, std::string* error, bool* noDisplay) {
  // The null pointer it returns converts to an empty unique_ptr. Once r exists, returning early
  // also destroys it, which releases whatever was opened so far.
  auto fail = [&](std::string why, bool display) {
    if (error) *error = std::move(why);
    if (noDisplay) *noDisplay = display;
    return nullptr;
  };
  if (noDisplay) *noDisplay = false;
  // Override priority beats a driver named in the environment. The hint has to be set before
  // SDL_Init, which picks the driver.
  if (o.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  // Touches arrive as touches only; the engine turns them into presses when the game asks.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // SDL reads this when a texture is created, so it must be set before the first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // SDL opens D-Bus at start-up; nothing else here uses it, so close it with SDL
  // (otherwise its allocations outlive the library and read as leaks). An
  // environment setting, because SDL reads it after it has dropped its hints.
  setenv("SDL_SHUTDOWN_DBUS_ON_QUIT", "1", 0);
  // The software renderer draws into the window's own pixels; without this SDL
  // would back them with a GL texture, which an offscreen run has no use for.
  if (o.offscreen || o.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<SdlRunner> r(new SdlRunner(engine, o));
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("cannot start the video system: ") + SDL_GetError(), true);
  r->sdlStarted_ = true;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // The environment can select a driver that shows nothing. A run that asked for a visible window
  // is refused here instead of playing unseen.
  if (!o.offscreen && (driver == "offscreen" || driver == "dummy"))
    return fail("no display to open a window on", true);

  int w = o.windowWidth, h = o.windowHeight;
  const int lw = engine.screen().width, lh = engine.screen().height;
  if (w <= 0 || h <= 0) {
    w = lw;
    h = lh;
    SDL_Rect usable;
    // Only the height is tested; the width shrinks by the same factor. With a 600 × 1024 screen
    // and 1000 usable rows, 1000 < 1084, so s = 940 / 1024 and the window becomes 550 × 940.
    if (!o.offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200 && usable.h < h + 60) {
      const float s = static_cast<float>(usable.h - 60) / static_cast<float>(h);
      w = std::max(1, static_cast<int>(static_cast<float>(w) * s));
      h = std::max(1, static_cast<int>(static_cast<float>(h) * s));
    }
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable && !o.offscreen) flags |= SDL_WINDOW_RESIZABLE;
  r->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!r->window_) return fail(std::string("cannot open the game window: ") + SDL_GetError(), false);
  if (!o.offscreen) SDL_SetWindowMinimumSize(r->window_, 150, 256);

  const bool software = o.software || o.offscreen;
  if (!software) {
    r->sdlRenderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  }
  // Reached with no renderer yet, either because software was asked for or because the accelerated
  // one could not be created.
  if (!r->sdlRenderer_) r->sdlRenderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!r->sdlRenderer_) return fail(std::string("cannot create a renderer: ") + SDL_GetError(), false);
  SDL_RendererInfo info;
  // Asks what was granted, not what was requested: Run paces itself by delays when this stays
  // false.
  if (SDL_GetRendererInfo(r->sdlRenderer_, &info) == 0) r->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

  r->renderer_ = std::make_unique<SdlRenderer>(r->sdlRenderer_, engine, o.fontOverride);
  r->input_ = std::make_unique<SdlInput>();
  if (o.audio) r->audio_ = std::make_unique<SdlAudio>(engine.log(), !o.audioChatter);
  // Uses both renderer_ and input_ unchecked, so it must come after they are built.
  r->HandleResize();
  engine.SetRenderer(r->renderer_.get());
  if (!o.offscreen) {
    engine.application().SetOpenUrlHook([log = &engine.log()](const std::string& url) {
      // Only web addresses go to the system's browser.
      if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
        if (SDL_OpenURL(url.c_str()) != 0) log->Write(std::string("cannot open the web address: ") + SDL_GetError());
      } else {
        log->Write("not a web address, not opened: " + url);
      }
    });
    SDL_StartTextInput();
  }
  return r;
}

// The engine outlives the runner, so it must first let go of the renderer and the hook.
// SdlRenderer goes before the SDL_Renderer it draws with, then the window, and SDL itself after
// them, if it was started.
SdlRunner::~SdlRunner() {
  if (renderer_) engine_.SetRenderer(nullptr);
  if (window_ && !options_.offscreen) engine_.application().SetOpenUrlHook(nullptr);
  audio_.reset();
  renderer_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

// Window sizes are in points but drawing is in pixels, and the two differ on high-density
// displays. A 600-point window with 1200 output pixels gives a scale of 2; a zero window size
// falls back to 1.
void SdlRunner::HandleResize() {
  renderer_->UpdateOutputSize();
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
  input_->SetPointScale(ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f,
                        wh > 0 ? static_cast<float>(oh) / static_cast<float>(wh) : 1.0f);
}

// Refits at once rather than waiting for the size event, so a frame read back right afterwards has
// the new layout once drawn.
void SdlRunner::SetWindowSize(int width, int height) {
  SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
  HandleResize();
}

// Empties the whole queue even after a close request. closed_ is not reset, so later calls keep
// returning false.
bool SdlRunner::PumpEvents() {
  input_->BeginFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: closed_ = true; break;
      case SDL_WINDOWEVENT:
        // SIZE_CHANGED also reports changes made through SDL_SetWindowSize, which the RESIZED
        // event leaves out.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) HandleResize();
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) engine_.SendApplicationPause(true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED) engine_.SendApplicationPause(false);
        break;
      case SDL_APP_WILLENTERBACKGROUND: engine_.SendApplicationPause(true); break;
      case SDL_APP_DIDENTERFOREGROUND: engine_.SendApplicationPause(false); break;
      // The letterbox is fetched per event, so input queued behind a resize is translated with the
      // new fit.
      default: input_->Handle(e, engine_, renderer_->letterbox()); break;
    }
  }
  return !closed_;
}

// A closed window ends the frame before the step, while a quit asked for by the game is reported
// after its last picture was handled.
bool SdlRunner::Frame(float dt, bool present) {
  if (!PumpEvents()) return false;
  // lastSceneLoads_ starts at -1, so a count of zero already differs on the first frame.
  if (audio_ && engine_.sceneLoads() != lastSceneLoads_) {
    lastSceneLoads_ = engine_.sceneLoads();
    audio_->Prepare(engine_);  // every clip of the scene, synthesised before it is needed
  }
  if (engine_.screen().neverSleep) SDL_DisableScreenSaver();
  engine_.Step(dt);
  if (audio_) audio_->Sync(engine_);
  if (present) Present();
  return !engine_.application().quitRequested();
}

void SdlRunner::Present() { SDL_RenderPresent(sdlRenderer_); }

// The first frame has no measurement and uses 1/60 s. After a two-second stall the engine advances
// by just 0.1 s, so game time falls behind the clock rather than jumping.
void SdlRunner::Run() {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  float dt = 1.0f / 60.0f;
  for (;;) {
    if (!Frame(std::min(dt, 0.1f))) break;
    // A target of 30 gives 30, 120 is cut to 60, and zero or less means 60.
    const int fps = engine_.application().targetFrameRate > 0 ? std::min(engine_.application().targetFrameRate, 60) : 60;
    if (!vsync_) {
      // No vsync: hold the frame rate at the target rather than spin.
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / freq;
      // At 60 fps with 5 ms spent, 11.67 ms remain and the delay is truncated to 11 ms. A
      // remainder of 1 ms or less is not slept.
      const double wait = 1.0 / fps - spent;
      if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    }
    // Taken after the delay, so dt covers the waiting as well as the work.
    const Uint64 now = SDL_GetPerformanceCounter();
    dt = static_cast<float>(static_cast<double>(now - last) / freq);
    last = now;
  }
}

// Sizes are output pixels, which can exceed the window's size. On failure the vector is empty and
// both sizes are 0. Call it before Present, since SDL does not keep the drawn picture valid after
// presenting.
std::vector<uint32_t> SdlRunner::ReadPixels(int* width, int* height) const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
  std::vector<uint32_t> px(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)));
  if (!px.empty() && SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0) px.clear();
  if (width) *width = px.empty() ? 0 : w;
  if (height) *height = px.empty() ? 0 : h;
  return px;
}

bool SdlRunner::SavePng(const std::string& path, std::string* error) const {
  int w = 0, h = 0;
  std::vector<uint32_t> px = ReadPixels(&w, &h);
  if (px.empty()) {
    if (error) *error = std::string("cannot read the frame back: ") + SDL_GetError();
    return false;
  }
  // The surface borrows px instead of copying it, so px must live until SDL_FreeSurface, which
  // leaves the pixels alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok && error) *error = "cannot write " + path + ": " + IMG_GetError();
  SDL_FreeSurface(s);
  return ok;
}

const RenderStats& SdlRunner::stats() const { return renderer_->stats(); }

std::string SdlRunner::videoDriver() const { return SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : ""; }

std::string SdlRunner::rendererName() const {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(sdlRenderer_, &info) == 0 && info.name ? info.name : "";
}

}  // namespace eng::sdl
