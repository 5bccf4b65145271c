#pragma once
// Pointer, touch and key input for one frame, fed from an injection queue.
// Screen points are in pixels with the origin at the bottom-left, y up (the
// GUI pass flips them to its top-left origin).
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// The back key of a phone and Escape on a keyboard are the same key.
enum class Key { Escape, Space, Return, Backspace, Left, Right, Up, Down, Tab };

struct InputEvent {
  enum class Kind { PointerDown, PointerUp, PointerMove, TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Text };
  Kind kind = Kind::PointerMove;
  Vec2 position;    // pointer and touch events
  int finger = 0;   // touch events
  Key key = Key::Escape;
  std::string text; // Text events
};

// The pointer as the screen's UI (buttons, the GUI pass) takes it.
struct UiPointer {
  bool down = false, held = false, up = false;
  Vec2 position;
};

class Input {
 public:
  // Queues an event for the input phase of the frame `framesFromNow`
  // frames ahead (0 = the next frame to run).
  void Inject(InputEvent e, int framesFromNow = 0);
  // A press and a release at one point: down on the next frame, up on the one after.
  void InjectTap(Vec2 screenPoint);
  void InjectTouchTap(Vec2 screenPoint, int finger = 0);
  void InjectKey(Key k);  // down on the next frame, up on the one after

  // Input phase: applies this frame's queued events.
  void BeginFrame();

  bool GetMouseButtonDown(int button = 0) const { return !captured_ && button == 0 && mouseDown_; }
  bool GetMouseButton(int button = 0) const { return !captured_ && button == 0 && mouseHeld_; }
  bool GetMouseButtonUp(int button = 0) const { return !captured_ && button == 0 && mouseUp_; }
  Vec2 mousePosition() const { return mousePosition_; }

  int touchCount() const { return captured_ ? 0 : static_cast<int>(touches_.size()); }
  // Out-of-range indices read as an ended touch at the origin rather than
  // running off the array.
  Touch GetTouch(int i) const;
  const std::vector<Touch>& touches() const;

  bool GetKeyDown(Key k) const;
  bool GetKey(Key k) const;
  bool GetKeyUp(Key k) const;
  const std::string& inputString() const;

  // While captured (a full-screen overlay such as an advertisement shows),
  // the game sees no presses, touches, keys or typing; the overlay reads the
  // pointer through the raw queries.
  void SetCaptured(bool on) { captured_ = on; }
  bool captured() const { return captured_; }
  bool RawPointerDown() const { return mouseDown_; }
  bool RawPointerUp() const { return mouseUp_; }

  // Touches also act as pointer presses (the first finger drives the pointer).
  bool simulateMouseWithTouches = false;
  // The pointer, or else the first finger: a phone's buttons answer a finger
  // whether or not the game lets touches drive the pointer (that switch is
  // for the presses on scene objects).
  UiPointer uiPointer() const;
  bool touchSupported = true;

 private:
  void Apply(const InputEvent& e);
  struct Queued {
    uint64_t frame;
    InputEvent event;
  };
  std::deque<Queued> queue_;
  uint64_t frame_ = 0;  // frames begun so far
  bool mouseDown_ = false, mouseHeld_ = false, mouseUp_ = false;
  Vec2 mousePosition_;
  std::vector<Touch> touches_;
  uint32_t keysHeld_ = 0, keysDown_ = 0, keysUp_ = 0;
  std::string typed_;
  bool captured_ = false;
};

}  // namespace eng
