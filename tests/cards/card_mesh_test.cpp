// The card mesh: vertex and triangle order of the paper, pips, corners,
// pictures and back; sub-meshes per texture; the material cache; the
// errors; and the flight from the deck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "card_fixture.hpp"
#include "platform/engine/render_components.hpp"

namespace slots::testing {
namespace {

using eng::Vec3;

class CardMeshTest : public CardStage {
 protected:
  // hx 1.25, hy 1.75, inner half sizes 1.05 x 1.55 with the fixture's stock.
  static constexpr float hx = 1.25f, hy = 1.75f, ix = 1.05f, iy = 1.55f;

  const eng::Mesh* Built(Card& c) {
    c.Rebuild();
    auto* f = c.gameObject().GetComponent<eng::MeshFilter>();
    return f ? f->mesh.get() : nullptr;
  }
  static void ExpectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
  }
  // The centre of the quad starting at vertex k.
  static Vec3 QuadCentre(const eng::Mesh& m, size_t k) {
    return (m.vertices[k] + m.vertices[k + 2]) * 0.5f;
  }
};

TEST_F(CardMeshTest, ANumberCardIsOneSubMeshWithFrontPipsCornersAndBackInOrder) {
  Card& card = NewCard(Def("7", "Heart", 7));
  const eng::Mesh* m = Built(card);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Validate(), "");
  EXPECT_EQ(m->subMeshCount(), 1);
  // front 40, 7 pips, 2 rank texts, 2 corner symbols, back 46
  ASSERT_EQ(m->vertices.size(), 40u + 7 * 4 + 8 + 8 + 46);
  ASSERT_EQ(m->uv.size(), m->vertices.size());
  ASSERT_EQ(m->colors.size(), m->vertices.size());

  // The centre quad, then the four strips.
  ExpectNear(m->vertices[0], {-ix, iy, 0});
  ExpectNear(m->vertices[1], {ix, iy, 0});
  ExpectNear(m->vertices[2], {ix, -iy, 0});
  ExpectNear(m->vertices[3], {-ix, -iy, 0});
  ExpectNear(m->vertices[4], {-ix, hy, 0});   // top strip from N1
  ExpectNear(m->vertices[16], {-hx, iy, 0});  // left strip from W2
  // The first corner: around NW from W2 to N1, two points on the arc.
  ExpectNear(m->vertices[20], {-ix, iy, 0});
  ExpectNear(m->vertices[21], {-hx, iy, 0});
  ExpectNear(m->vertices[22], {-ix, hy, 0});
  ExpectNear(m->vertices[23], {-ix - 0.2f * std::cos(0.5235988f), iy + 0.2f * std::sin(0.5235988f), 0});
  const std::vector<int>& tri = m->GetTriangles(0);
  const std::vector<int> quad0 = {0, 1, 2, 0, 2, 3};
  EXPECT_EQ(std::vector<int>(tri.begin(), tri.begin() + 6), quad0);
  const std::vector<int> corner0 = {20, 21, 23, 20, 23, 24, 20, 24, 22};
  EXPECT_EQ(std::vector<int>(tri.begin() + 30, tri.begin() + 39), corner0);

  // Pips lie on the face layer; the rank and corner suit are red on a heart, all else white.
  EXPECT_FLOAT_EQ(m->vertices[40].z, -0.01f);
  const size_t text = 40 + 28, sym = text + 8, back = sym + 8;
  EXPECT_EQ(m->colors[text], (eng::Color{1, 0, 0, 1}));
  EXPECT_EQ(m->colors[sym + 7], (eng::Color{1, 0, 0, 1}));
  EXPECT_EQ(m->colors[back], eng::Color::White());
  EXPECT_EQ(m->colors[0], eng::Color::White());
  ExpectNear(QuadCentre(*m, text), {(0.175f + 0.2f) * 0.5f - hx, hy - 0.2f, -0.01f});
  ExpectNear(QuadCentre(*m, text + 4), {hx - (0.175f + 0.2f) * 0.5f, 0.2f - hy, -0.01f});
  const float b = 0.125f;
  ExpectNear(QuadCentre(*m, sym), {(0.175f + 0.2f) * 0.5f - hx, hy - 0.2f - 0.175f - b / 3 - b, -0.01f});
  // The back starts with its picture's upper half: NE, NW, MW, ME.
  ExpectNear(m->vertices[back], {ix, iy, 0});
  ExpectNear(m->vertices[back + 1], {-ix, iy, 0});
  ExpectNear(m->vertices[back + 2], {-ix, 0, 0});
}

TEST_F(CardMeshTest, EveryPatternPutsItsPipsAtItsPositions) {
  // Positions (x, y) as fractions of the inner face, listed per pattern.
  using P = std::vector<std::pair<float, float>>;
  const P kPos = {{0.25f, 0.1f}, {0.5f, 0.1f}, {0.75f, 0.1f}, {0.25f, 0.4f}, {0.5f, 0.3f}, {0.75f, 0.4f},
                  {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.5f}, {0.25f, 0.6f}, {0.5f, 0.7f}, {0.75f, 0.6f},
                  {0.25f, 0.9f}, {0.5f, 0.9f}, {0.75f, 0.9f}, {0.5f, 0.25f}, {0.5f, 0.75f}};
  const std::vector<std::vector<int>> kPips = {
      {}, {7}, {1, 13}, {1, 7, 13}, {0, 2, 12, 14}, {0, 2, 7, 12, 14}, {0, 2, 6, 8, 12, 14},
      {0, 2, 4, 6, 8, 12, 14}, {0, 2, 4, 6, 8, 10, 12, 14}, {0, 2, 3, 5, 7, 9, 11, 12, 14},
      {0, 2, 3, 5, 9, 11, 12, 14, 15, 16}};
  for (int pattern = 0; pattern <= 10; ++pattern) {
    SCOPED_TRACE(pattern);
    Card& card = NewCard(Def("5", "Club", pattern));
    const eng::Mesh* m = Built(card);
    ASSERT_NE(m, nullptr);
    const std::vector<int>& pips = kPips[static_cast<size_t>(pattern)];
    ASSERT_EQ(m->vertices.size(), 40 + 4 * pips.size() + 16 + 46);
    const float half = pattern == 1 ? 0.625f : 0.25f;
    for (size_t k = 0; k < pips.size(); ++k) {
      const auto [px, py] = kPos[static_cast<size_t>(pips[k])];
      ExpectNear(QuadCentre(*m, 40 + 4 * k), {-ix + 2 * ix * px, iy - 2 * iy * py, -0.01f});
      EXPECT_NEAR(m->vertices[40 + 4 * k + 1].x - m->vertices[40 + 4 * k].x, 2 * half, 1e-5f);
    }
  }
}

TEST_F(CardMeshTest, SmoothZeroGivesASquareFrontAndSingleTriangleBackCorners) {
  stock->Smooth = 0;
  Card& card = NewCard(Def("2", "Spade", 2));
  const eng::Mesh* m = Built(card);
  ASSERT_NE(m, nullptr);
  // front 4, pips 8, corners 16, back 8 + 8 + 10 + 4 × 3
  ASSERT_EQ(m->vertices.size(), 4u + 8 + 16 + 38);
  ExpectNear(m->vertices[0], {-hx, hy, 0});
  ExpectNear(m->vertices[2], {hx, -hy, 0});
  // A corner too small to round makes Validate turn smoothing off.
  stock->Smooth = 2;
  stock->CornerSize = 0.01f;
  m = Built(card);
  EXPECT_EQ(stock->Smooth, 0);
  EXPECT_EQ(m->vertices.size(), 4u + 8 + 16 + 38);
}

TEST_F(CardMeshTest, AnInvalidPatternLogsAndDrawsNoPipsButKeepsTheCorners) {
  for (int pattern : {11, -1}) {
    SCOPED_TRACE(pattern);
    log.Clear();
    Card& card = NewCard(Def("9", "Diamond", pattern));
    const eng::Mesh* m = Built(card);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(log.ContainsSubstring("Pattern value '" + std::to_string(pattern) + "' is not valid."));
    EXPECT_EQ(m->vertices.size(), 40u + 16 + 46);
  }
}

TEST_F(CardMeshTest, ACourtCardShowsItsPictureTwiceTheLowerCopyTurned) {
  Card& card = NewCard(Def("Q", "Spade", 0, "S-Queen"));
  const eng::Mesh* m = Built(card);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->vertices.size(), 40u + 8 + 16 + 46);
  const CardShape& pic = *atlas->FindById("S-Queen");
  // Upper half NW, NE, ME, MW with the picture upright.
  ExpectNear(m->vertices[40], {-ix, iy, -0.01f});
  ExpectNear(m->vertices[42], {ix, 0, -0.01f});
  EXPECT_EQ(m->uv[40], pic.UV0());
  EXPECT_EQ(m->uv[42], pic.UV2());
  // Lower half MW, ME, SE, SW turned by 180 degrees.
  ExpectNear(m->vertices[44], {-ix, 0, -0.01f});
  ExpectNear(m->vertices[46], {ix, -iy, -0.01f});
  EXPECT_EQ(m->uv[44], pic.UV2());
  EXPECT_EQ(m->uv[45], pic.UV3());
  EXPECT_EQ(m->uv[46], pic.UV0());
  EXPECT_EQ(m->uv[47], pic.UV1());

  // A full picture covers the inner face once, on the paper.
  Card& full = NewCard(Def("K", "Heart", 0, "H-King", true));
  m = Built(full);
  ASSERT_EQ(m->vertices.size(), 40u + 4 + 16 + 46);
  ExpectNear(m->vertices[40], {-ix, iy, 0});
}

TEST_F(CardMeshTest, ASecondTextureMakesASecondSubMeshIndexedPastTheFirst) {
  for (CardShape& s : atlas->ShapeList)
    if (s.Id == "Heart") s.Image = eng::Texture{"symbols", 256, 256};
  Card& card = NewCard(Def("3", "Heart", 3));
  const eng::Mesh* m = Built(card);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Validate(), "");
  ASSERT_EQ(m->subMeshCount(), 2);
  const int first = 40 + 8 + 46;  // paper front, rank texts, back
  ASSERT_EQ(m->vertices.size(), static_cast<size_t>(first + 12 + 8));
  const std::vector<int>& second = m->GetTriangles(1);
  ASSERT_EQ(second.size(), (3u + 2) * 6);
  EXPECT_EQ(second[0], first);
  EXPECT_EQ(second[1], first + 1);
  EXPECT_EQ(second[2], first + 2);
  EXPECT_EQ(*std::min_element(second.begin(), second.end()), first);
  const auto* r = card.gameObject().GetComponent<eng::MeshRenderer>();
  ASSERT_EQ(r->materials.size(), 2u);
  EXPECT_EQ(r->materials[0].mainTexture.name, "atlas");
  EXPECT_EQ(r->materials[1].mainTexture.name, "symbols");
  EXPECT_EQ(r->materials[0].shader, "Unlit/VertexColorTexture");
  EXPECT_EQ(r->materials[0].name, "Card");
}

TEST_F(CardMeshTest, CardsFromOneTextureShareTheLastMaterial) {
  Card& a = NewCard(Def("4", "Club", 4));
  Card& b = NewCard(Def("5", "Club", 5));
  a.Rebuild();
  const auto first = Card::LastMat;
  ASSERT_NE(first, nullptr);
  b.Rebuild();
  EXPECT_EQ(Card::LastMat, first);
  // Another shader makes a new one.
  stock->DefaultMaterial.shader = "Other";
  b.Rebuild();
  EXPECT_NE(Card::LastMat, first);
  EXPECT_EQ(Card::LastMat->shader, "Other");
}

TEST_F(CardMeshTest, FaultsLogTheirTextAndBuildNothingOrSkipThatPart) {
  struct Case {
    const char* name;
    std::function<void(CardMeshTest&, Card&)> setUp;
    const char* message;  // nullptr: no message
    int vertices;         // -1: nothing built
  };
  const Case cases[] = {
      {"no definition", [](CardMeshTest&, Card& c) { c.Definition.reset(); }, "The card definition is not valid.", -1},
      {"no material", [](CardMeshTest& t, Card&) { t.stock->DefaultMaterial.name.clear(); },
       "The card definition is not valid.", -1},
      {"no paper", [](CardMeshTest& t, Card&) { t.stock->Paper = "Nope"; }, "Paper does not exist in atlas = CardAtlas::Nope",
       -1},
      {"no symbol", [](CardMeshTest& t, Card& c) { c.Definition = t.Def("6", "Star", 6); },
       "Symbol shape 'Star' is not defined in atlas.", 40 + 8 + 46},
      {"no text", [](CardMeshTest& t, Card& c) { c.Definition = t.Def("Z", "Club", 2); },
       "Text shape 'Z' is not defined in atlas.", 40 + 8 + 8 + 46},
      {"no back", [](CardMeshTest& t, Card&) { t.stock->Back = "Gone"; }, nullptr, 40 + 8 + 16},
      {"one-sided", [](CardMeshTest& t, Card&) { t.stock->TwoSided = false; }, nullptr, 40 + 8 + 16},
      {"empty ids", [](CardMeshTest& t, Card& c) { c.Definition = t.Def("", "", 2); }, nullptr, 40 + 46},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();  // a fresh atlas and stock for each case
    log.Clear();
    Card& card = NewCard(Def("2", "Club", 2));
    k.setUp(*this, card);
    const eng::Mesh* m = Built(card);
    if (k.message) {
      EXPECT_TRUE(log.ContainsSubstring(k.message)) << (log.lines().empty() ? "" : log.lines().back());
    } else {
      EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
    if (k.vertices < 0) {
      EXPECT_EQ(m, nullptr);
    } else {
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->vertices.size(), static_cast<size_t>(k.vertices));
      EXPECT_EQ(m->Validate(), "");
    }
  }
}

TEST_F(CardMeshTest, TryBuildBuildsOnceAndTheFirstFrameBuildsAnUnbuiltCard) {
  Card& card = NewCard(Def("8", "Spade", 8));
  card.TryBuild();
  auto* f = card.gameObject().GetComponent<eng::MeshFilter>();
  ASSERT_NE(f, nullptr);
  const auto mesh = f->mesh;
  card.TryBuild();
  EXPECT_EQ(f->mesh, mesh);
  card.Rebuild();
  EXPECT_NE(f->mesh, mesh);

  Card& later = NewCard(Def("9", "Spade", 9));
  run.RunFrames(1);
  EXPECT_TRUE(later.m_built);
  EXPECT_NE(later.gameObject().GetComponent<eng::MeshFilter>(), nullptr);
}

TEST_F(CardMeshTest, TheFlightArcsTowardsTheViewerAndTurnsFaceUpOnTarget) {
  Card& card = NewCard(Def("10", "Heart", 10));
  card.TryBuild();
  run.SetStep(0.1);
  run.RunFrames(1);
  const Vec3 from{0, 0, 0}, to{-2, 2.5f, -0.02f};
  card.SetFlyTarget(from, to, 0.5f);
  run.RunFrames(1);  // 0.1 s in: a fifth of the way
  EXPECT_TRUE(card.m_flying);
  const Vec3 p = card.transform().position();
  EXPECT_NEAR(p.x, -0.4f, 1e-4f);
  EXPECT_NEAR(p.y, 0.5f, 1e-4f);
  const float straightZ = -0.004f;
  EXPECT_NEAR(straightZ - p.z, 2 * std::sin(0.2f * 3.14f), 1e-4f);
  EXPECT_NEAR(straightZ - p.z, 1.18f, 0.01f);
  // Turned half round: the face looks away from the camera (+z).
  EXPECT_GT((card.transform().rotation() * Vec3{0, 0, -1}).z, 0.99f);

  run.RunFrames(2);  // 0.3 s: three fifths of the way, turning face up
  const float r = (0.6f - 0.25f) / 0.75f;
  const Vec3 face = card.transform().rotation() * Vec3{0, 0, -1};
  EXPECT_NEAR(std::abs(std::atan2(face.x, -face.z)) * 180 / 3.14159265f, (1 - r * r) * 180, 0.5f);

  run.RunFrames(3);  // past 0.5 s
  EXPECT_FALSE(card.m_flying);
  ExpectNear(card.transform().position(), to);
  EXPECT_EQ(card.transform().rotation(), eng::Quat::Identity());
}

}  // namespace
}  // namespace slots::testing
