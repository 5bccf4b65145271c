// What the browser test asks the page (tests/web): the scene on screen,
// where an object shows and where the house banner shows. Read-only: nothing
// here changes the game.
#include <emscripten.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/ads/house_ads.hpp"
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

// The house banner on the canvas: "id x y width height" (its creative and
// its pixels, top-left origin); "" while no banner shows.
EMSCRIPTEN_KEEPALIVE const char* slots_web_house_banner() {
  static std::string out;
  out.clear();
  eng::web::WebRunner* runner = eng::web::ActiveRunner();
  auto* house = runner ? runner->engine().services().Find<eng::ads::HouseAds>() : nullptr;
  const eng::ads::HouseCreative* c = house && house->bannerShown() ? house->shownCreative() : nullptr;
  if (!c) return out.c_str();
  const eng::Rect r = runner->renderer().viewport().GuiToWindow(house->bannerRect());
  out = c->id + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
        std::to_string(r.height);
  return out.c_str();
}

}
