#pragma once
// Puts the object's renderers (sprites, labels, lines, meshes, particles) at
// a set sorting order, and a set sorting layer when one is named: what a
// mesh or a particle effect cannot be given in the layout by itself. Applied
// when the behaviour wakes and again when it starts, so renderers added in
// between are caught; Apply() does it on demand.
#include <string>

#include "platform/engine/behaviour.hpp"

namespace eng {

class FixedSortingOrder final : public Behaviour {
 public:
  int sortingOrder = 0;
  std::string sortingLayer;      // empty: each renderer keeps its layer
  bool includeChildren = false;  // also the renderers of every child

  void Awake() override { Apply(); }
  void Start() override { Apply(); }

  // Returns how many renderers it set.
  int Apply();
};

}  // namespace eng
