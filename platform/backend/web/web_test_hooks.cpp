// What the browser test asks the page (tests/web): the scene on screen and
// where an object shows. Read-only: nothing here changes the game.
#include <emscripten.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/backend/sdl/spin_key.hpp"
#include "platform/backend/web/web_runner.hpp"

namespace {

std::optional<eng::Vec2> WindowPoint(const char* path) {
  eng::web::WebRunner* runner = eng::web::ActiveRunner();
  if (!runner || !path) return std::nullopt;
  const auto screen = eng::sdl::ObjectScreenPoint(runner->engine(), path);
  if (!screen) return std::nullopt;
  return runner->renderer().viewport().ScreenToWindow(*screen);
}

}  // namespace

extern "C" {

// The active scene's name ("" before the game runs).
EMSCRIPTEN_KEEPALIVE const char* slots_web_scene() {
  static std::string name;
  eng::web::WebRunner* runner = eng::web::ActiveRunner();
  name = runner ? runner->engine().activeScene() : std::string();
  return name.c_str();
}

// Where the object at `path` shows on the canvas (its pixels, top-left
// origin); NaN while it is not shown.
EMSCRIPTEN_KEEPALIVE double slots_web_object_x(const char* path) {
  const auto p = WindowPoint(path);
  return p ? p->x : std::numeric_limits<double>::quiet_NaN();
}

EMSCRIPTEN_KEEPALIVE double slots_web_object_y(const char* path) {
  const auto p = WindowPoint(path);
  return p ? p->y : std::numeric_limits<double>::quiet_NaN();
}

}
