/*
 * Writes one sorting order, and a layer if named, over five kinds of renderer by running the same
 * helper for each.
 */
#include "platform/engine/behaviours/fixed_sorting_order.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/render_components.hpp"

namespace eng {
namespace {

// R can be any component with sortingOrder and sortingLayer members, which is what lets unrelated
// renderer types share this code.
template <typename R>
int SetOn(const GameObject& go, bool children, int order, const std::string& layer) {
  std::vector<R*> found = children ? go.GetComponentsInChildren<R>(true) : go.GetComponents<R>();
  for (R* r : found) {
    r->sortingOrder = order;
    if (!layer.empty()) r->sortingLayer = layer;
  }
  return static_cast<int>(found.size());
}

}  // namespace

int FixedSortingOrder::Apply() {
  const GameObject& go = gameObject();
  // The counts add up: two sprites and one label return 3.
  return SetOn<SpriteRenderer>(go, includeChildren, sortingOrder, sortingLayer) +
         SetOn<TextLabel>(go, includeChildren, sortingOrder, sortingLayer) +
         SetOn<LineRenderer>(go, includeChildren, sortingOrder, sortingLayer) +
         SetOn<MeshRenderer>(go, includeChildren, sortingOrder, sortingLayer) +
         SetOn<ParticleSystem>(go, includeChildren, sortingOrder, sortingLayer);
}

}  // namespace eng
