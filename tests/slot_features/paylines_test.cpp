// Paylines as drawn: the six pieces of a line from its tab across the reels,
// the cut at a framed symbol, the five frames and the numbered tabs in the
// GUI pass.
#include <cmath>
#include <string>

#include "platform/engine/camera.hpp"
#include "platform/engine/gui.hpp"
#include "win_face_fixture.hpp"

namespace slots::testing {
namespace {

using Paylines = WinFace;

eng::LineRenderer& Lead(const LineInfo& line) { return *line.lineParent->GetComponent<eng::LineRenderer>(); }
eng::LineRenderer& Seg(const LineInfo& line, int k) {
  return *line.lineParent->transform().GetChild(static_cast<size_t>(k))->gameObject().GetComponent<eng::LineRenderer>();
}

void ExpectPoint(eng::Vec3 got, eng::Vec3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

TEST_F(Paylines, EachLineRunsFromItsTabThroughItsFiveCellsAndOffTheFarSideAllHidden) {
  // A tab at x = 0 counts as a left tab.
  m->linesInfo.lineInfo[2].lineBoxPosition.x = 0;
  // A line without its object is not drawn but still gets its cells, so it
  // can be judged like any other active line.
  LineInfo& bare = m->linesInfo.lineInfo[39];
  engine.DestroyImmediate(bare.lineParent.get());
  bare.lineNumbers.clear();
  m->GenerateLineInfo();
  std::vector<int> expectCells;
  for (int k = 0; k < 5; ++k) expectCells.push_back(static_cast<int>(bare.LineNumbers.Rows()[static_cast<size_t>(k)]) + 4 * k);
  EXPECT_EQ(bare.lineNumbers, expectCells);
  // Cell points: the symbol showing each row, half a unit toward the viewer.
  for (int r = 0; r < 5; ++r)
    for (int k = 0; k < 4; ++k) {
      const auto& strip = m->reelInfo[static_cast<size_t>(r)].slotOrder;
      ExpectPoint(m->linePositions[static_cast<size_t>(r * 4 + k)],
                  strip[strip.size() - 1 - static_cast<size_t>(k)].sprite->transform().position() + eng::Vec3{0, 0, -0.5f},
                  "cell point");
    }

  // The ends stop half a cell and a quarter of the reel gap out from the
  // outer cells: under the frame's side, clear of the tabs beside it.
  const float edge = m->spriteSize / 2 + m->reelSpaceX / 4;
  for (const int c : {0, 1, 2, 4, 7, 30}) {
    const LineInfo& line = m->linesInfo.lineInfo[static_cast<size_t>(c)];
    const bool rightTab = line.lineBoxPosition.x > 0;
    const std::string name = "line " + std::to_string(c);
    EXPECT_FALSE(line.lineParent->activeSelf()) << name;
    const eng::Vec3 tab = line.lineBoxPosition + eng::Vec3{0, 0, -0.5f};
    const int first = rightTab ? 4 : 0, step = rightTab ? -1 : 1;
    ASSERT_EQ(Lead(line).positionCount(), 2) << name;
    // The lead-in starts level with the tab, under the frame's side.
    const eng::Vec3 cell = CellPoint(c, first);
    ExpectPoint(Lead(line).GetPosition(0), {cell.x - edge * static_cast<float>(step), tab.y, tab.z}, name + " lead-in start");
    ExpectPoint(Lead(line).GetPosition(1), cell, name + " lead-in end");
    for (int k = 0; k < 5; ++k) {
      const eng::LineRenderer& s = Seg(line, k);
      ASSERT_EQ(s.positionCount(), 2) << name;
      ExpectPoint(s.GetPosition(0), CellPoint(c, k), name + " segment start");
      const bool exit = k == first + 4 * step;
      const eng::Vec3 end = exit ? CellPoint(c, k) + eng::Vec3{edge * static_cast<float>(step), 0, 0} : CellPoint(c, k + step);
      ExpectPoint(s.GetPosition(1), end, name + " segment " + std::to_string(k) + " end");
      EXPECT_EQ(s.startWidth, m->linesInfo.lineWidth);
      EXPECT_EQ(s.endWidth, m->linesInfo.lineWidth);
      EXPECT_EQ(s.material.color, line.thisColor) << name;
    }
    EXPECT_EQ(Lead(line).material.color, line.thisColor) << name;
    EXPECT_EQ(Lead(line).material.shader, m->linesInfo.lineShader);
  }
}

TEST_F(Paylines, CutSizeReachesTheFrameEdgeTowardTheNeighbour) {
  struct Case {
    const char* name;
    eng::Vec3 end;
    eng::Vec3 offset;
  };
  const eng::Vec3 c{1, 2, -0.5f};
  const float x = 0.4f, y = 0.5f;
  for (const Case& k : {Case{"right neighbour", {2.05f, 2, -0.5f}, {0.4f, 0, 0}},
                        Case{"left neighbour", {-0.05f, 2, -0.5f}, {-0.4f, 0, 0}},
                        Case{"steep, up", {1.2f, 3, -0.5f}, {0.1f, 0.5f, 0}},
                        Case{"steep, down", {0.8f, 1, -0.5f}, {-0.1f, -0.5f, 0}},
                        Case{"shallow diagonal", {2.05f, 2.85f, -0.5f}, {0.4f, 0.4f * 0.85f / 1.05f, 0}},
                        Case{"corner direction", {1.8f, 3, -0.5f}, {0.4f, 0.5f, 0}},
                        Case{"no direction", c, {0, 0, 0}}})
    ExpectPoint(m->CutSize(c, k.end, x, y), k.offset, k.name);
}

TEST_F(Paylines, CuttingTheLinePresentedStopsItAtTheFrameAndCuttingAgainChangesNothing) {
  // Line 1 with its tab on the left, line 2 on the right, line 5 on the left.
  m->linesInfo.lineInfo[0].lineBoxPosition.x = -2.6f;
  m->linesInfo.lineInfo[1].lineBoxPosition.x = 2.9f;
  m->linesInfo.lineInfo[4].lineBoxPosition.x = -2.6f;
  m->GenerateLineInfo();
  const auto& top = m->reelInfo[0].slotOrder.back();
  const float hx = top.size.x / 2;
  // Horizontal lines: every cut is the frame's left or right side.
  for (const auto& [lineIndex, right] : {std::pair{0, false}, std::pair{1, true}}) {
    m->winningLineCount = lineIndex;
    const LineInfo& line = m->linesInfo.lineInfo[static_cast<size_t>(lineIndex)];
    const float toTab = right ? hx : -hx;
    for (int r = 0; r < 5; ++r) {
      for (int twice = 0; twice < 2; ++twice) m->CutLine(r);
      const eng::Vec3 p = CellPoint(lineIndex, r);
      const bool fromTab = right ? r == 4 : r == 0;
      const eng::LineRenderer& in = fromTab ? Lead(line) : Seg(line, right ? r + 1 : r - 1);
      const std::string name = "line " + std::to_string(lineIndex) + " reel " + std::to_string(r);
      ExpectPoint(in.GetPosition(1), p + eng::Vec3{toTab, 0, 0}, name + " arriving piece");
      ExpectPoint(Seg(line, r).GetPosition(0), p - eng::Vec3{toTab, 0, 0}, name + " own segment");
    }
    // The exit still ends under the frame's side.
    const int last = right ? 0 : 4;
    const float edge = m->spriteSize / 2 + m->reelSpaceX / 4;
    ExpectPoint(Seg(line, last).GetPosition(1), CellPoint(lineIndex, last) + eng::Vec3{right ? -edge : edge, 0, 0}, "exit");
  }

  // A diagonal step: the cut points stay on the piece, at the frame's side.
  m->winningLineCount = 4;  // rows 0, 1, 2, 1, 0
  const LineInfo& zig = m->linesInfo.lineInfo[4];
  m->CutLine(1);
  const eng::Vec3 p0 = CellPoint(4, 0), p1 = CellPoint(4, 1), p2 = CellPoint(4, 2);
  const eng::Vec3 in = Seg(zig, 0).GetPosition(1), out = Seg(zig, 1).GetPosition(0);
  EXPECT_NEAR(in.x, p1.x - hx, 1e-4);
  EXPECT_NEAR((in.y - p1.y) * (p0.x - p1.x), (p0.y - p1.y) * (in.x - p1.x), 1e-4);  // on P0-P1
  EXPECT_NEAR(out.x, p1.x + hx, 1e-4);
  EXPECT_NEAR((out.y - p1.y) * (p2.x - p1.x), (p2.y - p1.y) * (out.x - p1.x), 1e-4);
  m->CutLine(0);
  m->CutLine(1);
  ExpectPoint(Seg(zig, 0).GetPosition(1), in, "cut again after the neighbour's cut");
  // The next GenerateLineInfo draws the line whole again.
  m->GenerateLineInfo();
  ExpectPoint(Seg(zig, 0).GetPosition(1), p1, "redrawn");
}

TEST_F(Paylines, TheFiveFramesAreHiddenRectanglesAroundACellTintedWithTheLine) {
  ASSERT_EQ(m->square.size(), 5u);
  const float w = m->spriteSize, h = m->spriteSizeY;
  ASSERT_GT(w, 0);
  for (int n = 0; n < 5; ++n) {
    Square& frame = m->square[static_cast<size_t>(n)];
    eng::GameObject& go = *frame.object;
    EXPECT_EQ(go.name, "Square " + std::to_string(n));
    EXPECT_EQ(go.transform().parent(), nullptr);
    EXPECT_FALSE(go.activeSelf());
    EXPECT_EQ(frame.z, -2);
    EXPECT_EQ(frame.size, w);
    ASSERT_EQ(frame.lineObject.size(), 4u);
    EXPECT_EQ(go.GetComponent<eng::SpriteRenderer>()->sprite.name, "win_frame");
    EXPECT_EQ(go.GetComponent<eng::SpriteRenderer>()->sprite.size, (eng::Vec2{w, h}));
    for (int s = 0; s < 4; ++s) {
      eng::GameObject& side = *frame.lineObject[static_cast<size_t>(s)].object;
      EXPECT_EQ(side.name, "LineObject " + std::to_string(s));
      EXPECT_EQ(side.transform().parent(), &go.transform());
      EXPECT_EQ(frame.line[static_cast<size_t>(s)].get(), side.GetComponent<eng::LineRenderer>());
      EXPECT_FALSE(frame.line[static_cast<size_t>(s)]->useWorldSpace);
      EXPECT_EQ(frame.line[static_cast<size_t>(s)]->startWidth, 0.04f);
    }
  }
  // Sides in the frame's space, overhanging half a width to close the corners.
  Square& frame = m->square[2];
  const float d = w / 2, hh = h / 2, e = 0.02f;
  const eng::Vec3 sides[4][2] = {{{d + e, hh, 0}, {-d - e, hh, 0}},
                                 {{-d, hh + e, 0}, {-d, -hh - e, 0}},
                                 {{-d - e, -hh, 0}, {d + e, -hh, 0}},
                                 {{d, -hh - e, 0}, {d, hh + e, 0}}};
  for (int s = 0; s < 4; ++s)
    for (int end = 0; end < 2; ++end)
      ExpectPoint(frame.line[static_cast<size_t>(s)]->GetPosition(end), sides[s][end], "side " + std::to_string(s));

  frame.position({1.5f, -0.5f});
  frame.setColor(eng::Color::Red());
  frame.setWiner(true);
  EXPECT_TRUE(frame.winner);
  EXPECT_TRUE(frame.object->activeSelf());
  ExpectPoint(frame.object->transform().position(), {1.5f, -0.5f, -2}, "placed");
  ExpectPoint(frame.line[0]->WorldPositions()[0], {1.5f + d + e, -0.5f + hh, -2}, "side in the world");
  for (const auto& side : frame.line) EXPECT_EQ(side->material.color, eng::Color::Red());
  EXPECT_EQ(frame.object->GetComponent<eng::SpriteRenderer>()->drawColor(), eng::Color::Red());

  m->linesInfo.lineInfo[5].lineParent->SetActive(true);
  m->HideAllLines();
  EXPECT_FALSE(frame.object->activeSelf());
  for (const LineInfo& line : m->linesInfo.lineInfo) EXPECT_FALSE(line.lineParent->activeSelf());
}

TEST_F(Paylines, EveryGuiPassDrawsTheNumberedTabOfAllFortyLines) {
  m->lineCount = 1;  // the tabs do not follow the active lines
  run.RunFrames(1);
  const eng::GuiDrawList& list = engine.gui().drawList();
  const eng::Camera& cam = *m->slotCamera->GetComponent<eng::Camera>();
  const float screenH = static_cast<float>(engine.screen().height);
  const eng::Vec2 box = m->linesInfo.lineBoxSize;

  size_t tabs = 0;
  for (const auto& c : list.commands)
    if (c.texture == m->linesInfo.lineBlock.name) ++tabs;
  EXPECT_EQ(tabs, 40u);
  for (size_t i = 0; i < 40; ++i) {
    const LineInfo& line = m->linesInfo.lineInfo[i];
    const eng::Vec3 s = cam.WorldToScreenPoint(line.lineBoxPosition);
    const eng::Vec2 q{s.x, screenH - s.y};
    const auto* number = list.FindText(std::to_string(i + 1));
    ASSERT_NE(number, nullptr) << i;
    EXPECT_NEAR(number->rect.x, q.x - 25, 1e-3);
    EXPECT_NEAR(number->rect.y, q.y - 25, 1e-3);
    EXPECT_EQ(number->rect.width, 50);
    EXPECT_EQ(number->textColor, eng::Color::Black());
    EXPECT_EQ(number->fontSize, static_cast<int>(m->linesInfo.lineNumberSize));
    EXPECT_EQ(number->alignment, eng::TextAnchor::MiddleCenter);
    // Its tab was drawn just before it, in the line's colour.
    const auto& tab = list.commands[static_cast<size_t>(number - list.commands.data()) - 1];
    EXPECT_EQ(tab.texture, m->linesInfo.lineBlock.name);
    EXPECT_EQ(tab.tint, line.thisColor) << i;
    EXPECT_NEAR(tab.rect.x, q.x - box.x / 2, 1e-3);
    EXPECT_NEAR(tab.rect.y, q.y - box.y / 2, 1e-3);
    EXPECT_EQ(tab.rect.width, box.x);
    EXPECT_EQ(tab.rect.height, box.y);
    // Left tabs stand left of the reels, right tabs right of them.
    EXPECT_EQ(q.x > static_cast<float>(engine.screen().width) / 2, line.lineBoxPosition.x > 0) << i;
  }
}

// The tabs go with the reels under the paytable and under every panel, and
// come back when it closes.
TEST_F(Paylines, NoTabIsDrawnWhileThePaytableOrAPanelCoversTheReels) {
  auto tabs = [&] {
    size_t n = 0;
    for (const auto& c : engine.gui().drawList().commands)
      if (c.texture == m->linesInfo.lineBlock.name) ++n;
    return n;
  };
  run.RunFrames(1);
  ASSERT_EQ(tabs(), 40u);
  m->PayTable();
  run.RunFrames(1);
  EXPECT_EQ(tabs(), 0u) << "paytable";
  m->HidePayTable();
  run.RunFrames(1);
  EXPECT_EQ(tabs(), 40u);
  // Every panel of the scene, those the machine knows and the others (the
  // terms of service, the history page), and one added later.
  eng::GameObject* canvas = engine.Find("PanelCanvas");
  ASSERT_NE(canvas, nullptr);
  eng::GameObject& added = engine.CreateGameObject("LaterPanel", &canvas->transform());
  auto& rect = added.AddComponent<eng::RectTransformData>();
  rect.sizeDelta = {200, 120};  // in the middle of the screen, over the reels
  added.AddComponent<eng::Image>();
  added.SetActive(false);
  std::vector<eng::GameObject*> panels;
  for (size_t i = 0; i < canvas->transform().childCount(); ++i) panels.push_back(&canvas->transform().GetChild(i)->gameObject());
  ASSERT_GE(panels.size(), 13u);
  for (eng::GameObject* panel : panels) {
    ASSERT_FALSE(panel->activeSelf()) << panel->name;
    panel->SetActive(true);
    run.RunFrames(1);
    EXPECT_EQ(tabs(), 0u) << panel->name;
    panel->SetActive(false);
    run.RunFrames(1);
    EXPECT_EQ(tabs(), 40u) << panel->name;
  }
  // A picture of the screen's UI away from the reels and their tabs hides nothing.
  rect.anchoredPosition = {0, 450};
  rect.sizeDelta = {100, 40};
  added.SetActive(true);
  run.RunFrames(1);
  EXPECT_EQ(tabs(), 40u);
}

TEST_F(Paylines, OnlyTheTabOfTheLineOnScreenIsLit) {
  auto litTabs = [&] {
    std::vector<std::string> lit;
    const auto& commands = engine.gui().drawList().commands;
    for (size_t k = 0; k + 1 < commands.size(); ++k)
      if (commands[k].texture == "line_tab_lit") lit.push_back(commands[k + 1].text);
    return lit;
  };
  run.RunFrames(1);
  EXPECT_TRUE(litTabs().empty());
  m->displayWinningLine = true;
  m->winningLineCount = 5;
  m->effectsTimer = 0;
  run.RunFrames(1);
  ASSERT_TRUE(m->linesInfo.lineInfo[5].lineParent->activeSelf());
  EXPECT_EQ(litTabs(), std::vector<std::string>{"6"});
  // Dark in the last quarter of its turn: the tab too.
  m->effectsTimer = 0.8f;
  run.RunFrames(1);
  EXPECT_TRUE(litTabs().empty());
}

TEST_F(Paylines, CreateLineBuildsOneHiddenLineObjectOnTheNextFrame) {
  m->CreateLine();
  EXPECT_TRUE(m->generatingLine);
  run.RunFrames(1);
  EXPECT_FALSE(m->generatingLine);
  eng::GameObject* manager = engine.Find("LineManager");
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(m->lines.get(), manager);
  eng::Transform* line = manager->transform().Find("NewLine");
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->gameObject().activeSelf());
  EXPECT_NE(line->gameObject().GetComponent<eng::LineRenderer>(), nullptr);
  ASSERT_EQ(line->childCount(), 5u);
  for (size_t s = 0; s < 5; ++s) {
    EXPECT_EQ(line->GetChild(s)->gameObject().name, "Segment " + std::to_string(s));
    EXPECT_NE(line->GetChild(s)->gameObject().GetComponent<eng::LineRenderer>(), nullptr);
  }
  m->CreateLine();
  run.RunFrames(1);
  EXPECT_EQ(manager->transform().childCount(), 2u);  // the same manager collects them
}

}  // namespace
}  // namespace slots::testing
