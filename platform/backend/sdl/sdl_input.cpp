#include "platform/backend/sdl/sdl_input.hpp"

#include <SDL.h>

#include "platform/backend/sdl/spin_key.hpp"
#include "platform/engine/gui.hpp"

namespace eng::sdl {
namespace {

bool MapKey(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: out = Key::Escape; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Return; return true;
    case SDLK_BACKSPACE: out = Key::Backspace; return true;
    case SDLK_TAB: out = Key::Tab; return true;
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    default: return false;
  }
}

}  // namespace

int SdlInput::FingerId(int64_t f, bool allocate) {
  if (auto it = fingers_.find(f); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  int id = 0;
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (auto& [k, v] : fingers_)
      if (v == id) taken = true;
    if (!taken) break;
  }
  fingers_[f] = id;
  return id;
}

bool SdlInput::Handle(const SDL_Event& e, Engine& engine, const Letterbox& box) {
  using K = InputEvent::Kind;
  Input& in = engine.input();
  auto at = [&](float wx, float wy) { return box.WindowToScreen({wx * pointScaleX_, wy * pointScaleY_}); };
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      in.Inject({K::PointerMove, at(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), 0, Key::Escape, {}});
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // A click quicker than a frame still reads as a press, then a release.
      const int frame = !down && pressedThisFrame_ ? 1 : 0;
      if (down) pressedThisFrame_ = true;
      in.Inject({down ? K::PointerDown : K::PointerUp, at(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), 0,
                 Key::Escape, {}},
                frame);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // A touch SDL made from a mouse click: the click itself is the input.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      // Touch positions are fractions of the window.
      const Vec2 p = box.WindowToScreen({e.tfinger.x * static_cast<float>(box.windowWidth),
                                         e.tfinger.y * static_cast<float>(box.windowHeight)});
      const int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) return false;
      const K kind = e.type == SDL_FINGERDOWN ? K::TouchDown : e.type == SDL_FINGERUP ? K::TouchUp : K::TouchMove;
      in.Inject({kind, p, id, Key::Escape, {}}, kind == K::TouchUp && pressedThisFrame_ ? 1 : 0);
      if (kind == K::TouchDown) pressedThisFrame_ = true;
      if (kind == K::TouchUp) fingers_.erase(e.tfinger.fingerId);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      // Space spins, unless a GUI text field is taking typed text.
      if (e.key.keysym.sym == SDLK_SPACE && !engine.gui().hasFocus()) {
        if (down && !e.key.repeat) PressSpinButton(engine);
        return true;
      }
      Key k;
      if (!MapKey(e.key.keysym.sym, k)) return false;
      if (down && e.key.repeat) {
        if (k != Key::Backspace) return true;
        // A held Backspace keeps deleting: each repeat reads as a fresh press
        // (a down on a key already held is no press to the engine).
        in.Inject({K::KeyUp, {}, 0, k, {}});
      }
      in.Inject({down ? K::KeyDown : K::KeyUp, {}, 0, k, {}}, !down && pressedThisFrame_ ? 1 : 0);
      if (down) pressedThisFrame_ = true;
      return true;
    }
    case SDL_TEXTINPUT:
      if (e.text.text[0] == ' ' && e.text.text[1] == 0 && !engine.gui().hasFocus()) return true;  // the spin key
      in.Inject({K::Text, {}, 0, Key::Escape, e.text.text});
      return true;
    default: return false;
  }
}

}  // namespace eng::sdl
