/*
 * Drains the page's event queue and passes its records on to the engine's input, with positions
 * converted from window to screen coordinates. Poll reads batches until one comes back short;
 * typed texts arrive in a separate buffer and are matched to their records by order alone. A
 * release that follows a press within the same call is put off by a frame.
 */
#include "platform/backend/web/web_input.hpp"

#include <array>
#include <cstring>

#include "platform/backend/sdl/spin_key.hpp"
#include "platform/backend/web/web_page.hpp"
#include "platform/engine/gui.hpp"

namespace eng::web {
namespace {

// False leaves the output unset, so the caller has to drop the record, as Poll does.
bool MapKey(int k, Key& out) {
  switch (k) {
    case kPageEscape: out = Key::Escape; return true;
    case kPageReturn: out = Key::Return; return true;
    case kPageBackspace: out = Key::Backspace; return true;
    case kPageTab: out = Key::Tab; return true;
    case kPageLeft: out = Key::Left; return true;
    case kPageRight: out = Key::Right; return true;
    case kPageUp: out = Key::Up; return true;
    case kPageDown: out = Key::Down; return true;
    default: return false;
  }
}

}  // namespace

void WebInput::Poll(Engine& engine, const Viewport& vp) {
  using K = InputEvent::Kind;
  Input& in = engine.input();
  constexpr int kMax = 256;
  std::array<float, kMax * 4> rec{};
  std::array<char, 4096> text{};
  bool pressed = false;  // a press this frame: a release after it waits a frame, so both are seen
  for (;;) {
    const int n = slots_page_poll(rec.data(), kMax, text.data(), static_cast<int>(text.size()));
    // Starts again at 0 for each batch, as the page is handed the same text buffer from its
    // beginning each time.
    size_t textAt = 0;
    for (int i = 0; i < n; ++i) {
      const int kind = static_cast<int>(rec[i * 4]);
      const int id = static_cast<int>(rec[i * 4 + 1]);
      const Vec2 at = vp.WindowToScreen({rec[i * 4 + 2], rec[i * 4 + 3]});
      ++events_;
      switch (kind) {
        case kPagePointerDown:
        case kPagePointerUp: {
          const bool down = kind == kPagePointerDown;
          // The last argument is the delay in frames. The pressed flag is shared by pointer,
          // touches and keys and lasts over batches, so a release also waits when the press before
          // it was of another kind.
          in.Inject({down ? K::PointerDown : K::PointerUp, at, 0, Key::Escape, {}}, !down && pressed ? 1 : 0);
          pressed = pressed || down;
          break;
        }
        case kPagePointerMove: in.Inject({K::PointerMove, at, 0, Key::Escape, {}}); break;
        case kPageTouchDown:
        case kPageTouchMove:
        case kPageTouchUp: {
          const K k = kind == kPageTouchDown ? K::TouchDown : kind == kPageTouchUp ? K::TouchUp : K::TouchMove;
          in.Inject({k, at, id, Key::Escape, {}}, k == K::TouchUp && pressed ? 1 : 0);
          pressed = pressed || k == K::TouchDown;
          break;
        }
        case kPageKeyDown:
        case kPageKeyUp: {
          const bool down = kind == kPageKeyDown;
          if (id == kPageSpin) {
            // Space spins, unless a GUI text field is taking typed text.
            if (!engine.gui().hasFocus()) sdl::PressSpinButton(engine);
            else in.Inject({K::Text, {}, 0, Key::Escape, " "});
            break;
          }
          Key key;
          if (!MapKey(id, key)) break;
          // For a key record the third float is the repeat flag, not a position.
          const bool repeat = rec[i * 4 + 2] != 0;
          // A held Backspace keeps deleting: each repeat reads as a fresh press.
          if (down && repeat) in.Inject({K::KeyUp, {}, 0, key, {}});
          in.Inject({down ? K::KeyDown : K::KeyUp, {}, 0, key, {}}, !down && pressed ? 1 : 0);
          pressed = pressed || down;
          break;
        }
        case kPageBack:
          // The back button has no release of its own: a press, then a release.
          in.Inject({K::KeyDown, {}, 0, Key::Escape, {}});
          in.Inject({K::KeyUp, {}, 0, Key::Escape, {}}, 1);
          break;
        case kPageText: {
          if (textAt >= text.size()) break;
          const char* s = text.data() + textAt;
          // The search is bounded by what is left of the buffer. With "a" and "bc" queued, the
          // first text is 1 long and moves the offset to 2, the second moves it to 5.
          const size_t len = strnlen(s, text.size() - textAt);
          textAt += len + 1;
          in.Inject({K::Text, {}, 0, Key::Escape, std::string(s, len)});
          break;
        }
        default: break;
      }
    }
    // A full batch of 256 may have left events behind, so the page is asked again; a shorter one
    // means the queue is empty.
    if (n < kMax) break;
  }
}

}  // namespace eng::web
