#pragma once
// Gives the object's renderers one texture drawn at start from a list, with
// the engine's shared generator (index uniform in [0, count)). A sprite keeps
// its size and pivot and draws from the chosen texture; mesh, line and
// particle renderers take it as their material's main texture.
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/sprite.hpp"

namespace eng {

class RandomTexture final : public Behaviour {
 public:
  std::vector<Texture> textures;

  void Start() override;

  // The index drawn at start; -1 before it or when the list is empty.
  int chosen() const { return chosen_; }

 private:
  int chosen_ = -1;
};

}  // namespace eng
