// RandomMaterial, RandomTexture, RandomColor: one draw at start from the
// engine's shared generator, over the whole range and nowhere outside it.
#include <set>

#include "behaviour_fixture.hpp"
#include "platform/engine/behaviours/random_color.hpp"
#include "platform/engine/behaviours/random_material.hpp"
#include "platform/engine/behaviours/random_texture.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/ui_components.hpp"

using namespace eng;

namespace {

struct RandomLook : slots_test::BehaviourTest {
  // An object carrying every kind of renderer the looks reach.
  GameObject& Prop() {
    // Each component added here is read back by some check below, so removing one would leave that
    // check with a null pointer.
    auto& go = e.CreateGameObject("prop");
    go.AddComponent<SpriteRenderer>().sprite = Sprite("crate");
    go.AddComponent<MeshRenderer>();
    go.AddComponent<LineRenderer>();
    go.AddComponent<ParticleSystem>().playOnAwake = false;
    go.AddComponent<TextLabel>();
    go.AddComponent<Image>();
    return go;
  }
};

}  // namespace

TEST_F(RandomLook, MaterialAndTextureChoicesCoverTheListAndReachEveryRenderer) {
  // Three materials against four textures, so the two draws have different ranges and cannot stand
  // in for each other unnoticed.
  std::vector<Material> materials(3);
  materials[0].name = "stone";
  materials[0].color = Color::Red();
  materials[0].shader = "Lit";
  materials[1].name = "wood";
  materials[2].name = "gold";
  const std::vector<Texture> textures{{"crate_a", 64, 64}, {"crate_b"}, {"crate_c"}, {"crate_d"}};
  std::set<int> materialPicks, texturePicks;
  // Two hundred seeds make it practically certain that each index turns up: one of four textures
  // is missed with a chance of 0.75 to the power 200. The seeds are fixed, so every run sees the
  // same draws.
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    // Seeded before the prop is made, so that the first two draws after it belong to the two
    // behaviours.
    e.random().Seed(seed);
    Random same(seed);  // the engine's generator, drawn the same way
    GameObject& go = Prop();
    // The order of adding matters: RandomMaterial comes first and takes the first draw,
    // RandomTexture the second. Swapped, they would no longer match the draws made from the copy
    // below.
    auto& rm = go.AddComponent<RandomMaterial>();
    rm.materials = materials;
    auto& rt = go.AddComponent<RandomTexture>();
    rt.textures = textures;
    Frames(1);
    // Also advances the copy, so it must stay ahead of the texture's check. The upper bound is
    // exclusive: Range(0, 3) gives 0, 1 or 2.
    ASSERT_EQ(rm.chosen(), same.Range(0, 3)) << "seed " << seed;
    ASSERT_EQ(rt.chosen(), same.Range(0, 4)) << "seed " << seed;
    // The asserts above have stopped the test on a wrong index, so an unset -1 is not cast to a
    // huge size_t here.
    const Material& m = materials[static_cast<size_t>(rm.chosen())];
    const Texture& t = textures[static_cast<size_t>(rt.chosen())];
    // The material lands first, then the texture on top of it.
    Material textured = m;
    textured.mainTexture = t;
    // The sprite renderer differs from the others: its material stays as listed, and the texture
    // goes into the sprite instead of into mainTexture.
    EXPECT_EQ(go.GetComponent<SpriteRenderer>()->material, m);
    EXPECT_EQ(go.GetComponent<SpriteRenderer>()->sprite.texture, t);
    EXPECT_EQ(go.GetComponent<SpriteRenderer>()->sprite.name, "crate");  // keeps its sprite, draws the texture
    // The mesh renderer must end with exactly one material, the chosen one with the texture on it.
    EXPECT_EQ(go.GetComponent<MeshRenderer>()->materials, std::vector<Material>{textured});
    EXPECT_EQ(go.GetComponent<LineRenderer>()->material, textured);
    EXPECT_EQ(go.GetComponent<ParticleSystem>()->material, textured);
    materialPicks.insert(rm.chosen());
    texturePicks.insert(rt.chosen());
    e.DestroyImmediate(&go);
  }
  // Equality of the sets checks both sides: no index was left out and none lies beyond the list.
  EXPECT_EQ(materialPicks, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(texturePicks, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(RandomLook, EmptyListsWarnAndLeaveTheRenderersAlone) {
  GameObject& go = Prop();
  auto& rm = go.AddComponent<RandomMaterial>();
  auto& rt = go.AddComponent<RandomTexture>();
  Frames(2);
  // -1 means nothing was chosen. With an empty list there is no valid index, so 0 would be
  // misleading.
  EXPECT_EQ(rm.chosen(), -1);
  EXPECT_EQ(rt.chosen(), -1);
  // Compared with default values, since Prop sets neither a material nor a sprite texture.
  EXPECT_EQ(go.GetComponent<SpriteRenderer>()->material, Material{});
  EXPECT_FALSE(go.GetComponent<SpriteRenderer>()->sprite.texture.valid());
  EXPECT_TRUE(log.Contains("warning: RandomMaterial on 'prop' has no materials to choose from"));
  EXPECT_TRUE(log.Contains("warning: RandomTexture on 'prop' has no textures to choose from"));
}

TEST_F(RandomLook, ColourChannelsSpanTheirBoundsWhicheverWayRoundTheyAreGiven) {
  struct Case {
    const char* what;
    Color min, max;
    Color lo, hi;  // what every draw must lie within
  };
  // In the swapped case red runs from 1 down to 0.5 and must be read as 0.5 to 1, while blue has
  // 0.5 at both ends and so no span. In the last case NAN and INFINITY both read as 0, which
  // leaves red 0 to 0.5 and green fixed at 0.
  const Case cases[] = {
      {"full range, opaque", {0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}},
      {"bounds swapped", {1, 0.8f, 0.5f, 1}, {0.5f, 0.2f, 0.5f, 0}, {0.5f, 0.2f, 0.5f, 0}, {1, 0.8f, 0.5f, 1}},
      {"not a number reads 0", {NAN, 0, 0, 1}, {0.5f, INFINITY, 0, 1}, {0, 0, 0, 1}, {0.5f, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts outside the 0 to 1 range on the wrong sides, so the first draw replaces both the
    // lowest and the highest value.
    Color seenLo{9, 9, 9, 9}, seenHi{-9, -9, -9, -9};
    for (uint64_t seed = 1; seed <= 150; ++seed) {
      e.random().Seed(seed);
      GameObject& go = Prop();
      auto& rc = go.AddComponent<RandomColor>();
      rc.min = c.min;
      rc.max = c.max;
      Frames(1);
      const Color k = rc.chosen();
      // The tuples hold copies of the value and bounds but pointers to the extremes, so the loop
      // body updates seenLo and seenHi themselves.
      for (auto [v, lo, hi, slo, shi] : {std::tuple{k.r, c.lo.r, c.hi.r, &seenLo.r, &seenHi.r},
                                        std::tuple{k.g, c.lo.g, c.hi.g, &seenLo.g, &seenHi.g},
                                        std::tuple{k.b, c.lo.b, c.hi.b, &seenLo.b, &seenHi.b},
                                        std::tuple{k.a, c.lo.a, c.hi.a, &seenLo.a, &seenHi.a}}) {
        // Where both bounds are equal, these two asserts together demand that exact value.
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        *slo = std::min(*slo, v);
        *shi = std::max(*shi, v);
      }
      // One colour for every renderer on the object.
      EXPECT_EQ(go.GetComponent<SpriteRenderer>()->color, k);
      EXPECT_EQ(go.GetComponent<Image>()->color, k);
      EXPECT_EQ(go.GetComponent<TextLabel>()->color, k);
      EXPECT_EQ(go.GetComponent<LineRenderer>()->startColor, k);
      EXPECT_EQ(go.GetComponent<LineRenderer>()->endColor, k);
      // Must stop the test on failure, because the next line indexes the list.
      ASSERT_EQ(go.GetComponent<MeshRenderer>()->materials.size(), 1u);
      EXPECT_EQ(go.GetComponent<MeshRenderer>()->materials[0].color, k);
      e.DestroyImmediate(&go);
    }
    // The draws come near both ends of every channel with a span.
    for (auto [lo, hi, slo, shi] : {std::tuple{c.lo.r, c.hi.r, seenLo.r, seenHi.r},
                                    std::tuple{c.lo.g, c.hi.g, seenLo.g, seenHi.g},
                                    std::tuple{c.lo.b, c.hi.b, seenLo.b, seenHi.b},
                                    std::tuple{c.lo.a, c.hi.a, seenLo.a, seenHi.a}}) {
      // For a channel from 0.5 to 1 the lowest draw must be at most 0.525 and the highest at least
      // 0.975. The 1e-6 is slack for rounding, which matters where the span is zero.
      EXPECT_LE(slo, lo + 0.05f * (hi - lo) + 1e-6f);
      EXPECT_GE(shi, hi - 0.05f * (hi - lo) - 1e-6f);
    }
  }
}
