#pragma once
// Makes a camera order what it draws by distance along its view axis alone
// (TransparencySortMode::Orthographic), the way a flat 2D layout expects,
// even when the camera draws in perspective. It holds while the behaviour is
// enabled; disabled or removed, the camera's own mode comes back.
#include "platform/engine/behaviour.hpp"
#include "platform/engine/camera.hpp"

namespace eng {

class OrthoTransparencySort final : public Behaviour {
 public:
  Ref<Camera> camera;  // empty: the Camera on this object

  void OnEnable() override { Apply(false); }
  void Start() override { Apply(true); }  // also finds a camera added after this behaviour
  void OnDisable() override;

  Camera* target() const;

 private:
  void Apply(bool warnWithoutCamera);
  Ref<Camera> applied_;
  TransparencySortMode before_ = TransparencySortMode::Default;
};

}  // namespace eng
