/*
 * Scales the picture evenly by the larger of two ratios, so it covers the view without distortion.
 */
#include "horse_race/fit_to_camera.hpp"

#include <algorithm>

#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"

namespace slots {

void FitToCamera::Fit() {
  eng::SpriteRenderer* bg = BgSprite ? BgSprite.get() : gameObject().GetComponent<eng::SpriteRenderer>();
  const eng::Camera* cam = engine().mainCamera();
  const eng::Screen& screen = engine().screen();
  if (!bg || !cam || screen.width <= 0 || screen.height <= 0) return;
  const float sw = bg->sprite.size.x, sh = bg->sprite.size.y;
  if (!(sw > 0) || !(sh > 0)) return;
  const float o = cam->orthographicSize;
  const float halfWidth = o * static_cast<float>(screen.width) / static_cast<float>(screen.height);
  // With o = 5 on a 480 x 800 screen, halfWidth is 3. A 4 x 5 sprite needs 1.5 for the width and 2
  // for the height, so s is 2 and the centre lands at c.x + 1.
  const float s = std::max(2 * halfWidth / sw, 2 * o / sh);
  const eng::Vec3 c = cam->transform().position();
  eng::Transform& t = bg->transform();
  t.SetLocalScale({s, s, 1});
  t.SetPosition({c.x + s * sw / 2 - halfWidth, c.y, c.z});
}

}  // namespace slots
