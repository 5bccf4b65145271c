// Field tables and type names of the card gamble's behaviours in scene files.
#include "cards/scene_types.hpp"

#include "cards/atlas_builder.hpp"
#include "cards/card_atlas.hpp"
#include "cards/card_deck.hpp"
#include "cards/card_game.hpp"
#include "platform/engine/fields.hpp"
#include "platform/engine/scene_file.hpp"

namespace eng {

// The table is a function-local static: it is built on the first call, C++ guards that step
// against concurrent first calls, and the returned reference stays good until the program ends.
// CardShape gets a table but is not registered as a component type below, so a scene file cannot
// name it as a component of its own.
template <>
const FieldTable& FieldsOf<slots::CardShape>() {
  using T = slots::CardShape;
  static const auto t = Fields<T>().Add("Id", &T::Id).Add("Image", &T::Image).Add("Min", &T::Min).Add("Max", &T::Max);
  return t;
}

template <>
const FieldTable& FieldsOf<slots::CardAtlas>() {
  using T = slots::CardAtlas;
  static const auto t = Fields<T>().Add("ShapeList", &T::ShapeList);
  return t;
}

// Smooth, Size, CornerSize and Border declare ranges that reach below zero, unlike the pixel
// counts in the atlas tables further down, which start at 0. The remaining fields are added
// without a range.
template <>
const FieldTable& FieldsOf<slots::CardStock>() {
  using T = slots::CardStock;
  static const auto t = Fields<T>()
                            .Add("Smooth", &T::Smooth, Range(-100, 100))
                            .Add("Back", &T::Back)
                            .Add("Paper", &T::Paper)
                            .Add("Size", &T::Size, Range(-1000, 1000))
                            .Add("CornerSize", &T::CornerSize, Range(-1000, 1000))
                            .Add("Border", &T::Border, Range(-1000, 1000))
                            .Add("DefaultMaterial", &T::DefaultMaterial)
                            .Add("TwoSided", &T::TwoSided);
  return t;
}

// Like CardShape, this nested type has a field table but no registered component name.
template <>
const FieldTable& FieldsOf<slots::AtlasDesc::Item>() {
  using T = slots::AtlasDesc::Item;
  static const auto t = Fields<T>()
                            .Add("AtlasShape", &T::AtlasShape)
                            .Add("Image", &T::Image)
                            .Add("BorderPixels", &T::BorderPixels, Range(0, 256));
  return t;
}

template <>
const FieldTable& FieldsOf<slots::AtlasDesc>() {
  using T = slots::AtlasDesc;
  static const auto t = Fields<T>()
                            .Add("Atlas", &T::Atlas)
                            .Add("Target", &T::Target)
                            .Add("Padding", &T::Padding, Range(0, 256))
                            .Add("List", &T::List);
  return t;
}

template <>
const FieldTable& FieldsOf<slots::CardAtlasBuilder>() {
  using T = slots::CardAtlasBuilder;
  static const auto t = Fields<T>()
                            .Add("Desc", &T::Desc)
                            .Add("RankFont", &T::RankFont)
                            .Add("RankTexts", &T::RankTexts)
                            .Add("RankArtPrefix", &T::RankArtPrefix);
  return t;
}

// Only the two references are listed. The inherited m_itemList and m_cards stay out of the table
// because they are filled in code: CardGame::Start calls Initialize for the composition, and Reset
// refills the pile before a deal.
template <>
const FieldTable& FieldsOf<slots::DeckStandard>() {
  using T = slots::DeckStandard;
  static const auto t = Fields<T>().Add("Atlas", &T::Atlas).Add("Stock", &T::Stock);
  return t;
}

// These seven entries match the members grouped as set in the scene. The message objects, DefOkvir
// and deckPlane are absent because Start looks them up by child name, and running state such as
// coins and lose is absent too. A new scene-set member needs an entry here as well as its
// declaration.
template <>
const FieldTable& FieldsOf<slots::CardGame>() {
  using T = slots::CardGame;
  static const auto t = Fields<T>()
                            .Add("Deck", &T::Deck)
                            .Add("JokerBr", &T::JokerBr)
                            .Add("JokerButton", &T::JokerButton)
                            .Add("MessageJokerPanel", &T::MessageJokerPanel)
                            .Add("WinCoinsText", &T::WinCoinsText)
                            .Add("WinDealerText", &T::WinDealerText)
                            .Add("winSound", &T::winSound);
  return t;
}

template <>
const FieldTable& FieldsOf<slots::GameButton>() {
  using T = slots::GameButton;
  static const auto t = Fields<T>().Add("Message", &T::Message);
  return t;
}

}  // namespace eng

namespace slots {

void RegisterCardGameScene(eng::Engine&) {
  // The initialiser of a static local runs once per process, so a second call skips the whole
  // lambda. The engine argument goes unused because the types are entered in a global registry.
  static const bool once = [] {
    auto& types = eng::ComponentTypes::Global();
    types.Register<CardAtlas>("CardAtlas");
    types.Register<CardStock>("CardStock");
    types.Register<AtlasDesc>("AtlasDesc");
    types.Register<CardAtlasBuilder>("CardAtlasBuilder");
    // CardDeck itself gets no name here. CardGame's Deck field is a reference to that base class,
    // and DeckStandard is the concrete deck that a scene can put there.
    types.Register<DeckStandard>("DeckStandard");
    types.Register<CardGame>("CardGame");
    types.Register<GameButton>("GameButton");
    return true;
  }();
  (void)once;
}

}  // namespace slots
