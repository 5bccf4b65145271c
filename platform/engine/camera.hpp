#pragma once
// Orthographic and perspective cameras. A camera looks along its transform's
// forward axis (+z with no rotation), x to the right and y up.
#include <cstdint>

#include "platform/engine/object.hpp"

namespace eng {

// How a camera orders what it draws at equal layer and sorting order
// (transparent things blend, so farther ones must come first).
//   Default       Orthographic for an orthographic camera, else Perspective.
//   Perspective   by straight-line distance from the camera's position.
//   Orthographic  by distance along the camera's view axis alone, so things
//                 beside the axis sort as if the camera looked straight at them.
enum class TransparencySortMode { Default, Perspective, Orthographic };

class Camera final : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5.0f;  // half the view height in world units
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;             // cameras draw in increasing depth
  Color backgroundColor{0.1f, 0.1f, 0.15f, 1};
  bool clearColor = true;         // false: draws over what earlier cameras drew
  Rect rect{0, 0, 1, 1};          // viewport, fractions of the screen
  bool enabled = true;
  // Bit n set: the camera draws objects of layer n (0 ... 31).
  uint32_t cullingMask = 0xFFFFFFFFu;
  bool Sees(const GameObject& go) const { return LayerInMask(go.layer, cullingMask); }
  TransparencySortMode transparencySortMode = TransparencySortMode::Default;

  // The distance a world point is drawn by: farther first (see the mode).
  float SortDistance(Vec3 world) const;

  // Width / height. Follows the viewport unless set explicitly.
  float aspect() const;
  void SetAspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_ = 0; }

  // The viewport in screen pixels (origin bottom-left).
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // Screen point in pixels (origin bottom-left) to a ray into the scene.
  Ray ScreenPointToRay(Vec2 screenPoint) const;
  // World point to a screen point in pixels; z is the distance along the view axis.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Screen point (z = distance from the camera) back to the world.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;

 private:
  float aspect_ = 0;  // 0: follow the viewport
};

}  // namespace eng
