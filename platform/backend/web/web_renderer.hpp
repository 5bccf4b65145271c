#pragma once
// Rasterises the engine's render frame (render_frame.hpp) on the page's WebGL
// canvas: every item becomes textured triangles, batched while the texture
// and the clip stay the same. The art is the same SVG files, rasterised by
// the browser; texts are laid out here as the desktop lays them out and each
// run is drawn once by the browser in the game's web fonts.
//
// The canvas is fitted to the viewport at any size: the game's portrait
// screen scaled to fit, and the bars left over filled with the scene's own
// picture drawn to cover them (see FillEdges), so a phone shows no black bars.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/render_frame.hpp"
#include "platform/engine/rich_text.hpp"
#include "platform/engine/text_anchor.hpp"

namespace eng::web {

// Art textures by (name, width bucket); aspect from the SVG's own size.
class WebTextures {
 public:
  WebTextures(const Resources& resources, Log& log);
  ~WebTextures();
  WebTextures(const WebTextures&) = delete;
  WebTextures& operator=(const WebTextures&) = delete;

  // A ready texture big enough for needW × needH pixels (a smaller one of the
  // same art while the right size loads); 0 while nothing of it is ready.
  int Get(const std::string& name, float needW, float needH);
  float Aspect(const std::string& name);
  int white() const { return white_; }
  int dot() const { return dot_; }
  void EndFrame();
  size_t size() const { return textures_.size(); }
  // Textures asked for that are not ready yet.
  int loading() const { return loading_; }

 private:
  struct Source {
    std::string svg;
    float aspect = 1;
    bool ok = false;
  };
  struct Entry {
    int id = 0;
    uint64_t lastUsed = 0;
    bool failed = false;
  };
  Source& Load(const std::string& name);
  const Resources& resources_;
  Log& log_;
  std::map<std::string, Source, std::less<>> sources_;
  std::map<std::pair<std::string, int>, Entry> textures_;
  uint64_t frame_ = 1;
  int white_ = 0, dot_ = 0, placeholder_ = 0;
  int loading_ = 0;
};

// Text runs laid out in lines (wrapped between words), the desktop's way.
class WebText {
 public:
  struct Piece {
    int texture = 0;
    float x = 0, y = 0, width = 0, height = 0;
    Color color;
  };
  struct Block {
    std::vector<Piece> pieces;
    float width = 0, height = 0;
  };
  WebText() = default;
  ~WebText();
  WebText(const WebText&) = delete;
  WebText& operator=(const WebText&) = delete;

  Block Layout(const TextDraw& run, float pixelsPerPoint);
  void EndFrame();

 private:
  struct Metrics {
    float ascent = 0, height = 0;
  };
  float Width(const std::string& family, int style, int px, const std::string& text);
  Metrics FontMetrics(const std::string& family, int style, int px);
  const Piece* Run(const std::string& family, int style, int px, const std::string& text);
  struct RunEntry {
    Piece piece;
    uint64_t lastUsed = 0;
  };
  std::map<std::tuple<std::string, int, int, std::string>, float> widths_;
  std::map<std::tuple<std::string, int, int>, Metrics> metrics_;
  std::map<std::tuple<std::string, int, int, std::string>, RunEntry> runs_;
  uint64_t frame_ = 1;
};

class WebRenderer final : public RenderBackend {
 public:
  explicit WebRenderer(Engine& engine);
  ~WebRenderer() override;

  void Render(Engine& engine) override;

  // The canvas's size in device pixels, read at each frame.
  int width() const { return width_; }
  int height() const { return height_; }
  const Viewport& viewport() const { return frame_.viewport; }
  const RenderFrame& frame() const { return frame_; }
  WebTextures& textures() { return textures_; }
  // Draw calls of the last frame (after batching).
  int drawCalls() const { return drawCalls_; }
  // Milliseconds the last frame's drawing took on the page's clock: building
  // the frame and handing its batches to WebGL (running mean and the latest).
  double meanDrawMs() const { return meanDrawMs_; }
  double lastDrawMs() const { return lastDrawMs_; }

 private:
  friend struct WebRasteriser;
  void Flush();
  void Add(int texture, const FrameVertex* v, int count, const int* idx, int indexCount);
  void Quad(int texture, const Vec2 (&c)[4], const Vec2 (&uv)[4], Color col);
  void SetClip(Rect r, bool on);
  void DrawItem(const eng::DrawItem& it);
  void DrawText(const TextDraw& run);
  void FillEdges();

  Engine& engine_;
  WebTextures textures_;
  WebText text_;
  RenderFrame frame_;
  std::vector<std::string> layers_{"Background", "Default", "Foreground", "Effects", "UI"};
  int width_ = 1, height_ = 1;
  // The batch being built: one texture, one clip.
  int batchTexture_ = -1;
  std::vector<float> verts_;
  std::vector<uint32_t> idx_;
  int drawCalls_ = 0;
  uint64_t frames_ = 0;
  double meanDrawMs_ = 0, lastDrawMs_ = 0;
  // The frame's picture kept for the bars (FillEdges).
  int edgeTexture_ = 0;
};

}  // namespace eng::web
