// The stock's corrections and messages, the atlas lookup and the atlas recipe's check.
#include <gtest/gtest.h>

#include "card_fixture.hpp"

namespace slots::testing {
namespace {

using AtlasStockTest = CardStage;

// Rows are set so that the corrections must run in order: in the first, the width rises from 0 to
// 0.01 before the corner is cut to 0.01 / 4 = 0.0025. Taken from the uncorrected width, the
// quarter would be 0.
TEST_F(AtlasStockTest, ValidateCorrectsSizeCornerAndSmoothInOrder) {
  struct Case {
    eng::Vec2 size;
    float corner;
    eng::Vec2 wantSize;
    float wantCorner;
    int wantSmooth;
  };
  const Case cases[] = {
      {{0, 5}, 0.1f, {0.01f, 5}, 0.0025f, 0},       // too narrow; the corner shrinks to a quarter, too small to round
      {{2.5f, 3.5f}, 1, {2.5f, 3.5f}, 0.625f, 2},   // a quarter of the narrower side
      {{2.5f, 3.5f}, 0.03f, {2.5f, 3.5f}, 0.03f, 0},  // below 1 % of 3.5: square corners
      {{2.5f, 3.5f}, 0.05f, {2.5f, 3.5f}, 0.05f, 2},  // above it: rounded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.x << "x" << c.size.y << " corner " << c.corner);
    stock->Size = c.size;
    stock->CornerSize = c.corner;
    // Validate writes its corrections back into the stock, so each row sets all three fields
    // again; a 0 left from the row before would hide whether this one rounds.
    stock->Smooth = 2;
    stock->Validate();
    EXPECT_FLOAT_EQ(stock->Size.x, c.wantSize.x);
    EXPECT_FLOAT_EQ(stock->Size.y, c.wantSize.y);
    EXPECT_FLOAT_EQ(stock->CornerSize, c.wantCorner);
    EXPECT_EQ(stock->Smooth, c.wantSmooth);
  }
  // The size is still 2.5 x 3.5, and a corner of 0.5 lies between the 0.035 threshold and the
  // 0.625 limit, so the 0 can only come from the negative Smooth.
  stock->Smooth = -3;
  stock->CornerSize = 0.5f;
  stock->Validate();
  EXPECT_EQ(stock->Smooth, 0);
}

TEST_F(AtlasStockTest, ValidateLogsAMissingPaperAndAMissingBackOfATwoSidedStock) {
  stock->Validate();
  EXPECT_TRUE(log.lines().empty());

  stock->Paper.clear();
  stock->Back.clear();
  stock->Validate();
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("Paper must be set to a valid shape from your atlas."), std::string::npos);
  EXPECT_NE(log.lines()[1].find("Back must be set to a valid shape from your atlas."), std::string::npos);

  log.Clear();
  // Back is still empty here, but a one-sided stock does not need it, so only the paper is
  // reported.
  stock->TwoSided = false;
  stock->Validate();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.ContainsSubstring("Paper must be set"));
}

TEST_F(AtlasStockTest, FindByIdGivesTheFirstExactMatch) {
  atlas->ShapeList = {{"Heart", eng::Texture{"a"}, {0, 0}, {0.1f, 0.1f}},
                      {"Heart", eng::Texture{"b"}, {0.5f, 0.5f}, {1, 1}},
                      {"heart", eng::Texture{"c"}, {0, 0}, {1, 1}}};
  ASSERT_NE(atlas->FindById("Heart"), nullptr);
  EXPECT_EQ(atlas->FindById("Heart")->Image.name, "a");
  EXPECT_EQ(atlas->FindById("heart")->Image.name, "c");
  EXPECT_EQ(atlas->FindById("HEART"), nullptr);
  EXPECT_EQ(atlas->FindById(""), nullptr);

  // FindById stops at the first "Heart", so the second is reached by index. Its corners run from
  // (Min.x, Max.y) through the maximum corner to (Max.x, Min.y) and end at Min.
  const CardShape& s = atlas->ShapeList[1];
  EXPECT_EQ(s.UV0(), (eng::Vec2{0.5f, 1}));
  EXPECT_EQ(s.UV1(), (eng::Vec2{1, 1}));
  EXPECT_EQ(s.UV2(), (eng::Vec2{1, 0.5f}));
  EXPECT_EQ(s.UV3(), (eng::Vec2{0.5f, 0.5f}));
}

TEST_F(AtlasStockTest, AtlasDescValidateGivesItsThreeAnswers) {
  AtlasDesc& desc = e.CreateGameObject("AtlasDesc").AddComponent<AtlasDesc>();
  EXPECT_EQ(desc.Validate(), std::optional<std::string>("Atlas property is not set."));
  // A filled list does not change the answer: the missing atlas is reported whether or not there
  // are shapes.
  desc.List = {{"Heart", eng::Texture{"card_suit_heart"}, 2}};
  EXPECT_EQ(desc.Validate(), std::optional<std::string>("Atlas property is not set."));
  desc.Atlas = atlas;
  desc.List.clear();
  EXPECT_EQ(desc.Validate(), std::optional<std::string>("List of shapes is empty."));
  desc.List = {{"Heart", eng::Texture{"card_suit_heart"}, 2}};
  EXPECT_EQ(desc.Validate(), std::nullopt);
}

}  // namespace
}  // namespace slots::testing
