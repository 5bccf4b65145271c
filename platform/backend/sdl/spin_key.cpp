/*
 * Finds where a named object appears on the screen and taps there through the engine's input. UI
 * objects give their rectangle's middle directly; others are projected through a camera.
 */
#include "platform/backend/sdl/spin_key.hpp"

#include "platform/engine/camera.hpp"
#include "platform/engine/physics.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"

namespace eng::sdl {

std::optional<Vec2> SpinButtonScreenPoint(Engine& engine) { return ObjectScreenPoint(engine, kSpinButtonName); }

std::optional<Vec2> ObjectScreenPoint(Engine& engine, std::string_view path) {
  GameObject* button = engine.Find(path);
  if (!button) return std::nullopt;
  const Vec2 screen{static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height)};
  if (auto* rt = button->GetComponent<RectTransformData>()) {
    Rect r = rt->ScreenRect(screen);
    return Vec2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  // A missing slot camera object, or one without a Camera, falls through to the main camera.
  Camera* cam = nullptr;
  if (GameObject* sc = engine.Find(kSlotCameraName)) cam = sc->GetComponent<Camera>();
  if (!cam) cam = engine.mainCamera();
  if (!cam) return std::nullopt;
  // The middle of what is pressed: the collider when there is one.
  Vec3 centre = button->transform().position();
  // The first component found wins. A BoxCollider's centre is local and needs TransformPoint,
  // while the two bounds are used as world positions; without a match the object's own position
  // stands.
  if (auto* c2 = button->GetComponent<Collider2D>()) centre = c2->bounds().center;
  else if (auto* box = button->GetComponent<BoxCollider>()) centre = button->transform().TransformPoint(box->center);
  else if (auto* sr = button->GetComponent<SpriteRenderer>()) centre = sr->bounds().center;
  Vec3 p = cam->WorldToScreenPoint(centre);
  // A tap outside the screen could not hit the object, so no point is returned.
  if (!Rect{0, 0, screen.x, screen.y}.Contains({p.x, p.y})) return std::nullopt;
  return Vec2{p.x, p.y};
}

bool PressSpinButton(Engine& engine) {
  auto p = SpinButtonScreenPoint(engine);
  if (!p) return false;
  engine.input().InjectTap(*p);
  return true;
}

}  // namespace eng::sdl
