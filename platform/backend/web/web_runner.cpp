#include "platform/backend/web/web_runner.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "platform/backend/web/web_page.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/settings.hpp"

extern "C" void slots_page_ended();

namespace eng::web {
namespace {

WebRunner* gActive = nullptr;

}  // namespace

WebRunner* ActiveRunner() { return gActive; }

WebRunner::WebRunner(Engine& engine) : engine_(engine) {}

std::unique_ptr<WebRunner> WebRunner::Open(Engine& engine, std::string* error) {
  if (!slots_page_open()) {
    if (error) *error = "the page has no canvas with WebGL to draw the game on";
    return nullptr;
  }
  std::unique_ptr<WebRunner> r(new WebRunner(engine));
  r->renderer_ = std::make_unique<WebRenderer>(engine);
  r->sound_ = MakeWebSound(engine.log());
  engine.SetRenderer(r->renderer_.get());
  engine.application().SetOpenUrlHook([log = &engine.log()](const std::string& url) {
    // Only web addresses open, in a tab of their own.
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0)
      slots_page_open_url(url.c_str());
    else
      log->Write("not a web address, not opened: " + url);
  });
  gActive = r.get();
  return r;
}

WebRunner::~WebRunner() {
  quit_ = true;  // a frame already asked for does nothing
  engine_.SetRenderer(nullptr);
  engine_.application().SetOpenUrlHook(nullptr);
  if (gActive == this) gActive = nullptr;
}

void WebRunner::Start(std::function<void()> onQuit) {
  onQuit_ = std::move(onQuit);
  running_ = true;
  emscripten_request_animation_frame_loop(&WebRunner::Tick, this);
}

int WebRunner::Tick(double now, void* self) {
  auto* r = static_cast<WebRunner*>(self);
  if (r->quit_) return EM_FALSE;
  // The first frame steps a frame's worth; later ones the time since the last.
  const double dt = r->lastTime_ < 0 ? 1.0 / 60.0 : (now - r->lastTime_) / 1000.0;
  r->lastTime_ = now;
  r->Frame(static_cast<float>(std::clamp(dt, 0.0, 0.1)));
  return r->quit_ ? EM_FALSE : EM_TRUE;
}

void WebRunner::Frame(float dt) {
  if (quit_) return;
  const double start = slots_page_now();
  input_.Poll(engine_, renderer_->viewport());
  if (sound_ && engine_.sceneLoads() != lastSceneLoads_) {
    lastSceneLoads_ = engine_.sceneLoads();
    sound_->Prepare(engine_);  // every clip of the scene, synthesised before it is needed
  }
  engine_.Step(dt);
  if (sound_) sound_->Sync(engine_);
  if (const bool typing = engine_.gui().hasFocus(); typing != typing_) {
    typing_ = typing;
    slots_page_typing(typing ? 1 : 0);
  }
  lastMs_ = slots_page_now() - start;
  ++frames_;
  // A running mean over the last hundred frames or so.
  meanMs_ = frames_ == 1 ? lastMs_ : meanMs_ + (lastMs_ - meanMs_) / std::min<double>(static_cast<double>(frames_), 100.0);
  if (!told_ready_ && frames_ > 1 && renderer_->textures().loading() == 0) {
    told_ready_ = true;
    slots_page_ready();
  }
  if (engine_.application().quitRequested()) Quit();
}

void WebRunner::Quit() {
  if (quit_) return;
  quit_ = true;
  engine_.SendApplicationQuit();
  engine_.settings().Save();
  if (onQuit_) onQuit_();
  slots_page_ended();
}

void WebRunner::PageEvent(int kind) {
  switch (kind) {
    case 1:
    case 2: {
      const bool hide = kind == 1;
      if (hide == hidden_ || quit_) return;
      hidden_ = hide;
      engine_.SendApplicationPause(hide);
      if (hide) engine_.settings().Save();
      if (sound_) sound_->SetPaused(hide);
      // The animation frames stop while hidden; the first one back steps a
      // frame's worth rather than the whole time away.
      if (!hide) lastTime_ = -1;
      break;
    }
    case 3:
      if (quit_) return;
      quit_ = true;
      engine_.SendApplicationQuit();
      engine_.settings().Save();
      if (onQuit_) onQuit_();
      break;
    default: break;
  }
}

}  // namespace eng::web

extern "C" EMSCRIPTEN_KEEPALIVE void slots_web_page_event(int kind) {
  if (eng::web::WebRunner* r = eng::web::ActiveRunner()) r->PageEvent(kind);
}

// Figures for the page's checks: frames run and the mean frame time in ms.
extern "C" EMSCRIPTEN_KEEPALIVE double slots_web_frame_ms() {
  eng::web::WebRunner* r = eng::web::ActiveRunner();
  return r ? r->meanFrameMs() : 0;
}

// The drawing's share of it (building the frame, handing it to WebGL).
extern "C" EMSCRIPTEN_KEEPALIVE double slots_web_draw_ms() {
  eng::web::WebRunner* r = eng::web::ActiveRunner();
  return r ? r->renderer().meanDrawMs() : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE double slots_web_frames() {
  eng::web::WebRunner* r = eng::web::ActiveRunner();
  return r ? static_cast<double>(r->frames()) : 0;
}
