/*
 * Builds the shared stage for the card tests: SetUp puts an atlas, a stock and a deck on engine
 * objects and links the deck to the other two. Tests then make definitions with Def, which takes
 * the atlas and stock of that moment, and hand them to NewCard, which leaves building to the
 * caller. The engine owns the components, so the raw pointers are valid only while it lives.
 */
#pragma once
// A headless engine with an atlas, a stock and a standard deck on objects of
// their own; the atlas holds every shape the deck needs, all in one texture.
#include <gtest/gtest.h>

#include <string>

#include "cards/card.hpp"
#include "cards/card_atlas.hpp"
#include "cards/card_deck.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace slots::testing {

struct CardStage : ::testing::Test {
  // Declared first because the runner and the log capture are constructed from it and are
  // destroyed before it.
  eng::Engine e;
  eng::HeadlessRunner run{e};
  eng::LogCapture log{e.log()};
  CardAtlas* atlas = nullptr;
  CardStock* stock = nullptr;
  DeckStandard* deck = nullptr;

  void SetUp() override {
    // The material cache is static and would otherwise carry over from an earlier test.
    Card::LastMat.reset();
    atlas = &e.CreateGameObject("CardAtlas").AddComponent<CardAtlas>();
    stock = &e.CreateGameObject("CardStock").AddComponent<CardStock>();
    deck = &e.CreateGameObject("Deck").AddComponent<DeckStandard>();
    deck->Atlas = atlas;
    deck->Stock = stock;
    stock->Size = {2.5f, 3.5f};
    stock->Border = {0.2f, 0.2f};
    stock->CornerSize = 0.2f;
    stock->Paper = "Paper";
    stock->Back = "Back";
    stock->DefaultMaterial.name = "Card";
    stock->DefaultMaterial.shader = "Unlit/VertexColorTexture";
    float x = 0;
    // Each call takes the next strip 0.01 wide, so the 31 shapes have distinct UVs and end near x
    // = 0.31.
    auto add = [&](const std::string& id, const char* texture = "atlas") {
      atlas->ShapeList.push_back({id, eng::Texture{texture, 1024, 1024}, {x, 0.5f}, {x + 0.01f, 0.6f}});
      x += 0.01f;
    };
    add("Paper");
    add("Back");
    for (const char* r : {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"}) add(r);
    for (const char* s : {"Heart", "Spade", "Diamond", "Club"}) add(s);
    for (const char* p : {"H-", "S-", "D-", "C-"})
      for (const char* c : {"Jack", "Queen", "King"}) add(std::string(p) + c);
  }

  // A card object showing `def` (not built yet).
  Card& NewCard(CardDefPtr def) {
    Card& c = e.CreateGameObject("Card").AddComponent<Card>();
    c.Definition = std::move(def);
    return c;
  }
  CardDefPtr Def(const std::string& text, const std::string& symbol, int pattern, const std::string& image = {},
                 bool full = false) {
    auto d = std::make_shared<CardDef>(atlas, stock, text, symbol, pattern);
    d->Image = image;
    d->FullImage = full;
    return d;
  }
};

}  // namespace slots::testing
