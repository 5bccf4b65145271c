#pragma once
// The card atlas, made when the scene wakes: the rank texts set in the
// game's font, and the suit symbols, court pictures, paper and back drawn as
// SVG art, packed into one picture with padding. The atlas's ShapeList gets
// each picture's rectangle, so a whole card comes from one texture.
#include <optional>
#include <string>
#include <vector>

#include "cards/card_atlas.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/resources.hpp"

namespace slots {

// What packing made: the picture (SVG text) and one shape per item, in the
// order of the description's list.
struct PackedAtlas {
  std::string svg;
  int width = 0, height = 0;
  std::vector<CardShape> shapes;
  std::vector<std::string> skipped;  // items left out, each with the reason
};

// Packs the items' pictures (art "art/<Image>.svg", made or on disk) into
// rows of the target's width (1024 when it gives none). An item whose picture
// cannot be read is left out (listed in `skipped`). Nothing, with the reason
// in `error`, when the description does not validate or the pictures do not fit.
std::optional<PackedAtlas> PackAtlas(const AtlasDesc& desc, const eng::Resources& resources, std::string* error);

// The rank texts as pictures: white glyphs centred in a square of `size`,
// made under "art/<prefix><text>.svg". False when the font cannot be read.
bool MakeRankArt(eng::Resources& resources, const std::string& fontName, const std::vector<std::string>& texts,
                 const std::string& prefix, int size, std::string* error);

class CardAtlasBuilder : public eng::Behaviour {
 public:
  eng::Ref<AtlasDesc> Desc;
  std::string RankFont = "DejaVuSans-Bold";
  std::vector<std::string> RankTexts;
  std::string RankArtPrefix = "card_rank_";

  // Makes the rank art and the atlas picture and fills the atlas.
  void Awake() override;
};

}  // namespace slots
