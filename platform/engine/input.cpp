/*
 * Turns injected events into the input state that is polled during one frame. Events wait in a
 * queue stamped with a frame number; BeginFrame clears the one-frame state, ages the touches,
 * applies the events now due and then advances the frame counter, so it has to run before that
 * frame's queries. Press and release flags last until the next call, while held state lasts until
 * a release arrives. Capture masks what most queries return, but events are still recorded
 * underneath.
 */
#include "platform/engine/input.hpp"

#include <algorithm>

namespace eng {

// The enumerators run from 0 to 8, so each gets its own bit of a 32-bit mask: Right is 5 and gives
// 32.
static uint32_t Bit(Key k) { return 1u << static_cast<unsigned>(k); }

void Input::Inject(InputEvent e, int framesFromNow) {
  // frame_ is the number the next BeginFrame will serve. After three calls it is 3, so
  // framesFromNow 2 stamps 5, which the sixth call applies. Negative values count as 0.
  uint64_t at = frame_ + static_cast<uint64_t>(std::max(0, framesFromNow));
  // Keep the queue ordered by frame, preserving the order of equal frames.
  auto pos = std::upper_bound(queue_.begin(), queue_.end(), at,
                              [](uint64_t f, const Queued& q) { return f < q.frame; });
  queue_.insert(pos, Queued{at, std::move(e)});
}

void Input::InjectTap(Vec2 p) {
  Inject({InputEvent::Kind::PointerMove, p, 0, Key::Escape, {}}, 0);
  Inject({InputEvent::Kind::PointerDown, p, 0, Key::Escape, {}}, 0);
  // The release waits one frame so that the held state reads true in between.
  Inject({InputEvent::Kind::PointerUp, p, 0, Key::Escape, {}}, 1);
}

void Input::InjectTouchTap(Vec2 p, int finger) {
  Inject({InputEvent::Kind::TouchDown, p, finger, Key::Escape, {}}, 0);
  Inject({InputEvent::Kind::TouchUp, p, finger, Key::Escape, {}}, 1);
}

void Input::InjectKey(Key k) {
  Inject({InputEvent::Kind::KeyDown, {}, 0, k, {}}, 0);
  Inject({InputEvent::Kind::KeyUp, {}, 0, k, {}}, 1);
}

void Input::BeginFrame() {
  mouseDown_ = mouseUp_ = false;
  keysDown_ = keysUp_ = 0;
  typed_.clear();
  // Touches that ended last frame are gone; the rest are stationary until moved.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  // Runs before the queue is drained, so a move applied below can still replace Stationary and the
  // zero delta.
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // Inject keeps the smallest frame in front, so the loop can stop at the first event that is not
  // yet due.
  while (!queue_.empty() && queue_.front().frame <= frame_) {
    InputEvent e = std::move(queue_.front().event);
    queue_.pop_front();
    Apply(e);
  }
  ++frame_;
}

void Input::Apply(const InputEvent& e) {
  using K = InputEvent::Kind;
  auto findTouch = [&](int id) {
    return std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.fingerId == id; });
  };
  switch (e.kind) {
    case K::PointerMove:
      mousePosition_ = e.position;
      break;
    case K::PointerDown:
      mousePosition_ = e.position;
      mouseDown_ = true;
      mouseHeld_ = true;
      break;
    case K::PointerUp:
      mousePosition_ = e.position;
      // Two clicks inside one frame still read as a press and a release.
      mouseUp_ = mouseUp_ || mouseHeld_ || mouseDown_;
      mouseHeld_ = false;
      break;
    case K::TouchDown: {
      auto it = findTouch(e.finger);
      if (it == touches_.end()) {
        touches_.push_back({e.finger, e.position, {}, TouchPhase::Began});
      } else {
        // A second down for a known finger restarts its entry, which keeps finger ids unique in
        // the list.
        it->phase = TouchPhase::Began;
        it->position = e.position;
      }
      if (simulateMouseWithTouches && touches_.size() == 1) Apply({K::PointerDown, e.position, 0, Key::Escape, {}});
      break;
    }
    case K::TouchMove: {
      auto it = findTouch(e.finger);
      if (it != touches_.end()) {
        it->deltaPosition = e.position - it->position;
        it->position = e.position;
        // A touch that began this frame keeps Began, or a poll once per frame would miss its
        // start.
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        if (simulateMouseWithTouches && it == touches_.begin()) mousePosition_ = e.position;
      }
      break;
    }
    case K::TouchUp: {
      auto it = findTouch(e.finger);
      if (it != touches_.end()) {
        it->position = e.position;
        // The entry stays listed so that Ended can be read this frame; the next BeginFrame removes
        // it.
        it->phase = TouchPhase::Ended;
        if (simulateMouseWithTouches && it == touches_.begin()) Apply({K::PointerUp, e.position, 0, Key::Escape, {}});
      }
      break;
    }
    case K::KeyDown:
      // A repeated down for a key already held is not a new press.
      if (!(keysHeld_ & Bit(e.key))) keysDown_ |= Bit(e.key);
      keysHeld_ |= Bit(e.key);
      break;
    case K::KeyUp:
      if (keysHeld_ & Bit(e.key)) keysUp_ |= Bit(e.key);
      keysHeld_ &= ~Bit(e.key);
      break;
    case K::Text:
      typed_ += e.text;
      break;
  }
}

UiPointer Input::uiPointer() const {
  UiPointer p{GetMouseButtonDown(), GetMouseButton(), GetMouseButtonUp(), mousePosition_};
  // With simulation on, the first finger already drives the mouse state. While captured, p carries
  // no press, and the touch must not add one.
  if (simulateMouseWithTouches || captured_ || p.down || p.held || p.up || touches_.empty()) return p;
  const Touch& t = touches_.front();
  p.position = t.position;
  p.down = t.phase == TouchPhase::Began;
  p.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  p.held = !p.up;
  return p;
}

Touch Input::GetTouch(int i) const {
  if (i < 0 || i >= touchCount()) return Touch{0, {}, {}, TouchPhase::Ended};
  return touches_[static_cast<size_t>(i)];
}

bool Input::GetKeyDown(Key k) const { return !captured_ && (keysDown_ & Bit(k)); }
bool Input::GetKey(Key k) const { return !captured_ && (keysHeld_ & Bit(k)); }
bool Input::GetKeyUp(Key k) const { return !captured_ && (keysUp_ & Bit(k)); }

const std::vector<Touch>& Input::touches() const {
  // The result is a reference, so the empty list has to outlive the call.
  static const std::vector<Touch> none;
  return captured_ ? none : touches_;
}

const std::string& Input::inputString() const {
  static const std::string none;
  return captured_ ? none : typed_;
}

}  // namespace eng
