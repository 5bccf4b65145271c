// The render frame built with no backend at all: what each camera clears and
// draws, in window pixels and in order, then the UI, then the GUI.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/render_frame.hpp"
#include "platform/engine/ui_components.hpp"

using namespace eng;

namespace {

struct SquareArt final : RenderAssets {
  float Aspect(const std::string&) override { return 1; }
  bool CanDrawText() const override { return true; }
};

struct GuiBox final : Behaviour {
  void OnGUI() override { engine().gui().Box({10, 10, 100, 50}, "menu"); }
};

struct FrameFixture : ::testing::Test {
  Engine e;
  HeadlessRunner run{e};
  SquareArt art;
  RenderFrame frame;
  // The window twice the logical screen's size: every window pixel count doubles.
  Viewport view = ComputeViewport(1200, 2048, 600, 1024);

  Camera& AddCamera(float depth, Color bg, bool clears = true) {
    auto& go = e.CreateGameObject("cam");
    go.transform().SetPosition({0, 0, -10});
    auto& cam = go.AddComponent<Camera>();
    cam.depth = depth;
    cam.backgroundColor = bg;
    cam.clearColor = clears;
    return cam;
  }
  SpriteRenderer& AddSprite(const char* art, Vec3 at, int order) {
    auto& go = e.CreateGameObject(art);
    go.transform().SetPosition(at);
    auto& s = go.AddComponent<SpriteRenderer>();
    s.sprite.name = art;
    s.sprite.size = {2, 2};
    s.sortingOrder = order;
    return s;
  }
  void Build() {
    run.RunFrames(1);
    BuildRenderFrame(e, view, art, frame);
  }
  std::vector<std::string> QuadTextures(size_t from, size_t to) const {
    std::vector<std::string> out;
    for (size_t i = from; i < to; ++i)
      if (frame.items[i].op == DrawOp::Quad) out.push_back(frame.TextureName(frame.items[i].texture));
    return out;
  }
};

}  // namespace

TEST_F(FrameFixture, CamerasClearAndDrawTheirSortedItemsInWindowPixels) {
  AddCamera(0, {0, 0, 1, 1});
  AddCamera(1, {1, 0, 0, 1}, false);  // draws over the first
  AddSprite("front", {0, 0, 0}, 5);
  AddSprite("back", {1, 1, 0}, -1);
  AddSprite("middle", {0, 0, 2}, 0);
  AddSprite("middle_near", {0, 0, -2}, 0);
  Build();
  ASSERT_EQ(frame.cameras.size(), 2u);
  const CameraPass& first = frame.cameras[0];
  EXPECT_TRUE(first.clears);
  EXPECT_EQ(first.clear, (Color{0, 0, 1, 1}));
  EXPECT_FALSE(frame.cameras[1].clears);
  // The clear is an opaque fill of the whole view, right after the view's clip.
  EXPECT_EQ(frame.items[first.firstItem].op, DrawOp::Clip);
  const DrawItem& clear = frame.items[first.firstItem + 1];
  EXPECT_EQ(clear.op, DrawOp::Fill);
  EXPECT_TRUE(clear.opaque);
  EXPECT_FLOAT_EQ(clear.rect.width, 1200);
  // Sorting order first, then farther before nearer.
  EXPECT_EQ(QuadTextures(first.firstItem, first.firstItem + first.itemCount),
            (std::vector<std::string>{"back", "middle", "middle_near", "front"}));
  // "back" stands at (1, 1): 10 world units fill the 2048-pixel window height.
  const DrawItem* back = nullptr;
  for (const DrawItem& it : frame.items)
    if (it.op == DrawOp::Quad && frame.TextureName(it.texture) == "back") back = &it;
  ASSERT_NE(back, nullptr);
  EXPECT_NEAR(back->corners[0].x, 600 + 0 * 204.8f, 0.5f);  // its left edge at x = 0
  EXPECT_NEAR(back->corners[0].y, 1024 - 2 * 204.8f, 0.5f);  // its top at y = 2
  EXPECT_NEAR(back->need.x, 409.6f, 0.5f);
  EXPECT_EQ(frame.counts.sprites, 8);  // each of the four through both cameras
}

TEST_F(FrameFixture, TheUiFollowsTheWorldInHierarchyOrderAndTheGuiComesLast) {
  AddCamera(0, Color::Black());
  AddSprite("world", {0, 0, 0}, 0);
  auto& panel = e.CreateGameObject("Panel");
  panel.AddComponent<RectTransformData>();  // 100 x 100 in the middle of the screen
  auto& back = panel.AddComponent<Image>();
  back.sprite.name = "panel";
  auto& child = e.CreateGameObject("Label", &panel.transform());
  child.AddComponent<RectTransformData>();
  auto& label = child.AddComponent<UiText>();
  label.text = "COINS";
  auto& hidden = e.CreateGameObject("Hidden", &panel.transform());
  hidden.AddComponent<RectTransformData>();
  hidden.AddComponent<Image>().sprite.name = "hidden";
  hidden.SetActive(false);
  e.CreateGameObject("Gui").AddComponent<GuiBox>();
  Build();
  ASSERT_LT(frame.uiFirstItem, frame.guiFirstItem);
  EXPECT_EQ(QuadTextures(0, frame.uiFirstItem), (std::vector<std::string>{"world"}));
  EXPECT_EQ(QuadTextures(frame.uiFirstItem, frame.guiFirstItem), (std::vector<std::string>{"panel"}));
  std::vector<std::string> uiTexts, guiTexts;
  for (size_t i = 0; i < frame.items.size(); ++i)
    if (frame.items[i].op == DrawOp::Text)
      (i < frame.guiFirstItem ? uiTexts : guiTexts).push_back(frame.texts[frame.items[i].first].text);
  EXPECT_EQ(uiTexts, std::vector<std::string>{"COINS"});
  EXPECT_EQ(guiTexts, std::vector<std::string>{"menu"});
  EXPECT_EQ(frame.counts.uiImages, 1);
  EXPECT_EQ(frame.counts.guiCommands, 1);
  // The hit test walks the same order: where the label lies over the panel it
  // is on top; the hidden image takes nothing.
  EXPECT_EQ(e.HierarchyOrder().size(), 5u);  // camera, world, panel, label, gui
  EXPECT_EQ(e.UiElementAt({300, 512}), &label);
  label.raycastTarget = false;
  EXPECT_EQ(e.UiElementAt({300, 512}), &back);
}

TEST_F(FrameFixture, AMeshAsksForItsTextureAtThePixelsItsMostStretchedPartShows) {
  AddCamera(0, {0, 0, 0, 1});
  auto& go = e.CreateGameObject("mesh");
  auto mesh = std::make_shared<Mesh>();
  // A 2 × 2 square facing the camera: 409.6 window pixels wide.
  mesh->vertices = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  go.AddComponent<MeshFilter>().mesh = mesh;
  auto& r = go.AddComponent<MeshRenderer>();
  r.material().mainTexture = Texture{"atlas"};
  struct Case {
    float u0, u1;  // the part of the texture shown, both ways
    float need;
  };
  for (const Case& c : {Case{0, 1, 409.6f}, Case{0.5f, 0.75f, 1638.4f}, Case{0.5f, 0.5001f, 4096}}) {
    SCOPED_TRACE(c.u1 - c.u0);
    mesh->uv = {{c.u0, c.u1}, {c.u1, c.u1}, {c.u1, c.u0}, {c.u0, c.u0}};
    frame.Clear();
    Build();
    const DrawItem* tris = nullptr;
    for (const DrawItem& it : frame.items)
      if (it.op == DrawOp::Triangles) tris = &it;
    ASSERT_NE(tris, nullptr);
    EXPECT_NEAR(tris->need.x, c.need, 1);
  }
}
