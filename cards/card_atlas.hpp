#pragma once
// Named rectangles of the card texture, the card stock (size, border,
// corners, paper and back) and the recipe the atlas texture is packed from.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/sprite.hpp"

namespace slots {

// One named part of a texture; Min/Max in texture coordinates, y up.
struct CardShape {
  std::string Id;
  eng::Texture Image;
  eng::Vec2 Min{0, 0};
  eng::Vec2 Max{1, 1};

  eng::Vec2 UV0() const { return {Min.x, Max.y}; }  // top left
  eng::Vec2 UV1() const { return {Max.x, Max.y}; }  // top right
  eng::Vec2 UV2() const { return {Max.x, Min.y}; }  // bottom right
  eng::Vec2 UV3() const { return {Min.x, Min.y}; }  // bottom left
};

class CardAtlas : public eng::Behaviour {
 public:
  std::vector<CardShape> ShapeList;

  // The first shape with exactly this id; null for an empty id or none.
  const CardShape* FindById(const std::string& id) const;
};

class CardStock : public eng::Behaviour {
 public:
  static constexpr float MinSize = 0.01f;

  int Smooth = 2;
  std::string Back;
  std::string Paper;
  eng::Vec2 Size{0, 0};
  float CornerSize = 0;
  eng::Vec2 Border{0, 0};
  // A material without a name counts as not set.
  eng::Material DefaultMaterial;
  bool TwoSided = true;

  bool HasMaterial() const { return !DefaultMaterial.name.empty(); }
  // Puts out-of-range values right and logs the ids that are missing.
  void Validate();
};

// The recipe of an atlas: which pictures go into its texture, with what spacing.
class AtlasDesc : public eng::Behaviour {
 public:
  struct Item {
    std::string AtlasShape;  // the id the shape gets
    eng::Texture Image;      // the source picture (an art name)
    float BorderPixels = 0;  // kept clear around the picture, in pixels
  };
  eng::Ref<CardAtlas> Atlas;
  eng::Texture Target;  // the texture packed into
  int Padding = 0;      // pixels between packed pictures
  std::vector<Item> List;

  // Null when the description can be used, else what is wrong.
  std::optional<std::string> Validate() const;
};

}  // namespace slots
