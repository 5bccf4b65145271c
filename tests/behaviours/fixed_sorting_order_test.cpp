// FixedSortingOrder: every kind of renderer takes the order (and the layer
// when one is named), on the object alone or on its children too.
#include "behaviour_fixture.hpp"
#include "platform/engine/behaviours/fixed_sorting_order.hpp"
#include "platform/engine/render_components.hpp"

using namespace eng;

namespace {

struct Sorted {
  int order;
  std::string layer;
};

template <typename R>
Sorted Of(const GameObject& go) {
  const R* r = go.GetComponent<R>();
  return {r->sortingOrder, r->sortingLayer};
}

// Order and layer of each kind of renderer on the object.
std::vector<std::pair<int, std::string>> All(const GameObject& go) {
  std::vector<std::pair<int, std::string>> out;
  for (Sorted s : {Of<SpriteRenderer>(go), Of<TextLabel>(go), Of<LineRenderer>(go), Of<MeshRenderer>(go),
                   Of<ParticleSystem>(go)})
    out.emplace_back(s.order, s.layer);
  return out;
}

void AddRenderers(GameObject& go) {
  go.AddComponent<SpriteRenderer>().sortingLayer = "Reels";
  go.AddComponent<TextLabel>().sortingOrder = 3;
  go.AddComponent<LineRenderer>();
  go.AddComponent<MeshRenderer>();
  go.AddComponent<ParticleSystem>().sortingOrder = -2;
}

struct FixedOrder : slots_test::BehaviourTest {};

}  // namespace

TEST_F(FixedOrder, SetsEveryRendererOnTheObjectAndOnItsChildrenWhenAsked) {
  struct Case {
    const char* layer;
    bool includeChildren;
  };
  const Case cases[] = {{"", false}, {"Effects", false}, {"Effects", true}};
  using Row = std::vector<std::pair<int, std::string>>;
  const Row untouchedChild{{0, "Reels"}, {3, "Default"}, {0, "Default"}, {0, "Default"}, {-2, "Default"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layer '" << c.layer << "' children " << c.includeChildren);
    GameObject* go = nullptr;
    GameObject* child = nullptr;
    {
      Engine::ConstructionScope scene(e);  // a scene being built: wakes when it ends
      go = &e.CreateGameObject("coins");
      child = &e.CreateGameObject("sparkle", &go->transform());
      AddRenderers(*go);
      AddRenderers(*child);
      auto& f = go->AddComponent<FixedSortingOrder>();
      f.sortingOrder = 12;
      f.sortingLayer = c.layer;
      f.includeChildren = c.includeChildren;
    }
    // Awake has set it: in place before anything draws.
    const std::string kept = c.layer;
    Row expected = kept.empty() ? Row{{12, "Reels"}, {12, "Default"}, {12, "Default"}, {12, "Default"}, {12, "Default"}}
                                : Row(5, {12, kept});
    EXPECT_EQ(All(*go), expected);
    EXPECT_EQ(All(*child), c.includeChildren ? expected : untouchedChild);
    e.DestroyImmediate(go);
  }
}

TEST_F(FixedOrder, ARendererAddedBeforeTheFirstFrameIsCaughtAtStart) {
  auto& go = e.CreateGameObject("glow");
  auto& f = go.AddComponent<FixedSortingOrder>();  // wakes at once: nothing to set yet
  f.sortingOrder = 7;
  auto& s = go.AddComponent<SpriteRenderer>();
  Frames(1);
  EXPECT_EQ(s.sortingOrder, 7);
  EXPECT_EQ(s.sortingLayer, "Default");
  s.sortingOrder = 1;  // the game may still move it afterwards
  Frames(1);
  EXPECT_EQ(s.sortingOrder, 1);
  EXPECT_EQ(f.Apply(), 1);
  EXPECT_EQ(s.sortingOrder, 7);
}
