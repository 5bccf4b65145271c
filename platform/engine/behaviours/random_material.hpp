#pragma once
// Gives the object's renderers one material drawn at start from a list, with
// the engine's shared generator (index uniform in [0, count)): crowds of the
// same prop stop looking stamped. Sprite, line and particle renderers take it
// as their material; a mesh renderer in its first slot.
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/sprite.hpp"

namespace eng {

class RandomMaterial final : public Behaviour {
 public:
  std::vector<Material> materials;

  void Start() override;

  // The index drawn at start; -1 before it or when the list is empty.
  int chosen() const { return chosen_; }

 private:
  int chosen_ = -1;
};

}  // namespace eng
