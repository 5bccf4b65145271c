// What the SDL backend draws of the world, read back from the offscreen frame.
#include "platform/engine/render_components.hpp"
#include "platform/engine/log.hpp"
#include "offscreen_fixture.hpp"

using namespace eng;
using slots_test::Rgb;

namespace {

class WorldRender : public slots_test::OffscreenTest {
 protected:
  SpriteRenderer& AddSprite(const char* name, Vec3 pos, Vec2 size = {2, 2}, const char* art = "white") {
    auto& go = engine->CreateGameObject(name);
    go.transform().SetPosition(pos);
    auto& sr = go.AddComponent<SpriteRenderer>();
    sr.sprite.name = art;
    sr.sprite.size = size;
    return sr;
  }
  Vec2 ScreenOf(Vec3 world) { return engine->mainCamera()->WorldToScreenPoint(world).xy(); }
};

TEST_F(WorldRender, SpriteShowsItsColourAtItsProjectedPositionAndNotBeside) {
  AddCamera({0, 0, 0.4f, 1});
  AddSprite("Square", {1, 2, 0}).color = {0, 1, 0, 1};
  Frame();
  EXPECT_RGB_NEAR(At(ScreenOf({1, 2, 0})), 0, 255, 0, 2);
  EXPECT_RGB_NEAR(At(ScreenOf({1, 3.5f, 0})), 0, 0, 102, 2);  // above its top edge (at y = 3)
  EXPECT_EQ(runner->stats().sprites, 1);
}

TEST_F(WorldRender, TintAndMaterialAlphaBlendOverTheBackground) {
  AddCamera({0, 0, 1, 1});
  auto& sr = AddSprite("Tinted", {0, 0, 0});
  sr.color = {1, 0.5f, 0, 1};
  sr.material.color = {1, 1, 1, 0.5f};
  Frame();
  // Half of (255, 128, 0) over (0, 0, 255).
  EXPECT_RGB_NEAR(At(ScreenOf({0, 0, 0})), 128, 64, 128, 4);
}

TEST_F(WorldRender, SpriteTurnsAndFlipsWithItsTransform) {
  AddCamera();
  auto& sr = AddSprite("Halves", {0, 0, 0}, {4, 2}, "halves");
  Frame();
  EXPECT_GT(At(ScreenOf({-1, 0, 0})).r, 200);  // red on the left
  EXPECT_GT(At(ScreenOf({1, 0, 0})).b, 200);
  sr.flipX = true;
  Frame();
  EXPECT_GT(At(ScreenOf({-1, 0, 0})).b, 200);
  sr.flipX = false;
  sr.transform().SetEulerAngles({0, 0, 90});  // a quarter turn anticlockwise: red goes down
  Frame();
  EXPECT_GT(At(ScreenOf({0, -1, 0})).r, 200);
  EXPECT_GT(At(ScreenOf({0, 1, 0})).b, 200);
}

// Pictures stacked edge to edge (the three pieces of the tall wild) show no
// hairline of the background between them, wherever the edge falls in a pixel.
TEST_F(WorldRender, PicturesThatMeetLeaveNoSeamBetweenThem) {
  AddCamera();
  std::vector<SpriteRenderer*> pieces;
  for (int k = 0; k < 3; ++k) pieces.push_back(&AddSprite("Piece", {0, 0, 0}, {0.6f, 0.6f}));
  for (const float y0 : {0.0f, 0.0013f, 0.0021f, 0.0037f, 0.0049f, 0.0061f, 0.0078f, 0.0092f}) {
    SCOPED_TRACE(y0);
    for (int k = 0; k < 3; ++k) pieces[static_cast<size_t>(k)]->transform().SetPosition({0, y0 - 0.6f * static_cast<float>(k), 0});
    Frame();
    const Vec2 top = box().ScreenToWindow(ScreenOf({0, y0 + 0.25f, 0})), bottom = box().ScreenToWindow(ScreenOf({0, y0 - 1.45f, 0}));
    for (int y = static_cast<int>(top.y); y <= static_cast<int>(bottom.y); ++y)
      ASSERT_GT(AtWindow({top.x, y + 0.5f}).r, 200) << "a dark row at " << y;
  }
}

TEST_F(WorldRender, DrawOrderIsLayerThenSortingOrderThenFartherFirst) {
  AddCamera();
  struct Case {
    const char* what;
    std::string layerA;
    int orderA;
    float zA;
    std::string layerB;
    int orderB;
    float zB;
    bool aOnTop;
  };
  const Case cases[] = {
      {"higher sorting order on top", "Default", 1, 0, "Default", 0, 0, true},
      {"nearer on top at equal order", "Default", 0, 5, "Default", 0, 0, false},
      {"order beats distance", "Default", 1, 5, "Default", 0, 0, true},
      {"a later layer beats a higher order", "Background", 9, 0, "Default", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& a = AddSprite("A", {0, 0, c.zA});
    a.color = Color::Red();
    a.sortingLayer = c.layerA;
    a.sortingOrder = c.orderA;
    auto& b = AddSprite("B", {0, 0, c.zB});
    b.color = Color::Green();
    b.sortingLayer = c.layerB;
    b.sortingOrder = c.orderB;
    Frame();
    Rgb px = At(ScreenOf({0, 0, 0}));
    if (c.aOnTop) EXPECT_GT(px.r, 200); else EXPECT_GT(px.g, 200);
    engine->DestroyImmediate(&a.gameObject());
    engine->DestroyImmediate(&b.gameObject());
  }
}

TEST_F(WorldRender, APerspectiveCameraSortsBySightLineUnlessToldToSortAlongItsAxis) {
  Camera& cam = AddCamera();
  cam.orthographic = false;
  // A wide card close in depth but centred off to the side, and a small one
  // straight ahead and deeper: by straight-line distance the wide one is
  // farther and drawn first; along the view axis it is nearer and drawn last.
  auto& wide = AddSprite("Wide", {12, 0, -8}, {26, 4});
  wide.color = Color::Red();
  auto& small = AddSprite("Small", {0, 0, -5}, {1, 1});
  small.color = Color::Green();
  const Vec2 centre = ScreenOf({0, 0, -5});
  Frame();
  EXPECT_GT(At(centre).g, 200);
  cam.transparencySortMode = TransparencySortMode::Orthographic;
  Frame();
  EXPECT_GT(At(centre).r, 200);
}

TEST_F(WorldRender, MissingArtDrawsMagentaAndIsLoggedOnce) {
  AddCamera();
  LogCapture cap(engine->log());
  AddSprite("Ghost", {0, 0, 0}, {2, 2}, "no_such_art");
  Frame();
  Frame();
  Rgb px = At(ScreenOf({0, 0, 0}));
  EXPECT_GT(px.r, 100);
  EXPECT_LT(px.g, 40);
  EXPECT_GT(px.b, 100);
  int lines = 0;
  for (const auto& l : cap.lines()) lines += l.find("art/no_such_art.svg") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(WorldRender, TextLabelPutsInkInsideItsBoxOnly) {
  AddCamera();
  auto& go = engine->CreateGameObject("Label");
  auto& t = go.AddComponent<TextLabel>();
  t.text = "<color=#ff0000>WIN</color> 250";
  t.fontSize = 10;  // one world unit per line
  t.anchor = TextAnchor::MiddleCenter;
  Frame();
  ASSERT_EQ(runner->stats().texts, 1);
  Bounds b = t.bounds();
  Vec2 lo = box().ScreenToWindow(ScreenOf(b.min())), hi = box().ScreenToWindow(ScreenOf(b.max()));
  Rect inside{lo.x, hi.y, hi.x - lo.x, lo.y - hi.y};
  EXPECT_GT(CountDifferent(inside, {0, 0, 0}), 200);
  // Some of it red, some of it white.
  int red = 0, white = 0;
  for (int y = static_cast<int>(inside.y); y < static_cast<int>(inside.yMax()); ++y)
    for (int x = static_cast<int>(inside.x); x < static_cast<int>(inside.xMax()); ++x) {
      Rgb c = AtWindow({x + 0.5f, y + 0.5f});
      red += c.r > 200 && c.g < 60;
      white += c.r > 200 && c.g > 200 && c.b > 200;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(white, 20);
  // Nothing far outside the box.
  Rect above{inside.x, inside.y - 150, inside.width, 100};
  EXPECT_EQ(CountDifferent(above, {0, 0, 0}), 0);
}

// A number wider than its label's box is drawn smaller, whole and centred in
// the box, never past it; one that fits keeps its size.
TEST_F(WorldRender, ANumberTooWideForItsBoxShrinksToFit) {
  struct Case {
    const char* text;
    float maxWidth;            // world units, 102.4 pixels each here
    int minInk, maxInk;        // ink width, pixels
  };
  const Case cases[] = {
      {"1234567890", 0, 150, 10000},   // no box: as wide as it comes
      {"1234567890", 1.2f, 100, 124},  // shrunk into 123 pixels
      {"40", 1.2f, 20, 60},            // fits: its own size
  };
  int ownTwoDigitInk = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" in ") + std::to_string(c.maxWidth));
    Open(600, 1024);
    AddCamera();
    auto& go = engine->CreateGameObject("Balance");
    auto& t = go.AddComponent<TextLabel>();
    t.text = c.text;
    t.fontSize = 30;
    t.characterSize = 0.1f;
    t.fontStyle = FontStyle::Bold;
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.maxWidth = c.maxWidth;
    Frame();
    int x0 = width, x1 = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (AtWindow({x + 0.5f, y + 0.5f}).r > 128) x0 = std::min(x0, x), x1 = std::max(x1, x);
    ASSERT_GE(x1, x0) << "no ink";
    EXPECT_GE(x1 - x0 + 1, c.minInk);
    EXPECT_LE(x1 - x0 + 1, c.maxInk);
    EXPECT_NEAR(0.5f * static_cast<float>(x0 + x1), box().ScreenToWindow(ScreenOf({0, 0, 0})).x, 3);
    if (c.text == std::string("40")) ownTwoDigitInk = x1 - x0 + 1;
    if (c.maxWidth > 0) {
      EXPECT_LE(t.bounds().size().x, c.maxWidth + 1e-4f);
    }
  }
  EXPECT_GT(ownTwoDigitInk, 30) << "a number that fits must not shrink";
}

TEST_F(WorldRender, MeshTriangleBlendsItsVertexColoursAndBackFacesAreCulled) {
  AddCamera();
  auto& go = engine->CreateGameObject("Mesh");
  auto mesh = std::make_shared<Mesh>();
  // Two triangles: the left one runs clockwise as seen by the camera, the right one does not.
  mesh->vertices = {{-2, 1, 0}, {-1, -1, 0}, {-3, -1, 0}, {2, 1, 0}, {1, -1, 0}, {3, -1, 0}};
  mesh->colors = {Color::Red(), Color::Green(), Color::Blue(), Color::White(), Color::White(), Color::White()};
  mesh->SetTriangles({0, 1, 2, 3, 4, 5});
  mesh->RecalculateBounds();
  go.AddComponent<MeshFilter>().mesh = mesh;
  go.AddComponent<MeshRenderer>();
  Frame();
  Rgb mid = At(ScreenOf({-2, -1.0f / 3, 0}));
  EXPECT_RGB_NEAR(mid, 85, 85, 85, 12);
  EXPECT_GT(At(ScreenOf({-2, 0.8f, 0})).r, 200);
  EXPECT_RGB_NEAR(At(ScreenOf({2, -1.0f / 3, 0})), 0, 0, 0, 2);
  EXPECT_EQ(runner->stats().triangles, 1);
}

TEST_F(WorldRender, NearerTrianglesOfAMeshCoverFartherOnes) {
  AddCamera();
  auto& go = engine->CreateGameObject("Mesh");
  auto mesh = std::make_shared<Mesh>();
  // The near (red) triangle listed first; painter's order must still put it on top.
  mesh->vertices = {{0, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {0, 1, 1}, {1, -1, 1}, {-1, -1, 1}};
  mesh->colors = {Color::Red(), Color::Red(), Color::Red(), Color::Green(), Color::Green(), Color::Green()};
  mesh->SetTriangles({0, 1, 2, 3, 4, 5});
  go.AddComponent<MeshFilter>().mesh = mesh;
  go.AddComponent<MeshRenderer>();
  Frame();
  EXPECT_GT(At(ScreenOf({0, -0.5f, 0})).r, 200);
}

// A quad of one colour, both sides showing (each side's triangles run
// clockwise from its own side).
std::shared_ptr<Mesh> TwoSidedQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col, Vec3 normal = {}) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {a, b, c, d};
  mesh->colors = {col, col, col, col};
  if (normal.x != 0 || normal.y != 0 || normal.z != 0) mesh->normals = {normal, normal, normal, normal};
  mesh->SetTriangles({0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2});
  mesh->RecalculateBounds();
  return mesh;
}

TEST_F(WorldRender, ACardStandingOnTheFarHalfOfATableIsDrawnInFrontOfIt) {
  // Looking down at a table from above its near edge.
  Camera& cam = AddCamera();
  cam.orthographic = false;
  cam.transform().SetPosition({0, 5, -7});
  cam.transform().SetEulerAngles({35, 0, 0});
  auto& table = engine->CreateGameObject("Table");
  table.AddComponent<MeshFilter>().mesh =
      TwoSidedQuad({-3, 0, -2}, {-3, 0, 2}, {3, 0, 2}, {3, 0, -2}, Color::Green());
  table.AddComponent<MeshRenderer>();
  // The card stands up at z = 1: the table's centre is nearer the camera
  // than the card's, yet the card is on top where the two overlap.
  auto& card = engine->CreateGameObject("Card");
  card.transform().SetPosition({0, 0, 1});
  card.AddComponent<MeshFilter>().mesh =
      TwoSidedQuad({-0.6f, 0, 0}, {-0.6f, 1.6f, 0}, {0.6f, 1.6f, 0}, {0.6f, 0, 0}, Color::Red());
  card.AddComponent<MeshRenderer>();
  Frame();
  for (Vec3 onCard : {Vec3{0, 0.3f, 1}, Vec3{0, 0.8f, 1}, Vec3{-0.4f, 0.5f, 1}}) {
    SCOPED_TRACE(testing::Message() << "card point " << onCard.y);
    EXPECT_RGB_NEAR(At(ScreenOf(onCard)), 255, 0, 0, 2);
  }
  // The table shows round the card, in front of it and behind it.
  EXPECT_RGB_NEAR(At(ScreenOf({0, 0, -1})), 0, 255, 0, 2);
  EXPECT_RGB_NEAR(At(ScreenOf({2, 0, 1.8f})), 0, 255, 0, 2);
  EXPECT_EQ(runner->stats().meshes, 2);
}

TEST_F(WorldRender, ATexturedTableSeenInPerspectiveIsDrawnWholeUpToItsEdges) {
  // A picture lying flat and filling most of the window: its two triangles
  // are far larger than the software renderer draws textured in one piece.
  Camera& cam = AddCamera({0, 0, 0.4f, 1});
  cam.orthographic = false;
  cam.transform().SetPosition({0, 9, -6});
  cam.transform().SetEulerAngles({58, 0, 0});
  auto& table = AddSprite("Table", {0, 0, 0}, {9, 12}, "halves");
  table.transform().SetEulerAngles({90, 0, 0});
  Frame();
  // Red on the left, blue on the right, near and far, and the background
  // beyond the far edge.
  for (float z : {-3.0f, 0.0f, 3.0f}) {
    SCOPED_TRACE(z);
    EXPECT_GT(At(ScreenOf({-1.5f, 0, z})).r, 200);
    EXPECT_GT(At(ScreenOf({1.5f, 0, z})).b, 200);
  }
  EXPECT_RGB_NEAR(At(ScreenOf({0, 0, 6.6f})), 0, 0, 102, 2);
}

TEST_F(WorldRender, EachCopyOfASharedMeshIsLitFromItsOwnTurn) {
  AddCamera();
  // The light shines along +z, onto faces that look back along -z.
  auto& lamp = engine->CreateGameObject("Lamp");
  auto& light = lamp.AddComponent<Light>();
  light.ambient = {0.25f, 0.25f, 0.25f, 1};
  auto panel = TwoSidedQuad({-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, Color::White(), {0, 0, -1});
  struct Case {
    float x, turn;
    int grey;
  };
  for (const Case& c : {Case{-3, 0, 255}, Case{0, 180, 64}, Case{3, 60, 191}}) {
    auto& go = engine->CreateGameObject("Panel");
    go.transform().SetPosition({c.x, 0, 0});
    go.transform().SetEulerAngles({0, c.turn, 0});
    go.AddComponent<MeshFilter>().mesh = panel;
    go.AddComponent<MeshRenderer>();
  }
  Frame();
  for (const Case& c : {Case{-3, 0, 255}, Case{0, 180, 64}, Case{3, 60, 191}}) {
    SCOPED_TRACE(testing::Message() << "turned " << c.turn);
    EXPECT_RGB_NEAR(At(ScreenOf({c.x, 0, 0})), c.grey, c.grey, c.grey, 3);
  }
  // Without a light the colours show as they are.
  light.enabled = false;
  Frame();
  EXPECT_RGB_NEAR(At(ScreenOf({0, 0, 0})), 255, 255, 255, 2);
}

TEST_F(WorldRender, LineIsAQuadOfItsWidthWithColoursAlongIt) {
  AddCamera();
  auto& go = engine->CreateGameObject("Line");
  auto& l = go.AddComponent<LineRenderer>();
  l.positions = {{-2, 0, 0}, {2, 0, 0}};
  l.SetWidth(0.5f, 0.5f);
  l.SetColors(Color::Red(), Color::Blue());
  Frame();
  const float ppu = 1024.0f / 10.0f;
  Vec2 c = ScreenOf({0, 0, 0});
  EXPECT_GT(At({c.x, c.y + 0.2f * ppu}).r, 100);          // inside the width
  EXPECT_RGB_NEAR(At({c.x, c.y + 0.35f * ppu}), 0, 0, 0, 2);  // outside it
  EXPECT_GT(At(ScreenOf({-1.9f, 0, 0})).r, 220);          // red at the start
  EXPECT_GT(At(ScreenOf({1.9f, 0, 0})).b, 220);           // blue at the end
  EXPECT_EQ(runner->stats().lines, 1);
}

TEST_F(WorldRender, ParticlesAreDrawnWhereTheEffectIs) {
  AddCamera();
  auto& go = engine->CreateGameObject("Burst");
  auto& ps = go.AddComponent<ParticleSystem>();
  ps.startSpeed = 0;
  ps.startSize = 1;
  ps.startColor = Color::Yellow();
  ps.emission().rateOverTime = 0;
  ps.emission().bursts = {{0, 5}};
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_GT(ps.particleCount(), 0);
  EXPECT_EQ(runner->stats().particles, ps.particleCount());
  EXPECT_GT(At(ScreenOf({0, 0, 0})).r, 150);
}

TEST_F(WorldRender, LetterboxedWindowHasBlackBarsAndScaledContent) {
  Open(800, 800);
  AddCamera({0.2f, 0.2f, 0.8f, 1});
  AddSprite("Square", {0, 0, 0}).color = Color::Green();
  Frame();
  ASSERT_EQ(width, 800);
  const float scale = 800.0f / 1024.0f;
  EXPECT_NEAR(box().scale, scale, 1e-4);
  EXPECT_RGB_NEAR(AtWindow({20, 400}), 0, 0, 0, 0);   // left bar
  EXPECT_RGB_NEAR(AtWindow({780, 400}), 0, 0, 0, 0);  // right bar
  EXPECT_RGB_NEAR(AtWindow({400, 10}), 51, 51, 204, 2);
  // The 2-unit square is 2 × 102.4 logical pixels, scaled: about 160 window pixels wide.
  EXPECT_RGB_NEAR(AtWindow({400 - 75, 400}), 0, 255, 0, 2);
  EXPECT_RGB_NEAR(AtWindow({400 - 85, 400}), 51, 51, 204, 2);
  // The input maps window pixels back to the logical screen.
  Vec2 s = box().WindowToScreen({400, 400});
  EXPECT_NEAR(s.x, 300, 1);
  EXPECT_NEAR(s.y, 512, 1);
}

// The backdrop goes on into the bars of a window of another shape: its edge
// rows over the bars above and below, its edge columns left and right; a
// picture that is no backdrop leaves them black, and nothing else spills.
TEST_F(WorldRender, TheBackdropsEdgesFillTheLetterboxBars) {
  struct Case {
    const char* what;
    int w, h;
    const char* art;
    bool fills;
    Vec2 barA, barB;  // a point in each bar, window pixels
    Rgb inA, inB;
  };
  const Case cases[] = {
      {"tall phone", 390, 844, "bands", true, {195, 30}, {195, 820}, {0, 255, 0}, {255, 255, 0}},
      {"wide window", 1600, 800, "halves", true, {60, 400}, {1540, 400}, {255, 0, 0}, {0, 0, 255}},
      {"no backdrop", 390, 844, "bands", false, {195, 30}, {195, 820}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.w, c.h);
    AddCamera();
    // The logical screen is 600 x 1024 pixels, 10 units tall.
    auto& back = AddSprite("Backdrop", {0, 0, 1}, {600 / 102.4f, 10}, c.art);
    back.fillsLetterbox = c.fills;
    back.sortingOrder = -10;
    AddSprite("Button", {2.5f, 4.5f, 0}, {2, 1}).color = Color::Red();  // at the screen's top-right corner
    Frame();
    EXPECT_RGB_NEAR(AtWindow(c.barA), c.inA.r, c.inA.g, c.inA.b, 8);
    EXPECT_RGB_NEAR(AtWindow(c.barB), c.inB.r, c.inB.g, c.inB.b, 8);
    // The button stays on the screen: the bar beside its corner shows no red of it.
    const Rect content = box().content();
    if (content.y > 0) {
      EXPECT_LT(AtWindow({content.xMax() - 5, content.y - 3}).r, 100);
    }
    if (content.x > 0) {
      EXPECT_LT(AtWindow({content.xMax() + 3, content.y + 5}).r, 100);
    }
  }
}

TEST_F(WorldRender, WorldToScreenAndScreenToRayAgreeWithWhatIsDrawn) {
  struct Case {
    const char* what;
    bool orthographic;
    Vec3 camPos;
    Vec3 camEuler;
    Vec3 point;
  };
  const Case cases[] = {
      {"orthographic", true, {0, 0, -10}, {0, 0, 0}, {1.5f, -2, 0}},
      {"perspective", false, {0, 0, -10}, {0, 0, 0}, {-1, 1.5f, 0}},
      {"perspective, turned", false, {2, 1, -10}, {5, -8, 0}, {0.5f, 0.5f, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Camera& cam = AddCamera();
    cam.orthographic = c.orthographic;
    cam.transform().SetPosition(c.camPos);
    cam.transform().SetEulerAngles(c.camEuler);
    auto& sr = AddSprite("Dot", c.point, {0.3f, 0.3f});
    sr.color = Color::Red();
    sr.transform().SetRotation(cam.transform().rotation());  // faces the camera
    Frame();
    Vec3 s = cam.WorldToScreenPoint(c.point);
    EXPECT_GT(At(s.xy()).r, 200);
    Ray ray = cam.ScreenPointToRay(s.xy());
    Vec3 back = ray.GetPoint(Dot(c.point - ray.origin, ray.direction));
    EXPECT_NEAR(back.x, c.point.x, 1e-3);
    EXPECT_NEAR(back.y, c.point.y, 1e-3);
    EXPECT_NEAR(back.z, c.point.z, 1e-3);
    engine->DestroyImmediate(&cam.gameObject());
    engine->DestroyImmediate(&sr.gameObject());
  }
}

TEST_F(WorldRender, CamerasDrawInDepthOrderAndOnlyClearingOnesClear) {
  Camera& back = AddCamera({0, 0, 1, 1}, "Back");
  back.depth = 0;
  AddSprite("Square", {0, 0, 0}).color = Color::Green();
  Camera& front = AddCamera({1, 0, 0, 1}, "Front");
  front.depth = 1;
  front.clearColor = false;
  front.rect = {0, 0, 0.5f, 1};  // left half of the screen
  Frame();
  EXPECT_EQ(runner->stats().cameras, 2);
  EXPECT_RGB_NEAR(At({500, 900}), 0, 0, 255, 2);  // only the back camera's clear
  front.clearColor = true;
  Frame();
  EXPECT_RGB_NEAR(At({100, 900}), 255, 0, 0, 2);  // the front camera cleared its half
  EXPECT_RGB_NEAR(At({500, 900}), 0, 0, 255, 2);
}

}  // namespace

namespace {

// Ink rows of one colour: the first and last window row holding such a pixel.
struct InkRows {
  int top = -1, bottom = -1;
  int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

class LabelMarkup : public WorldRender {
 protected:
  template <class Pred>
  InkRows Rows(Pred pred) const {
    InkRows rows;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (pred(AtWindow({x + 0.5f, y + 0.5f}))) {
          if (rows.top < 0) rows.top = y;
          rows.bottom = y;
          break;
        }
    return rows;
  }
};

// A level and its reward as the level-up plaque writes them: the reward's size
// markup is read against the size the label's markup was written for.
TEST_F(LabelMarkup, SizeMarkupIsReadAgainstTheLabelsOwnSize) {
  struct Case {
    float reference;
    float lowRatio, highRatio;  // reward ink height / level ink height
  };
  for (const Case c : {Case{8, 0.45f, 0.8f}, Case{0, 0, 0.2f}}) {
    SCOPED_TRACE(c.reference);
    Open(600, 1024);
    AddCamera();
    auto& go = engine->CreateGameObject("Level Text");
    go.transform().SetPosition({0, 0, 0});
    auto& t = go.AddComponent<TextLabel>();
    t.text = "7\n<size=5>\n<color=white>700</color></size>";
    t.fontSize = 44;
    t.characterSize = 0.1f;
    t.color = {1, 0.86f, 0.3f, 1};
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlignment::Center;
    t.fontStyle = FontStyle::Bold;
    t.markupSizeReference = c.reference;
    Frame();
    const InkRows level = Rows([](Rgb p) { return p.r > 200 && p.g > 150 && p.b < 140; });
    const InkRows reward = Rows([](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    ASSERT_GT(level.height(), 20);
    EXPECT_GE(reward.height(), c.lowRatio * static_cast<float>(level.height()));
    EXPECT_LE(reward.height(), c.highRatio * static_cast<float>(level.height()) + 1);
    if (c.reference == 0) continue;
    // Both lines readable, the reward below the level, and the pair centred on the label's point.
    EXPECT_GE(reward.height(), 14);
    EXPECT_GT(reward.top, level.bottom);
    const float middle = box().ScreenToWindow(ScreenOf({0, 0, 0})).y;
    EXPECT_NEAR(0.5f * static_cast<float>(level.top + reward.bottom), middle, 0.25f * static_cast<float>(level.height()));
  }
}

}  // namespace
