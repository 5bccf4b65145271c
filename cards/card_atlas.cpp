/*
 * Looks atlas shapes up by id and checks the stock and the atlas recipe before they are used; the
 * stock is put right in place, the recipe only reported on.
 */
#include "cards/card_atlas.hpp"

#include <algorithm>

#include "platform/engine/log.hpp"

namespace slots {

const CardShape* CardAtlas::FindById(const std::string& id) const {
  if (id.empty()) return nullptr;
  for (const CardShape& s : ShapeList)
    if (s.Id == id) return &s;
  return nullptr;
}

void CardStock::Validate() {
  if (Smooth < 0) Smooth = 0;
  if (Size.x < MinSize) Size.x = MinSize;
  if (Size.y < MinSize) Size.y = MinSize;
  const float quarter = std::min(Size.x, Size.y) * 0.25f;
  if (CornerSize > quarter) CornerSize = quarter;
  // For a size of 2 by 3, CornerSize is capped at 0.5, and below 0.03 the corners stay square.
  if (CornerSize < std::max(Size.x, Size.y) * 0.01f) Smooth = 0;
  if (Paper.empty()) log().Error("Paper must be set to a valid shape from your atlas.");
  if (TwoSided && Back.empty()) log().Error("Back must be set to a valid shape from your atlas.");
}

std::optional<std::string> AtlasDesc::Validate() const {
  if (!Atlas) return std::string("Atlas property is not set.");
  if (List.empty()) return std::string("List of shapes is empty.");
  return std::nullopt;
}

}  // namespace slots
