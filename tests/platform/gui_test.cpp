// The immediate-mode GUI pass: what each control records, how groups and the
// scale matrix place and clip it, and how buttons and text fields react to
// the pass's input.
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/gui.hpp"

using namespace eng;

namespace {

// One Gui and one input serve the whole test, so focus, a held press and changes to the default
// skin carry from one Pass to the next. Just the per-pass input is cleared between them.
struct GuiFixture : ::testing::Test {
  Gui gui;
  GuiInput in;
  GuiFixture() { in.screenSize = {600, 1000}; }

  // One pass with the pointer at p; returns what `body` returns.
  template <typename F>
  auto Pass(F&& body) {
    // The controls must be called between BeginPass and EndPass. The result is kept in r so that
    // EndPass can run before it is returned, which is why a body with nothing to report still
    // returns 0: a void body would not compile.
    gui.BeginPass(in);
    auto r = body();
    gui.EndPass();
    // Presses, releases and typing are events of a single pass, so they are cleared here. The
    // pointer's position and pointerHeld stay as they are until a test changes them.
    in.pointerDown = in.pointerUp = false;
    in.typed.clear();
    in.backspace = 0;
    in.enter = false;
    return r;
  }
  // Sets the press event as well as the held state. A test that wants a whole tap in one pass sets
  // pointerUp on top of this.
  void Press(Vec2 p) { in.pointer = p; in.pointerDown = true; in.pointerHeld = true; }
  void Release(Vec2 p) { in.pointer = p; in.pointerUp = true; in.pointerHeld = false; }
};

}  // namespace

TEST_F(GuiFixture, LabelRecordsTextStyleAndTintedColours) {
  Pass([&] {
    gui.Label({10, 20, 100, 30}, "Total Score: 1000");
    gui.color = {1, 1, 1, 0.25f};
    gui.contentColor = Color::Black();
    GuiStyle big = gui.skin().label;
    big.name = "big";
    big.fontSize = 24;
    big.alignment = TextAnchor::MiddleCenter;
    gui.Label({0, 0, 50, 50}, "7", &big);
    return 0;
  });
  const GuiDrawList& list = gui.drawList();
  ASSERT_EQ(list.size(), 2u);
  const GuiDrawCommand* score = list.FindText("Total Score: 1000");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->kind, GuiCommandKind::Label);
  EXPECT_EQ(score->rect, (Rect{10, 20, 100, 30}));
  EXPECT_EQ(score->clip, (Rect{0, 0, 600, 1000}));
  EXPECT_EQ(score->fontSize, gui.skin().defaultFontSize);  // size 0 = the skin's default
  EXPECT_EQ(score->textColor, Color::White());

  const GuiDrawCommand* seven = list.FindTextContaining("7");
  // Comparing addresses shows that the search returns the list's own command, not a copy.
  EXPECT_EQ(seven, &list.commands[1]);
  EXPECT_EQ(seven->fontSize, 24);
  EXPECT_EQ(seven->alignment, TextAnchor::MiddleCenter);
  // The two tints multiply: black content under a colour of alpha 0.25 keeps its black and gets
  // the alpha.
  EXPECT_EQ(seven->textColor, (Color{0, 0, 0, 0.25f}));
  EXPECT_EQ(seven->style, "big");

  // The next pass starts from white, enabled, unscaled.
  Pass([&] { gui.Label({0, 0, 1, 1}, "x"); return 0; });
  // A count of 1 shows that the two labels of the pass before are gone from the list.
  EXPECT_EQ(gui.drawList().size(), 1u);
  EXPECT_EQ(gui.drawList().commands[0].textColor, Color::White());
}

TEST_F(GuiFixture, MatrixAndNestedGroupsPlaceAndClip) {
  Pass([&] {
    gui.SetScaleMatrix({2, 0.5f});
    gui.BeginGroup({10, 100, 200, 200});
    gui.BeginGroup({50, 50, 100, 100}, "", gui.skin().FindStyle("Box"));
    gui.Box({-20, 0, 40, 40});  // sticks out left of both groups
    gui.DrawTexture({0, 0, 10, 10}, "lock", ScaleMode::ScaleToFit);
    gui.EndGroup();
    gui.Label({0, 0, 10, 10}, "outer");
    gui.EndGroup();
    gui.Label({0, 0, 10, 10}, "top");
    return 0;
  });
  const GuiDrawList& list = gui.drawList();
  // The outer group has no style and records nothing. That leaves the inner group's box, the Box,
  // the texture and the two labels.
  ASSERT_EQ(list.size(), 5u);
  // The styled inner group draws its box: offset (10,100)+(50,50), scaled.
  const GuiDrawCommand& groupBox = list.commands[0];
  EXPECT_EQ(groupBox.kind, GuiCommandKind::Group);
  // x is (10+50)*2 = 120 and y is (100+50)*0.5 = 75; the size 100 by 100 becomes 200 by 50.
  EXPECT_EQ(groupBox.rect, (Rect{120, 75, 200, 50}));
  EXPECT_EQ(groupBox.clip, (Rect{20, 50, 400, 100}));  // the outer group's

  const GuiDrawCommand& box = list.commands[1];
  // x is (60-20)*2 = 80, left of the clip that starts at 120. The recorded rect is not cut down to
  // the clip; the part from 120 to 160 still shows, so the command counts as visible.
  EXPECT_EQ(box.rect, (Rect{80, 75, 80, 20}));
  EXPECT_EQ(box.clip, (Rect{120, 75, 200, 50}));
  EXPECT_TRUE(box.visible());
  // With a scale of (2, 0.5) the font takes 0.5, which is both the vertical factor and the smaller
  // one; this check does not tell the two apart.
  EXPECT_EQ(box.fontScale, 0.5f);

  const GuiDrawCommand& tex = list.commands[2];
  EXPECT_EQ(tex.kind, GuiCommandKind::Texture);
  EXPECT_EQ(tex.texture, "lock");
  EXPECT_EQ(tex.scaleMode, ScaleMode::ScaleToFit);

  // EndGroup restores the outer group's offset, so the label lands at (10*2, 100*0.5). After the
  // second EndGroup just the scale is left, and the clip is the whole screen again.
  EXPECT_EQ(list.FindText("outer")->rect, (Rect{20, 50, 20, 5}));
  EXPECT_EQ(list.FindText("top")->rect, (Rect{0, 0, 20, 5}));
  EXPECT_EQ(list.FindText("top")->clip, (Rect{0, 0, 600, 1000}));
  EXPECT_TRUE(gui.warnings().empty());

  // A label placed wholly outside its group is recorded but not visible.
  Pass([&] {
    gui.BeginGroup({0, 0, 50, 50});
    // The label starts at x 60, past the group's right edge at 50, so nothing of it is left inside
    // the clip.
    gui.Label({60, 0, 10, 10}, "hidden");
    gui.EndGroup();
    gui.EndGroup();   // one too many
    gui.BeginGroup({0, 0, 5, 5});  // left open
    return 0;
  });
  EXPECT_FALSE(gui.drawList().FindText("hidden")->visible());
  EXPECT_EQ(gui.warnings().size(), 2u);
}

TEST_F(GuiFixture, PointerPositionIsInControlCoordinates) {
  in.pointer = {300, 500};
  Pass([&] {
    gui.SetScaleMatrix({2, 2});
    // The scale is divided out first, giving (300/2, 500/2). The group's origin is then
    // subtracted: (150-100, 250-200) = (50, 50).
    EXPECT_EQ(gui.pointerPosition(), (Vec2{150, 250}));
    gui.BeginGroup({100, 200, 100, 100});
    EXPECT_EQ(gui.pointerPosition(), (Vec2{50, 50}));
    EXPECT_TRUE(gui.PointerInside({40, 40, 20, 20}));
    EXPECT_FALSE(gui.PointerInside({60, 40, 20, 20}));
    gui.EndGroup();
    return 0;
  });
}

TEST_F(GuiFixture, ButtonIsTrueOnReleaseInsideAfterAPressInside) {
  const Rect r{318, 2, 30, 30};
  const Vec2 in1{330, 10}, out{100, 100};
  auto button = [&] { return gui.Button(r, "X"); };

  struct Case {
    const char* name;
    Vec2 press, release;
    bool samePass;
    bool clicked;
  };
  const Case cases[] = {
      {"press and release inside", in1, in1, false, true},
      {"tap within one pass", in1, in1, true, true},
      {"dragged off before release", in1, out, false, false},
      {"pressed elsewhere, released on it", out, in1, false, false},
  };
  for (const Case& c : cases) {
    // Gathers the clicks of the press pass and the release pass, so a click reported in either one
    // counts.
    bool any = false;
    Press(c.press);
    // Turns the press into a tap: down and up both arrive in the one pass, and no second pass is
    // run for the release.
    if (c.samePass) {
      in.pointerUp = true;
      in.pointerHeld = false;
    }
    any |= Pass(button);
    if (!c.samePass) {
      EXPECT_FALSE(any) << c.name << ": a press alone never clicks";
      // The button shows as Active just when the press began on it. A press at (100, 100) leaves
      // it Normal even though the pointer is held.
      EXPECT_EQ(gui.drawList().commands[0].state,
                c.press == in1 ? GuiControlState::Active : GuiControlState::Normal)
          << c.name;
      Release(c.release);
      any |= Pass(button);
    }
    EXPECT_EQ(any, c.clicked) << c.name;
    // The events were cleared by the pass before, so a click must not be reported a second time.
    EXPECT_FALSE(Pass(button)) << c.name << ": nothing more afterwards";
  }

  // Set on the default skin's normal state, so finding it below shows that a disabled button is
  // drawn from that state even with a press on it.
  gui.defaultSkin().button.normal.background = "btn_rest";
  Press(in1);
  in.pointerUp = true;
  EXPECT_FALSE(Pass([&] {
    gui.enabled = false;
    return gui.Button(r, "X");
  })) << "a disabled button ignores the pointer";
  EXPECT_EQ(gui.drawList().commands[0].background, "btn_rest");
  // Disabling halves the alpha of the text, here from 1 to 0.5.
  EXPECT_FLOAT_EQ(gui.drawList().commands[0].textColor.a, 0.5f);
}

TEST_F(GuiFixture, AnOverlappingPressGoesToTheFirstButtonAndTexturesShow) {
  Press({20, 20});
  in.pointerUp = true;
  // The point (20, 20) lies in both rects, which span 0 to 50 and 10 to 60. The order of the calls
  // decides: the first button takes the press and the second gets nothing.
  auto clicks = Pass([&] {
    bool a = gui.Button({0, 0, 50, 50}, GuiContent::Image("Plomvale Logo"));
    bool b = gui.Button({10, 10, 50, 50}, "<");
    return std::pair{a, b};
  });
  EXPECT_TRUE(clicks.first);
  EXPECT_FALSE(clicks.second);
  EXPECT_EQ(gui.drawList().commands[0].texture, "Plomvale Logo");
}

TEST_F(GuiFixture, TextFieldFocusesTypesLimitsAndEnds) {
  std::string name = "Al";
  const Rect field{100, 100, 100, 20};
  // The field edits name in place, so its text builds up from pass to pass. The last argument is
  // the limit of 6 characters.
  auto edit = [&] { return gui.TextField(field, name, 6); };

  in.typed = "ignored";
  EXPECT_FALSE(Pass(edit)) << "unfocused fields take no typing";
  // The press and the typing share a pass: the field must take the focus before it handles the
  // text, or "ex" would be lost.
  Press({150, 110});
  in.typed = "ex";
  EXPECT_TRUE(Pass(edit));
  EXPECT_EQ(name, "Alex");
  EXPECT_EQ(gui.drawList().commands[0].state, GuiControlState::Focused);
  EXPECT_TRUE(gui.hasFocus());

  in.pointerHeld = false;
  // "Alex" leaves room for two more of the 6 characters, so "än" goes in and "dere" is cut off.
  // Counting bytes would stop sooner, as "ä" takes two in UTF-8.
  in.typed = "\x01" "ändere";  // a control character is dropped; the limit counts characters
  Pass(edit);
  EXPECT_EQ(name, "Alexän");
  in.backspace = 2;
  Pass(edit);
  EXPECT_EQ(name, "Alex");  // "n", then "ä" whole, not byte by byte
  EXPECT_EQ(gui.drawList().commands[0].text, "Alex");

  // Typing is applied before enter ends the editing, so the "c" is kept although the focus is gone
  // after the same pass.
  in.typed = "c";
  in.enter = true;
  Pass(edit);
  EXPECT_EQ(name, "Alexc");
  EXPECT_FALSE(gui.hasFocus());

  Press({150, 110});
  Pass(edit);
  Press({500, 500});  // a press elsewhere takes the focus away
  Pass(edit);
  in.typed = "zz";
  Pass(edit);
  EXPECT_EQ(name, "Alexc");
}

TEST_F(GuiFixture, SkinStylesPersistAndDepthSetsPaintOrder) {
  GuiSkin menu = GuiSkin::Default();
  GuiStyle start;
  start.name = "startBtn";
  start.fixedHeight = 120;
  start.normal.background = "start_button";
  menu.customStyles.push_back(start);
  // Names match without regard to case, and the result points into the skin itself. It is looked
  // up after push_back, because a growing vector may move its styles.
  EXPECT_EQ(menu.FindStyle("STARTBTN"), &menu.customStyles[0]);
  EXPECT_EQ(menu.FindStyle("nothing"), nullptr);
  EXPECT_EQ(menu.FindStyle("textField"), &menu.textField);

  // A change to the default skin's label lasts into later passes.
  Pass([&] { gui.skin().label.alignment = TextAnchor::MiddleCenter; return 0; });
  Pass([&] {
    gui.depth = 5;
    gui.Label({0, 0, 1, 1}, "under");
    gui.SetSkin(&menu);
    gui.depth = -1;
    gui.Box({60, 340, 360, 120}, "", gui.skin().FindStyle("startBtn"));
    gui.depth = 5;
    gui.Label({0, 0, 1, 1}, "also under");
    return 0;
  });
  const GuiDrawList& list = gui.drawList();
  EXPECT_EQ(list.FindText("under")->alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(list.All(GuiCommandKind::Box)[0]->background, "start_button");
  // Higher depths are painted first and equal depths keep their recorded order. Depths 5, -1, 5
  // therefore give 0, 2, 1, with the box on top.
  EXPECT_EQ(list.PaintOrder(), (std::vector<size_t>{0, 2, 1}));
  // SetSkin lasts for one pass: the next starts from the default skin again.
  Pass([&] { EXPECT_EQ(&gui.skin(), &gui.defaultSkin()); return 0; });
}

// The engine's pass: a tap injected on the screen reaches OnGUI as a press
// and a release at the flipped GUI point.
TEST(GuiPass, AnInjectedTapClicksAnOnGuiButton) {
  struct Exit final : Behaviour {
    int clicks = 0;
    void OnGUI() override {
      if (gui().Button({318, 2, 30, 30}, "X")) ++clicks;
    }
    Gui& gui() { return engine().gui(); }
  };
  Engine e;
  auto& exit = e.CreateGameObject("Leaderboard").AddComponent<Exit>();
  e.Step(1.0f / 60);
  const float h = static_cast<float>(e.screen().height);
  // Height h - 10 from the bottom becomes 10 from the top, so the tap lands at GUI point (330,
  // 10), inside the button's 318 to 348 by 2 to 32.
  e.input().InjectTap({330, h - 10});  // screen origin bottom-left
  // Several steps leave room for press and release to arrive in different ones, and would also
  // expose a click counted twice.
  for (int i = 0; i < 3; ++i) e.Step(1.0f / 60);
  EXPECT_EQ(exit.clicks, 1);
  EXPECT_NE(e.gui().drawList().FindText("X"), nullptr);
}
