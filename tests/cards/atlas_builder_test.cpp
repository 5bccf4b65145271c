// Packing the atlas picture from its recipe, and the rank texts set in the game's font.
#include <gtest/gtest.h>

#include <string>

#include "card_fixture.hpp"
#include "cards/atlas_builder.hpp"
#include "platform/fonts/glyph_outline.hpp"

namespace slots::testing {
namespace {

// Gives each test a recipe with an empty list, 100 pixels wide with 2 pixels of padding, aimed at
// the stage's atlas. The tests add pictures and list entries.
class AtlasBuilderTest : public CardStage {
 protected:
  void SetUp() override {
    // Must run first: the lines after it use the engine and atlas of the stage.
    CardStage::SetUp();
    desc = &e.CreateGameObject("Recipe").AddComponent<AtlasDesc>();
    desc->Atlas = atlas;
    // Only the width is given. The height of 0 is left for the packing to work out.
    desc->Target = eng::Texture{"test_atlas", 100, 0};
    desc->Padding = 2;
  }
  // Stores a picture under the id that a texture of that name is looked up by: eng::Texture{"ok"}
  // is found as "art/ok.svg".
  void Art(const std::string& name, const std::string& svg) { e.resources().PutGenerated("art/" + name + ".svg", svg); }
  // Points at a component on an engine object, so the test does not delete it.
  AtlasDesc* desc = nullptr;
};

TEST_F(AtlasBuilderTest, PicturesArePackedInRowsWithPaddingAndTheirRectanglesInTextureSpace) {
  Art("wide", "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='20'><rect width='60' height='20'/></svg>");
  // Has no width or height, so its size of 20 by 40 comes from the view box. That box starts at
  // 10, 10, which the expected transform takes off again.
  Art("tall", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"10 10 20 40\"><rect x='10' y='10' width='20' height='40'/></svg>");
  Art("next", "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='10'><rect width='50' height='10'/></svg>");
  // The last number is a border added on each side: B takes up 22 by 42 pixels for a picture of 20
  // by 40.
  desc->List = {{"A", eng::Texture{"wide"}, 0}, {"B", eng::Texture{"tall"}, 1}, {"C", eng::Texture{"next"}, 0}};
  std::string error;
  auto packed = PackAtlas(*desc, e.resources(), &error);
  ASSERT_TRUE(packed) << error;
  // Row 1: A at x 2, B at 64 (with its border, picture at 65..85); row 2 starts under B's 42 pixels.
  EXPECT_EQ(packed->width, 100);
  // B ends at 64 + 22 = 86, so C with its 50 pixels no longer fits in the width of 100 and opens a
  // second row at y 46. In total 2 + 42 + 2 + 10 + 2 = 58.
  EXPECT_EQ(packed->height, 2 + 42 + 2 + 10 + 2);
  ASSERT_EQ(packed->shapes.size(), 3u);
  const float H = static_cast<float>(packed->height);
  const CardShape& a = packed->shapes[0];
  EXPECT_EQ(a.Id, "A");
  // The shape's texture carries the finished height, not the 0 of the recipe.
  EXPECT_EQ(a.Image, (eng::Texture{"test_atlas", 100, packed->height}));
  EXPECT_FLOAT_EQ(a.Min.x, 0.02f);
  EXPECT_FLOAT_EQ(a.Max.x, 0.62f);
  // Packing counts rows from the top, texture space from the bottom, so y is flipped: the top edge
  // at pixel 2 becomes 1 - 2/58 and is Max, the bottom edge at 22 becomes Min.
  EXPECT_FLOAT_EQ(a.Max.y, 1 - 2 / H);
  EXPECT_FLOAT_EQ(a.Min.y, 1 - 22 / H);
  const CardShape& b = packed->shapes[1];
  // The rectangle covers the picture without its border, so it starts at 64 + 1 = 65 of 100.
  EXPECT_FLOAT_EQ(b.Min.x, 0.65f);
  EXPECT_FLOAT_EQ(b.Max.x, 0.85f);
  EXPECT_FLOAT_EQ(b.Max.y, 1 - 3 / H);
  const CardShape& c = packed->shapes[2];
  EXPECT_FLOAT_EQ(c.Min.x, 0.02f);
  EXPECT_FLOAT_EQ(c.Max.y, 1 - 46 / H);
  // The view box moves the picture into its place.
  EXPECT_NE(packed->svg.find("translate(65.000 3.000) scale(1.00000 1.00000) translate(-10.000 -10.000)"), std::string::npos);
}

TEST_F(AtlasBuilderTest, MissingOrBrokenPicturesAreLeftOutAndABadRecipeBuildsNothing) {
  Art("ok", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'></svg>");
  Art("nosize", "<svg xmlns='http://www.w3.org/2000/svg'></svg>");
  // A picture of absurd size counts as broken and is skipped. That differs from the wide entry
  // further down, where a usable picture with its border fails the whole recipe.
  Art("huge", "<svg xmlns='http://www.w3.org/2000/svg' width='99999' height='10'></svg>");
  Art("notsvg", "hello");
  // None of these is a usable box: two entries are not numbers and 1e999 is too large for a
  // double.
  Art("badbox", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='- e 1e999 5'></svg>");
  desc->List = {{"Gone", eng::Texture{"no_such_art"}, 0}, {"NoSize", eng::Texture{"nosize"}, 0},
                {"Huge", eng::Texture{"huge"}, 0},         {"Text", eng::Texture{"notsvg"}, 0},
                {"BadBox", eng::Texture{"badbox"}, 0},     {"Ok", eng::Texture{"ok"}, 0}};
  std::string error;
  auto packed = PackAtlas(*desc, e.resources(), &error);
  ASSERT_TRUE(packed) << error;
  ASSERT_EQ(packed->shapes.size(), 1u);
  EXPECT_EQ(packed->shapes[0].Id, "Ok");
  // One entry for each picture left out, so the caller can report them; the packing still succeeds
  // with the one that remains.
  EXPECT_EQ(packed->skipped.size(), 5u);

  desc->List = {{"Wide", eng::Texture{"ok"}, 60}};  // 130 pixels with its border: wider than the atlas
  EXPECT_FALSE(PackAtlas(*desc, e.resources(), &error));
  EXPECT_EQ(error, "shape \"Wide\" is wider than the atlas");
  desc->List.clear();
  EXPECT_FALSE(PackAtlas(*desc, e.resources(), &error));
  EXPECT_EQ(error, "List of shapes is empty.");
}

TEST_F(AtlasBuilderTest, TheBuilderFillsTheAtlasAndLogsWhatItCannotUse) {
  Art("ok", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'></svg>");
  desc->List = {{"Paper", eng::Texture{"ok"}, 0}, {"Back", eng::Texture{"missing"}, 0}};
  // Emptied so that the count below comes from the builder alone.
  atlas->ShapeList.clear();
  auto& builder = e.CreateGameObject("Builder").AddComponent<CardAtlasBuilder>();
  builder.Desc = desc;
  // Called by hand, because Desc can only be set once AddComponent has returned.
  builder.Awake();
  ASSERT_EQ(atlas->ShapeList.size(), 1u);
  EXPECT_EQ(atlas->ShapeList[0].Image.name, "test_atlas");
  // The packed picture is stored under the target's name, where the shapes' texture will look for
  // it.
  EXPECT_NE(e.resources().Generated("art/test_atlas.svg"), nullptr);
  EXPECT_TRUE(log.ContainsSubstring("Card atlas: shape \"Back\": no picture \"art/missing.svg\"; left out"));

  log.Clear();
  // The recipe itself is still set; only the atlas it should fill is missing, which must be logged
  // rather than followed as a null pointer.
  desc->Atlas = nullptr;
  builder.Awake();
  EXPECT_TRUE(log.ContainsSubstring("Card atlas: Atlas property is not set."));
}

TEST_F(AtlasBuilderTest, RankTextsAreSetInTheGamesFont) {
  // The outlines depend on a font installed on the machine, so without it the test is skipped
  // rather than failed.
  if (eng::FindFontFile("DejaVuSans-Bold").empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  std::string error;
  // Each text yields a picture named by prefix and text, "10" becoming art/rank_10.svg.
  ASSERT_TRUE(MakeRankArt(e.resources(), "DejaVuSans-Bold", {"A", "10"}, "rank_", 128, &error)) << error;
  for (const char* id : {"art/rank_A.svg", "art/rank_10.svg"}) {
    const std::string* svg = e.resources().Generated(id);
    ASSERT_NE(svg, nullptr) << id;
    // Both pictures are the same square, though "10" is the wider text.
    EXPECT_NE(svg->find("width=\"128\" height=\"128\""), std::string::npos);
    EXPECT_NE(svg->find("<path fill=\"#ffffff\" d=\"M"), std::string::npos);
  }
  const auto ten = eng::OutlineText(eng::FindFontFile("DejaVuSans-Bold"), "10", 100, &error);
  const auto one = eng::OutlineText(eng::FindFontFile("DejaVuSans-Bold"), "1", 100, &error);
  ASSERT_TRUE(ten && one);
  // Half as wide again is a loose bound for a second digit; it would fail if only the first were
  // set.
  EXPECT_GT(ten->width, one->width * 1.5f);
  EXPECT_NEAR(ten->height, one->height, one->height * 0.05f);  // the 0 overshoots a little
  // Here the font is given by name and the error adds the file ending, while OutlineText below
  // takes a path.
  EXPECT_FALSE(MakeRankArt(e.resources(), "NoSuchFont", {"A"}, "rank_", 128, &error));
  EXPECT_EQ(error, "no font file \"NoSuchFont.ttf\"");
  EXPECT_FALSE(eng::OutlineText("/nonexistent.ttf", "A", 10, &error));
}

}  // namespace
}  // namespace slots::testing
