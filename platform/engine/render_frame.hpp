#pragma once
// One frame as a backend draws it, with no backend in it: the scene walked
// through each camera (culled, sorted, projected to window pixels, lines
// mitred, mesh triangles culled, sorted and lit), then the screen-space UI in
// hierarchy order, then the GUI pass's draw list. A backend only rasterises
// the items in order, so two backends drawing one frame draw one picture.
//
//   RenderFrame frame;                      // kept: its buffers are reused
//   BuildRenderFrame(engine, viewport, assets, frame);
//   for (const DrawItem& item : frame.items) ...
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/rich_text.hpp"
#include "platform/engine/text_anchor.hpp"

namespace eng {

class Engine;

// Fits the game's portrait logical screen into a window of any size: one
// uniform scale, centred, bars on the sides that are left over. Logical
// screen points use the engine's convention (origin bottom-left, y up);
// window pixels have their origin top-left, y down.
struct Viewport {
  int windowWidth = 600, windowHeight = 1024;
  int logicalWidth = 600, logicalHeight = 1024;
  float scale = 1;
  float offsetX = 0, offsetY = 0;  // top-left of the content, window pixels

  // The content area in window pixels (top-left origin).
  Rect content() const { return {offsetX, offsetY, logicalWidth * scale, logicalHeight * scale}; }
  // Engine screen point (bottom-left origin) to window pixels.
  Vec2 ScreenToWindow(Vec2 p) const {
    return {offsetX + p.x * scale, offsetY + (static_cast<float>(logicalHeight) - p.y) * scale};
  }
  // GUI point (top-left origin, logical pixels) to window pixels.
  Vec2 GuiToWindow(Vec2 p) const { return {offsetX + p.x * scale, offsetY + p.y * scale}; }
  Rect GuiToWindow(Rect r) const {
    Vec2 o = GuiToWindow(Vec2{r.x, r.y});
    return {o.x, o.y, r.width * scale, r.height * scale};
  }
  // Window pixels to an engine screen point; points on the bars land outside
  // 0..logical size, as a pointer off the game's screen should.
  Vec2 WindowToScreen(Vec2 w) const {
    float s = scale > 0 ? scale : 1;
    return {(w.x - offsetX) / s, static_cast<float>(logicalHeight) - (w.y - offsetY) / s};
  }
};

Viewport ComputeViewport(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight);

// What the frame builder asks of the backend's pictures and fonts.
class RenderAssets {
 public:
  virtual ~RenderAssets() = default;
  // Width over height of a named picture (1 when it is unknown).
  virtual float Aspect(const std::string& texture) = 0;
  // Whether world labels can be drawn at all (a font was found).
  virtual bool CanDrawText() const = 0;
};

// Pictures by id in a frame. The ids stay the same across frames built into
// one RenderFrame; the first ids are the backend's own.
enum : uint32_t {
  kNoTexture = 0,     // plain colour
  kWhiteTexture = 1,  // a white picture (tinted copies)
  kDotTexture = 2,    // a soft round dot (particles)
  kFirstNamedTexture = 3,
};

struct FrameVertex {
  Vec2 position;  // window pixels
  Color color;
  Vec2 uv;        // texture space, top-left origin
};

// Text placed in a box: the laid-out block's top-left goes to
// box.xy + (box.size - block size) * anchor, turned `angle` degrees clockwise
// about `pivot`. A point box (size 0) puts the block's anchor on the point.
struct TextDraw {
  std::string text;
  bool richText = true;
  // When set, the text already read into runs (sizes in points): laid out
  // as they are, the markup not read again.
  std::vector<TextRun> runs;
  Color color = Color::White();
  float size = 13;  // points
  float pixelsPerPoint = 1;
  std::string font = "DejaVuSans";
  FontStyle style = FontStyle::Normal;
  float lineSpacing = 1;
  float wrapWidth = 0;  // window pixels; 0 = no wrapping
  // Window pixels: a block wider than this is drawn smaller until it fits
  // (numbers in their boxes); 0 = no limit.
  float fitWidth = 0;
  TextAlignment alignment = TextAlignment::Left;
  Rect box;
  Vec2 anchor;
  float angle = 0;
  Vec2 pivot;
};

enum class DrawOp : uint8_t {
  Clip,       // rect: later items draw only inside it (window pixels)
  Fill,       // rect in `color`; `opaque` replaces what is there (a camera's clear)
  Quad,       // corners (clockwise from the top-left on screen) with uv, tinted by `color`
  Triangles,  // indices[first, first + count) into vertices (all within the item's own range)
  Text,       // texts[first]
};

struct DrawItem {
  DrawOp op = DrawOp::Fill;
  bool opaque = false;
  uint32_t texture = kNoTexture;
  Vec2 need;  // the picture's size on screen, window pixels (to pick its resolution)
  Rect rect;
  Color color = Color::White();
  Vec2 corners[4];
  Vec2 uv[4];
  uint32_t first = 0, count = 0;
  // Triangles: their vertices are vertices[vertexFirst, vertexFirst + vertexCount).
  uint32_t vertexFirst = 0, vertexCount = 0;
};

// Counts of what the frame holds, for tests and benchmarks.
struct FrameCounts {
  int cameras = 0;
  int sprites = 0;
  int texts = 0;
  int lines = 0;
  int meshes = 0;
  int triangles = 0;  // mesh triangles after culling
  int particles = 0;
  int uiImages = 0;
  int uiTexts = 0;
  int guiCommands = 0;
};

struct CameraPass {
  Rect view;  // window pixels
  bool clears = false;
  Color clear;
  size_t firstItem = 0, itemCount = 0;
};

struct RenderFrame {
  Viewport viewport;
  std::vector<DrawItem> items;
  std::vector<FrameVertex> vertices;
  std::vector<int> indices;
  std::vector<TextDraw> texts;
  std::vector<CameraPass> cameras;  // in drawing order; cameras hidden by later ones are left out
  size_t uiFirstItem = 0, guiFirstItem = 0;
  FrameCounts counts;

  // Sorting layers by name, in drawing order (names not listed come last).
  std::vector<std::string> layers;

  const std::string& TextureName(uint32_t id) const { return textureNames_[id]; }
  uint32_t TextureId(const std::string& name);
  size_t textureCount() const { return textureNames_.size(); }

  void Clear();

 private:
  std::vector<std::string> textureNames_{"", "#white", "#dot"};
  std::unordered_map<std::string, uint32_t> textureIds_;
};

// Builds the frame the engine's scene shows now, in the viewport.
void BuildRenderFrame(Engine& engine, const Viewport& viewport, RenderAssets& assets, RenderFrame& frame);

}  // namespace eng
