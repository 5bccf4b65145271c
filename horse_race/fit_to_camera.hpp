#pragma once
// A background picture sized to the orthographic camera: tall enough for the
// view and at least as wide, its left edge on the view's left edge.
#include "platform/engine/behaviour.hpp"
#include "platform/engine/render_components.hpp"

namespace slots {

class FitToCamera : public eng::Behaviour {
 public:
  eng::Ref<eng::SpriteRenderer> BgSprite;  // the picture to fit (this object's when not set)

  void Start() override { Fit(); }
  void Fit();
};

}  // namespace slots
