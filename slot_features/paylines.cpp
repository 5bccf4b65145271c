// The paylines as the player sees them: the cell points every line passes
// through, each line drawn as six straight pieces from its tab across the
// reels, the five winning-symbol frames, and the cut of the presented line
// at a framed symbol so the line stops at the frame instead of crossing it.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/camera.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/ui_components.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

// Depth toward the viewer added to the tab point; the cell points carry the
// same offset (see GenerateLineInfo).
constexpr float kTowardViewer = -0.5f;
// The lit tab of the line being presented.
constexpr const char* kLitTab = "line_tab_lit";

eng::LineRenderer* LeadIn(const LineInfo& line) {
  eng::GameObject* go = line.lineParent.get();
  return go ? go->GetComponent<eng::LineRenderer>() : nullptr;
}

eng::LineRenderer* Segment(const LineInfo& line, int k) {
  eng::GameObject* go = line.lineParent.get();
  if (!go || k < 0) return nullptr;
  eng::Transform* child = go->transform().GetChild(static_cast<size_t>(k));
  return child ? child->gameObject().GetComponent<eng::LineRenderer>() : nullptr;
}

void SetPiece(eng::LineRenderer* piece, eng::Vec3 from, eng::Vec3 to, float width, const eng::Material& material) {
  if (!piece) return;
  piece->SetPositionCount(2);
  piece->SetPosition(0, from);
  piece->SetPosition(1, to);
  piece->SetWidth(width, width);
  piece->material = material;
}

bool IsRightTab(const LineInfo& line) { return line.lineBoxPosition.x > 0; }

// Where a lead-in starts: level with its tab, at `edgeX` (under the frame).
eng::Vec3 LeadInStart(const LineInfo& line, float edgeX) {
  return {edgeX, line.lineBoxPosition.y, line.lineBoxPosition.z + kTowardViewer};
}

// The cell point of a line on reel k.
eng::Vec3 CellPoint(const OrventSlots& m, const LineInfo& line, int k) {
  if (k < 0 || static_cast<size_t>(k) >= line.lineNumbers.size()) return {};
  return m.linePositions[eng::ClampIndex(line.lineNumbers[static_cast<size_t>(k)], m.linePositions.size())];
}

}  // namespace

void OrventSlots::GenerateLineInfo() {
  // Cell points: the symbol showing each row, half a unit toward the viewer.
  for (size_t r = 0; r < reelInfo.size() && r < static_cast<size_t>(rules::kNumReels); ++r) {
    const auto& strip = reelInfo[r].slotOrder;
    for (int k = 0; k < numOfSlots && k < rules::kNumSlots; ++k) {
      const int p = static_cast<int>(strip.size()) - 1 - k;
      if (p < 0) continue;
      if (const eng::GameObject* go = strip[static_cast<size_t>(p)].sprite.get())
        linePositions[r * static_cast<size_t>(numOfSlots) + static_cast<size_t>(k)] =
            go->transform().position() + eng::Vec3{0, 0, kTowardViewer};
    }
  }
  // Every configured line gets its face cells, drawn or not, so each active
  // line can be judged; only lines with an object are drawn.
  for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i) {
    LineInfo& line = linesInfo.lineInfo[i];
    const rules::LineRows rows = line.LineNumbers.Rows();
    line.lineNumbers.resize(rules::kNumReels);
    for (int k = 0; k < rules::kNumReels; ++k)
      line.lineNumbers[static_cast<size_t>(k)] = static_cast<int>(rows[static_cast<size_t>(k)]) + k * numOfSlots;
    eng::GameObject* go = line.lineParent.get();
    if (!go) continue;
    go->SetActive(false);
    if (eng::LineRenderer* lead = go->GetComponent<eng::LineRenderer>()) {
      lead->material = eng::Material{};
      lead->material.shader = linesInfo.lineShader;
      lead->material.color = line.thisColor;
    }
    if (IsRightTab(line)) ReverseLineVisuals(static_cast<int>(i));
    else LineVisuals(static_cast<int>(i));
  }
}

void OrventSlots::LineVisuals(int ID) {
  if (ID < 0 || static_cast<size_t>(ID) >= linesInfo.lineInfo.size()) return;
  const LineInfo& line = linesInfo.lineInfo[static_cast<size_t>(ID)];
  eng::LineRenderer* lead = LeadIn(line);
  if (!lead) return;
  const float w = linesInfo.lineWidth;
  const eng::Material material = lead->material;
  const eng::Vec3 first = CellPoint(*this, line, 0);
  // The ends stop under the frame's side: the line shows from the window's
  // edge level with its tab, and never over the frame or the tabs.
  SetPiece(lead, LeadInStart(line, first.x - ReelEdgeOffset(0)), first, w, material);
  for (int k = 0; k < 4; ++k) SetPiece(Segment(line, k), CellPoint(*this, line, k), CellPoint(*this, line, k + 1), w, material);
  const eng::Vec3 last = CellPoint(*this, line, 4);
  SetPiece(Segment(line, 4), last, last + eng::Vec3{ReelEdgeOffset(4), 0, 0}, w, material);
}

void OrventSlots::ReverseLineVisuals(int ID) {
  if (ID < 0 || static_cast<size_t>(ID) >= linesInfo.lineInfo.size()) return;
  const LineInfo& line = linesInfo.lineInfo[static_cast<size_t>(ID)];
  eng::LineRenderer* lead = LeadIn(line);
  if (!lead) return;
  const float w = linesInfo.lineWidth;
  const eng::Material material = lead->material;
  const eng::Vec3 last = CellPoint(*this, line, 4);
  SetPiece(lead, LeadInStart(line, last.x + ReelEdgeOffset(4)), last, w, material);
  for (int k = 4; k >= 1; --k) SetPiece(Segment(line, k), CellPoint(*this, line, k), CellPoint(*this, line, k - 1), w, material);
  const eng::Vec3 first = CellPoint(*this, line, 0);
  SetPiece(Segment(line, 0), first, first - eng::Vec3{ReelEdgeOffset(0), 0, 0}, w, material);
}

float OrventSlots::ReelEdgeOffset(int reel) const {
  // The cell's own width: the lines are drawn at scene start before
  // `spriteSize` is read.
  float width = spriteSize;
  if (reel >= 0 && static_cast<size_t>(reel) < reelInfo.size() && !reelInfo[static_cast<size_t>(reel)].slotOrder.empty())
    width = reelInfo[static_cast<size_t>(reel)].slotOrder.back().size.x;
  return width / 2 + reelSpaceX / 4;
}

eng::Vec3 OrventSlots::CutSize(eng::Vec3 center, eng::Vec3 end, float x, float y) {
  const eng::Vec3 v = end - center;
  const float ax = std::fabs(v.x), ay = std::fabs(v.y);
  if (ax == 0 && ay == 0) return {};  // no direction: nothing to cut
  // |v.x| / |v.y| >= x / y, multiplied out so a horizontal v needs no division.
  if (ax * y >= ay * x) return v * (x / ax);
  return v * (y / ay);
}

void OrventSlots::CutLine(int r) {
  if (r < 0 || r >= rules::kNumReels || static_cast<size_t>(r) >= reelInfo.size()) return;
  if (winningLineCount < 0 || static_cast<size_t>(winningLineCount) >= linesInfo.lineInfo.size()) return;
  const LineInfo& line = linesInfo.lineInfo[static_cast<size_t>(winningLineCount)];
  const auto& strip = reelInfo[static_cast<size_t>(r)].slotOrder;
  if (strip.empty() || line.lineNumbers.size() < static_cast<size_t>(rules::kNumReels)) return;
  const float hx = strip.back().size.x / 2, hy = strip.back().size.y / 2;
  const eng::Vec3 p = CellPoint(*this, line, r);
  const bool right = IsRightTab(line);

  // The piece that arrives at the cell ends at the frame.
  const bool arrivesFromTab = right ? r == rules::kNumReels - 1 : r == 0;
  if (arrivesFromTab) {
    if (eng::LineRenderer* lead = LeadIn(line)) lead->SetPosition(1, p + eng::Vec3{right ? hx : -hx, 0, 0});
  } else if (eng::LineRenderer* in = Segment(line, right ? r + 1 : r - 1)) {
    in->SetPosition(1, p + CutSize(p, in->GetPosition(0), hx, hy));
  }
  // The cell's own segment starts at the frame.
  if (eng::LineRenderer* out = Segment(line, r)) {
    const bool leadsToExit = right ? r == 0 : r == rules::kNumReels - 1;
    if (leadsToExit) out->SetPosition(0, p + eng::Vec3{right ? -hx : hx, 0, 0});
    else out->SetPosition(0, p + CutSize(p, out->GetPosition(1), hx, hy));
  }
}

void OrventSlots::MakeSquares() {
  square.clear();
  square.reserve(rules::kNumReels);
  for (int n = 0; n < rules::kNumReels; ++n) {
    square.emplace_back(engine());
    if (eng::GameObject* go = square.back().object.get()) go->name = "Square " + std::to_string(n);
    MakeSquareLines(n);
    square.back().setSize(spriteSize, spriteSizeY);
  }
}

void OrventSlots::MakeSquareLines(int n) {
  if (n < 0 || static_cast<size_t>(n) >= square.size()) return;
  Square& frame = square[static_cast<size_t>(n)];
  frame.lineObject.assign(4, Line{});
  eng::GameObject* parent = frame.object.get();
  for (size_t s = 0; s < 4; ++s) {
    Line side(engine());
    eng::GameObject* go = side.object.get();
    go->name = "LineObject " + std::to_string(s);
    if (parent) go->transform().SetParent(&parent->transform(), false);
    auto* lr = go->GetComponent<eng::LineRenderer>();
    lr->material = eng::Material{};
    lr->material.shader = linesInfo.lineShader;
    frame.line[s] = lr;
    frame.lineObject[s] = side;
  }
}

void OrventSlots::HideSquares() {
  for (Square& frame : square) frame.setActive(false);
}

void OrventSlots::HideAllLines() {
  for (LineInfo& line : linesInfo.lineInfo)
    if (eng::GameObject* go = line.lineParent.get()) go->SetActive(false);
  HideSquares();
}

void OrventSlots::CreateLine() { generatingLine = true; }

void OrventSlots::GenerateNewLine() {
  eng::Engine& e = engine();
  if (!lines) lines = e.CreateGameObject("LineManager");
  eng::GameObject& line = e.CreateGameObject("NewLine");
  line.AddComponent<eng::LineRenderer>();
  for (int s = 0; s < rules::kNumReels; ++s)
    e.CreateGameObject("Segment " + std::to_string(s), &line.transform()).AddComponent<eng::LineRenderer>();
  line.transform().SetParent(&lines->transform(), true);
  line.SetActive(false);
  generatingLine = false;
}

// --- line tabs --------------------------------------------------------------------

const eng::Camera* OrventSlots::TabCamera() const {
  const eng::GameObject* camObject = slotCamera.get();
  return camObject ? camObject->GetComponent<eng::Camera>() : engine().mainCamera();
}

eng::Rect OrventSlots::LineTabRect(const eng::Camera& cam, const LineInfo& line) const {
  const eng::Vec3 s = cam.WorldToScreenPoint(line.lineBoxPosition);
  const eng::Vec2 q = eng::GuiInput::FromScreen({s.x, s.y}, static_cast<float>(engine().screen().height));
  const eng::Vec2 box = linesInfo.lineBoxSize;
  return {q.x - box.x / 2, q.y - box.y / 2, box.x, box.y};
}

bool OrventSlots::ReelsCovered() const {
  if (showPayTable) return true;
  const eng::Camera* cam = TabCamera();
  if (!cam || linesInfo.lineInfo.empty()) return false;
  // The area from the first tab to the last, across the reels between them.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const LineInfo& line : linesInfo.lineInfo) {
    const eng::Rect r = LineTabRect(*cam, line);
    x0 = std::min(x0, r.x), y0 = std::min(y0, r.y), x1 = std::max(x1, r.xMax()), y1 = std::max(y1, r.yMax());
  }
  // Any panel of the screen's UI over that area covers the tabs with the
  // reels, whichever panel it is (GUI rows grow downwards, screen rows up).
  const float h = static_cast<float>(engine().screen().height);
  return eng::UiImageOverlaps(engine(), {x0, h - y1, x1 - x0, y1 - y0});
}

void OrventSlots::DrawLineTabs() {
  // A panel or the paytable over the reels hides the tabs with them.
  if (ReelsCovered()) return;
  eng::Engine& e = engine();
  const eng::Camera* cam = TabCamera();
  if (!cam) return;
  eng::Gui& gui = e.gui();

  eng::GuiStyle tab = gui.skin().label;
  tab.padding = {};
  tab.alignment = eng::TextAnchor::MiddleCenter;
  eng::GuiStyle number = tab;
  number.fontSize = eng::TruncSat<int>(linesInfo.lineNumberSize);
  number.fontStyle = eng::FontStyle::Bold;
  number.normal.textColor = eng::Color::Black();

  // Every configured line has its tab, whatever the number of active lines.
  for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i) {
    const LineInfo& line = linesInfo.lineInfo[i];
    const eng::Rect r = LineTabRect(*cam, line);
    gui.color = line.thisColor;
    // The tab of the line on screen now is lit.
    const eng::GameObject* drawn = line.lineParent.get();
    const bool lit = displayWinningLine && static_cast<int>(i) == winningLineCount && drawn && drawn->activeSelf();
    gui.Label(r, eng::GuiContent::Image(lit ? std::string(kLitTab) : linesInfo.lineBlock.name), &tab);
    const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    gui.Label({cx - 25, cy - 25, 50, 50}, std::to_string(i + 1), &number);
  }
  gui.color = eng::Color::White();
}

}  // namespace slots
