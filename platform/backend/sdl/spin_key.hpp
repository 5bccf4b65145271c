#pragma once
// The keyboard's spin: Space presses the slot's spin button by tapping its
// screen position, so the press takes the same path as a finger's.
#include <optional>
#include <string_view>

#include "platform/engine/engine.hpp"

namespace eng::sdl {

inline constexpr const char* kSpinButtonName = "Spin Button";
inline constexpr const char* kSlotCameraName = "SlotCamera";

// Where the object at `path` shows on the screen (engine screen pixels): a
// UI object's rectangle's middle, else its collider's or sprite's middle seen
// by the camera of "SlotCamera" (else the main camera); nothing when there is
// no such active object or it is off screen.
std::optional<Vec2> ObjectScreenPoint(Engine& engine, std::string_view path);
// Where "Spin Button" shows on the screen (engine screen pixels), seen by the
// camera of "SlotCamera" (else the main camera); nothing when there is no
// such button or it is off screen.
std::optional<Vec2> SpinButtonScreenPoint(Engine& engine);
// Injects a tap there; false when there is nothing to press.
bool PressSpinButton(Engine& engine);

}  // namespace eng::sdl
