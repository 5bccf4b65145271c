#include "platform/engine/behaviours/random_color.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/random.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"

namespace eng {

void RandomColor::Start() {
  auto channel = [this](float a, float b) {
    // A bound that is not a number reads as 0, so the draw stays a colour.
    if (!std::isfinite(a)) a = 0;
    if (!std::isfinite(b)) b = 0;
    return random().Range(std::min(a, b), std::max(a, b));
  };
  chosen_.r = channel(min.r, max.r);
  chosen_.g = channel(min.g, max.g);
  chosen_.b = channel(min.b, max.b);
  chosen_.a = channel(min.a, max.a);
  GameObject& go = gameObject();
  for (SpriteRenderer* r : go.GetComponents<SpriteRenderer>()) r->color = chosen_;
  for (Image* r : go.GetComponents<Image>()) r->color = chosen_;
  for (TextLabel* r : go.GetComponents<TextLabel>()) r->color = chosen_;
  for (LineRenderer* r : go.GetComponents<LineRenderer>()) r->SetColors(chosen_, chosen_);
  for (MeshRenderer* r : go.GetComponents<MeshRenderer>()) {
    r->material();  // a renderer with no material yet gets one to tint
    for (Material& m : r->materials) m.color = chosen_;
  }
}

}  // namespace eng
