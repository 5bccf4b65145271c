// The card gamble's build costs: one card's mesh (every dealt card builds
// one at once) and packing the atlas picture when the scene wakes.
// Targets: a card under 50 µs; the atlas under 20 ms.
#include <benchmark/benchmark.h>

#include "cards/atlas_builder.hpp"
#include "cards/card.hpp"
#include "cards/card_deck.hpp"
#include "cards/scene_types.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/scene_file.hpp"

namespace {

// Holds an engine with an atlas, a stock and a deck wired together by hand, so a card can be built
// with no scene loaded. The three pointers refer to components created through e, so they are for
// use only while the Stage lives.
struct Stage {
  eng::Engine e;
  slots::CardAtlas* atlas;
  slots::CardStock* stock;
  slots::DeckStandard* deck;
  Stage() {
    atlas = &e.CreateGameObject("CardAtlas").AddComponent<slots::CardAtlas>();
    stock = &e.CreateGameObject("CardStock").AddComponent<slots::CardStock>();
    deck = &e.CreateGameObject("Deck").AddComponent<slots::DeckStandard>();
    stock->Size = {2.5f, 3.5f};
    stock->Border = {0.2f, 0.2f};
    stock->CornerSize = 0.2f;
    stock->Paper = "Paper";
    stock->Back = "Back";
    stock->DefaultMaterial.name = "Card";
    // Each shape gets its own strip 0.03 wide: Paper spans 0 to 0.03, Back 0.03 to 0.06, and the
    // last of the 31 ends near 0.93, so none overlap and all stay below 1.
    float x = 0;
    for (const char* id : {"Paper", "Back", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "Heart",
                           "Spade", "Diamond", "Club", "H-Jack", "H-Queen", "H-King", "S-Jack", "S-Queen", "S-King",
                           "D-Jack", "D-Queen", "D-King", "C-Jack", "C-Queen", "C-King"}) {
      atlas->ShapeList.push_back({id, eng::Texture{"atlas"}, {x, 0}, {x + 0.03f, 0.1f}});
      x += 0.03f;
    }
    // Initialize takes no arguments, so the atlas and stock must be filled and set on the deck
    // before it runs.
    deck->Atlas = atlas;
    deck->Stock = stock;
    deck->Initialize();
  }
};

// Set-up stays outside the loop, so the time covers rebuilding one existing card, not creating its
// object.
void BM_CardRebuild(benchmark::State& state) {
  Stage s;
  auto& card = s.e.CreateGameObject("Card").AddComponent<slots::Card>();
  // The ten of hearts: the most pips.
  card.Definition = s.deck->m_itemList[9].Card;
  for (auto _ : state) {
    card.Rebuild();
    benchmark::ClobberMemory();
  }
}
// Reported in the default nanoseconds: the 50 µs target reads as 50000.
BENCHMARK(BM_CardRebuild);

void BM_PackCardAtlas(benchmark::State& state) {
  eng::Engine e;
  slots::RegisterCardGameScene(e);
  // Declared after e, so it is destroyed first, while the engine's log still exists.
  eng::LogCapture quiet(e.log());
  auto& builder = e.CreateGameObject("B").AddComponent<slots::CardAtlasBuilder>();
  auto& desc = e.CreateGameObject("D").AddComponent<slots::AtlasDesc>();
  auto& atlas = e.CreateGameObject("A").AddComponent<slots::CardAtlas>();
  desc.Atlas = &atlas;
  desc.Target = eng::Texture{"card_atlas", 1024, 0};
  desc.Padding = 4;
  builder.Desc = &desc;
  builder.RankTexts = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  // The rank text serves as both the entry's id and its texture's suffix: "10" pairs with
  // card_rank_10.
  for (const auto& r : builder.RankTexts) desc.List.push_back({r, eng::Texture{"card_rank_" + r}, 1});
  for (const char* s : {"heart", "spade", "diamond", "club"})
    desc.List.push_back({s, eng::Texture{std::string("card_suit_") + s}, 1});
  for (const char* c : {"hjack", "hqueen", "hking", "sjack", "squeen", "sking", "djack", "dqueen", "dking", "cjack",
                        "cqueen", "cking"})
    desc.List.push_back({c, eng::Texture{std::string("card_court_") + c}, 1});
  desc.List.push_back({"Paper", eng::Texture{"card_paper"}, 2});
  desc.List.push_back({"Back", eng::Texture{"card_back"}, 1});
  for (auto _ : state) {
    // Called directly, with no frame run, so each pass times this call on the same 31 entries.
    builder.Awake();
    benchmark::DoNotOptimize(atlas.ShapeList.data());
  }
  state.counters["shapes"] = static_cast<double>(atlas.ShapeList.size());
}
BENCHMARK(BM_PackCardAtlas)->Unit(benchmark::kMillisecond);

}  // namespace
