// Screen-space UI and the GUI pass's draw list, as the SDL backend draws them.
#include "platform/engine/gui.hpp"
#include "platform/engine/ui_components.hpp"
#include "offscreen_fixture.hpp"

using namespace eng;
using slots_test::Rgb;

namespace {

// Checks that screen-space images, buttons and text, and the boxes a behaviour draws in its GUI
// pass, land on the right pixels of an offscreen frame. The tests build a scene in the inherited
// engine, call Frame() to draw it and refresh the stored picture, then sample points or count
// pixels that differ from the background. At() takes points with the origin bottom-left,
// CountDifferent() window rectangles with the origin top-left.
class ScreenRender : public slots_test::OffscreenTest {
 protected:
  template <typename T>
  T& AddUi(const char* name, Vec2 centre, Vec2 size) {
    auto& go = engine->CreateGameObject(name);
    auto& rt = go.AddComponent<RectTransformData>();
    // With both anchors at the bottom-left corner the anchored position is a plain screen point,
    // so the same coordinates work in At().
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.anchoredPosition = centre;
    rt.sizeDelta = size;
    return go.AddComponent<T>();
  }
};

TEST_F(ScreenRender, ImagesFillTheirRectangleAndFilledImagesTheirPart) {
  AddCamera();
  auto& plain = AddUi<Image>("Plain", {150, 800}, {100, 100});
  plain.color = Color::Green();
  auto& bar = AddUi<Image>("Bar", {300, 300}, {200, 40});
  bar.color = Color::Red();
  bar.type = Image::Type::Filled;
  bar.fillMethod = Image::FillMethod::Horizontal;
  bar.fillAmount = 0.25f;
  Frame();
  EXPECT_RGB_NEAR(At({150, 800}), 0, 255, 0, 2);
  EXPECT_RGB_NEAR(At({210, 300}), 255, 0, 0, 2);  // inside the filled quarter (200..250)
  EXPECT_RGB_NEAR(At({300, 300}), 0, 0, 0, 2);    // past it
  EXPECT_EQ(runner->stats().uiImages, 2);
}

TEST_F(ScreenRender, ButtonDrawsThroughItsImageInItsStateTint) {
  AddCamera();
  auto& img = AddUi<Image>("Btn", {300, 500}, {120, 60});
  auto& b = img.gameObject().AddComponent<Button>();
  b.pressedColor = {0.5f, 0.5f, 0.5f, 1};
  Frame();
  EXPECT_RGB_NEAR(At({300, 500}), 255, 255, 255, 2);
  // White times 0.5 is 127.5 per channel, hence 128 with a little tolerance.
  b.SetPressed(true);
  Frame();
  EXPECT_RGB_NEAR(At({300, 500}), 128, 128, 128, 3);
}

struct GuiPainter final : Behaviour {
  void OnGUI() override {
    Gui& g = engine().gui();
    g.Box({20, 20, 200, 100}, "Coins");
    g.BeginGroup({300, 20, 100, 100});
    // Positions count from the group's corner, so this box spans x = 350 to 550 and only 350 to
    // 400 may show.
    g.Box({50, 0, 200, 50});  // cut at the group's right edge (x = 400)
    g.EndGroup();
  }
};

TEST_F(ScreenRender, GuiDrawListIsDrawnWithTextAndClippedToItsGroup) {
  AddCamera();
  engine->CreateGameObject("Gui").AddComponent<GuiPainter>();
  Frame();
  Frame();  // the pass runs from the behaviour's first frame
  EXPECT_GE(runner->stats().guiCommands, 2);
  // GUI space has its origin top-left; in window pixels at scale 1 it is the same.
  EXPECT_GT(CountDifferent({22, 22, 196, 96}, {0, 0, 0}, 10), 196 * 96 / 2);
  // Measured against the panel's own colour with a wide tolerance, so that only the lettering
  // counts.
  EXPECT_GT(CountDifferent({60, 30, 100, 30}, {26, 26, 31}, 40), 20) << "the caption";
  EXPECT_GT(CountDifferent({360, 25, 30, 40}, {0, 0, 0}, 10), 0);
  // Uncut, the box would cover this whole width, so a lost clip shows here.
  EXPECT_EQ(CountDifferent({405, 25, 40, 40}, {0, 0, 0}, 10), 0) << "drawn outside its group";
}

TEST_F(ScreenRender, UiTextWrapsInsideItsRectangle) {
  AddCamera();
  auto& t = AddUi<UiText>("Text", {300, 500}, {160, 200});
  t.text = "many words that must wrap inside the box";
  t.fontSize = 20;
  t.color = Color::White();
  t.alignment = TextAnchor::MiddleCenter;
  Frame();
  EXPECT_EQ(runner->stats().uiTexts, 1);
  Vec2 tl = box().ScreenToWindow({220, 600});
  EXPECT_GT(CountDifferent({tl.x, tl.y, 160, 200}, {0, 0, 0}), 300);
  // The rectangle spans x = 220 to 380; the strips checked are 160 to 210 and 390 to 440.
  EXPECT_EQ(CountDifferent({tl.x - 60, tl.y, 50, 200}, {0, 0, 0}), 0);
  EXPECT_EQ(CountDifferent({tl.x + 170, tl.y, 50, 200}, {0, 0, 0}), 0);
}

// A number that cannot wrap is drawn smaller to stay inside its rectangle.
TEST_F(ScreenRender, UiTextTooWideForItsRectangleShrinksIntoIt) {
  AddCamera();
  auto& t = AddUi<UiText>("Count", {300, 500}, {60, 30});
  t.text = "123456789";
  t.fontSize = 20;
  t.color = Color::White();
  t.alignment = TextAnchor::MiddleCenter;
  Frame();
  Vec2 tl = box().ScreenToWindow({270, 515});
  EXPECT_GT(CountDifferent({tl.x, tl.y, 60, 30}, {0, 0, 0}), 40);
  // The strips stop two pixels short of the sides at x = 270 and 330.
  EXPECT_EQ(CountDifferent({tl.x - 60, tl.y - 10, 58, 50}, {0, 0, 0}), 0);
  EXPECT_EQ(CountDifferent({tl.x + 62, tl.y - 10, 58, 50}, {0, 0, 0}), 0);
}

}  // namespace
