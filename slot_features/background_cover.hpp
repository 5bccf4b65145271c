#pragma once
// Keeps a cover showing the same picture as the background it is cut from:
// the covers above and below the reel window hide the strips' other symbols
// and follow the background into free spins.
#include "platform/engine/behaviour.hpp"
#include "platform/engine/render_components.hpp"

namespace slots {

class BackgroundCover final : public eng::Behaviour {
 public:
  eng::Ref<eng::SpriteRenderer> source;
  void LateUpdate() override;
};

}  // namespace slots
