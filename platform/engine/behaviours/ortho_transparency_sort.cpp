/*
 * Switches a camera to orthographic sorting, remembering which camera it changed and the mode it
 * had, so that disabling can undo it.
 */
#include "platform/engine/behaviours/ortho_transparency_sort.hpp"

#include "platform/engine/engine.hpp"

namespace eng {

Camera* OrthoTransparencySort::target() const { return camera ? camera.get() : gameObject().GetComponent<Camera>(); }

void OrthoTransparencySort::Apply(bool warnWithoutCamera) {
  Camera* cam = target();
  if (!cam) {
    if (warnWithoutCamera) log().Warning("OrthoTransparencySort on '" + gameObject().name + "' has no camera");
    return;
  }
  if (applied_.get() == cam) return;
  OnDisable();  // pointed at another camera since: give the first its mode back
  // Saved only after the previous camera is restored, since that restore reads before_.
  before_ = cam->transparencySortMode;
  cam->transparencySortMode = TransparencySortMode::Orthographic;
  applied_ = cam;
}

// Does nothing when no camera is applied, so Apply can call it freely.
void OrthoTransparencySort::OnDisable() {
  if (Camera* cam = applied_.get()) cam->transparencySortMode = before_;
  applied_.reset();
}

}  // namespace eng
