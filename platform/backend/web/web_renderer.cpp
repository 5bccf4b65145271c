/*
 * Draws the engine's frame through the page's WebGL functions. Render has BuildRenderFrame fill
 * the frame's list of items, DrawItem turns them into triangles in list order, and Add gathers
 * neighbours with the same texture into one batch that Flush sends. Art comes from WebTextures,
 * rasterised at a few fixed widths, and text from WebText, which lays out lines and caches their
 * pieces. Both caches count frames and drop what has gone unused, so their EndFrame runs once a
 * frame, after the drawing.
 */
#include "platform/backend/web/web_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/backend/web/web_page.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/resources.hpp"
#include "platform/engine/text_lines.hpp"

extern "C" void slots_page_fill_edges(int x, int y, int width, int height);

namespace eng::web {
namespace {

// Upper bound of a glyph size in Layout: 100 points at 3 pixels per point would be 300 and is
// drawn at 256.
constexpr int kMaxTextPixels = 256;

// The bucket a needed width rounds up to: powers of two and halfway steps,
// at most 1.5× the pixels needed (as on the desktop).
int BucketWidth(float need) {
  // Up to 4096: a card atlas seen close needs that much (every phone's WebGL has it).
  static const int kBuckets[] = {16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096};
  // The first bucket that is large enough wins: 100 gives 128, exactly 128 stays 128, 130 gives
  // 192.
  for (int b : kBuckets)
    if (need <= static_cast<float>(b)) return b;
  return 4096;
}

// A number attribute of the root <svg ...> element ("600", "600px"); 0 when absent.
float SvgAttribute(std::string_view head, std::string_view name) {
  size_t at = 0;
  while ((at = head.find(name, at)) != std::string_view::npos) {
    // The name has to follow a blank, or "width" would also be found inside "stroke-width".
    const bool word = at == 0 || head[at - 1] == ' ' || head[at - 1] == '\n' || head[at - 1] == '\t';
    size_t q = at + name.size();
    if (word && q + 1 < head.size() && head[q] == '=' && (head[q + 1] == '"' || head[q + 1] == '\'')) {
      const char quote = head[q + 1];
      const size_t end = head.find(quote, q + 2);
      if (end == std::string_view::npos) return 0;
      // strtof stops at the first character that is no part of a number, which is how "600px"
      // becomes 600.
      return std::strtof(std::string(head.substr(q + 2, end - q - 2)).c_str(), nullptr);
    }
    at = q;
  }
  return 0;
}

// Width over height of an SVG picture: its width and height, else its viewBox.
float SvgAspect(const std::string& svg) {
  const size_t start = svg.find("<svg");
  if (start == std::string::npos) return 0;
  const size_t end = svg.find('>', start);
  if (end == std::string::npos) return 0;
  // Only the root element's own attributes are searched, so a width on a shape further down cannot
  // be taken for the picture's.
  const std::string_view head(svg.data() + start + 4, end - start - 4);
  const float w = SvgAttribute(head, "width"), h = SvgAttribute(head, "height");
  if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) return w / h;
  const size_t vb = head.find("viewBox=");
  if (vb != std::string_view::npos && vb + 9 < head.size()) {
    // The 9 skips "viewBox=" and its opening quote. From "0 0 300 200" the last two numbers give
    // 1.5; the closing quote ends the reading.
    std::istringstream in(std::string(head.substr(vb + 9)));
    float x = 0, y = 0, vw = 0, vh = 0;
    if (in >> x >> y >> vw >> vh && std::isfinite(vw) && std::isfinite(vh) && vw > 0 && vh > 0) return vw / vh;
  }
  return 0;
}

int StyleBits(FontStyle s) {
  switch (s) {
    case FontStyle::Bold: return 1;
    case FontStyle::Italic: return 2;
    case FontStyle::BoldAndItalic: return 3;
    default: return 0;
  }
}

// Font names the page has as web fonts are plain; anything else is the game's main font.
std::string Family(const std::string& font) {
  // The fallback also covers an empty name and one over 64 characters; a single blank or comma in
  // the name is enough for it.
  if (font.empty() || font.size() > 64) return "DejaVuSans";
  for (char c : font)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return "DejaVuSans";
  return font;
}

// Keeps NaN and infinity out of the vertex data, and bounds the values so that SetClip's casts to
// int stay in range.
float Finite(float v) { return std::isfinite(v) ? Clamp(v, -1e6f, 1e6f) : 0.0f; }

}  // namespace

// ---------------------------------------------------------------- textures

WebTextures::WebTextures(const Resources& resources, Log& log) : resources_(resources), log_(log) {
  std::vector<uint8_t> white(4 * 4 * 4, 255);
  white_ = slots_page_pixels(4, 4, white.data());
  const int n = 32;
  std::vector<uint8_t> dot(static_cast<size_t>(n * n * 4), 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres are mapped to -1..1 on both axes: in a row of 32, x = 0 gives -0.96875 and x
      // = 16 gives 0.03125.
      const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      // Opaque out to a bit over half the radius, then fading to nothing at the rim: at distance
      // 0.8 the alpha is 0.2 * 2.2 = 0.44, stored as 112.
      const float a = std::min(1.0f, Clamp01(1.0f - std::sqrt(dx * dx + dy * dy)) * 2.2f);
      dot[static_cast<size_t>((y * n + x) * 4 + 3)] = static_cast<uint8_t>(std::lround(a * 255));
    }
  dot_ = slots_page_pixels(n, n, dot.data());
  // Magenta with a dark checker: impossible to mistake for real art.
  std::vector<uint8_t> ph(16 * 16 * 4, 255);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &ph[static_cast<size_t>((y * 16 + x) * 4)];
      const bool light = ((x / 4 + y / 4) % 2) != 0;
      p[0] = light ? 255 : 128;
      p[1] = 0;
      p[2] = light ? 255 : 128;
    }
  placeholder_ = slots_page_pixels(16, 16, ph.data());
}

WebTextures::~WebTextures() {
  for (auto& [k, e] : textures_)
    if (e.id) slots_page_free(e.id);
  for (int id : {white_, dot_, placeholder_})
    if (id) slots_page_free(id);
}

WebTextures::Source& WebTextures::Load(const std::string& name) {
  auto it = sources_.find(name);
  if (it != sources_.end()) return it->second;
  // The entry exists before the text is read, so a failed load is remembered too: the file is not
  // tried again and its log line appears once per name.
  Source& s = sources_[name];
  const std::string file = "art/" + name + ".svg";
  // Art the game made while running (a fetched creative) comes before the files.
  std::optional<std::string> svg = resources_.LoadText(file);
  if (!svg) {
    log_.Write("art: missing \"" + file + "\"; drawing a placeholder");
    return s;
  }
  s.svg = std::move(*svg);
  s.aspect = SvgAspect(s.svg);
  // Written as a negation so that NaN fails as well as the 0 SvgAspect gives for a picture without
  // a size. The aspect is a divisor in Get, so it has to be above 0.
  if (!(s.aspect > 0) || s.svg.size() > (64u << 20)) {
    log_.Write("art: cannot read \"" + file + "\": no picture size in it; drawing a placeholder");
    s.svg.clear();
    s.aspect = 1;
    return s;
  }
  s.ok = true;
  return s;
}

float WebTextures::Aspect(const std::string& name) {
  Source& s = Load(name);
  return s.ok ? s.aspect : 1.0f;
}

// Gives a texture that can be drawn now: the wanted size, else a ready one of another size, else
// the placeholder if the art failed. The result is 0 while nothing of this art is ready, and Add
// skips such a draw.
int WebTextures::Get(const std::string& name, float needW, float needH) {
  Source& s = Load(name);
  if (!s.ok) return placeholder_;
  if (!(needW > 0)) needW = 1;
  if (!(needH > 0)) needH = 1;
  // The width has to serve the needed height too: at aspect 2, a need of 100 x 80 asks for 160 and
  // gets bucket 192, rasterised at 192 x 96.
  const float w = std::min(std::max(needW, needH * s.aspect), 4096.0f);
  const int bucket = BucketWidth(w);
  Entry& e = textures_[{name, bucket}];
  e.lastUsed = frame_;
  // Rasterising is requested once per size; later calls only ask the page how far it is.
  if (!e.id && !e.failed) {
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(bucket) / s.aspect)));
    e.id = slots_page_svg(s.svg.data(), static_cast<int>(std::min<size_t>(s.svg.size(), INT32_MAX)), bucket,
                          std::min(h, 4096));
  }
  const int state = e.id ? slots_page_texture_state(e.id) : -1;
  if (state == 1) return e.id;
  if (state < 0) {
    if (!e.failed) log_.Write("art: the browser cannot draw \"art/" + name + ".svg\"; drawing a placeholder");
    e.failed = true;
    return placeholder_;
  }
  // Counts the requests of this frame that met unfinished art, not distinct pictures; EndFrame
  // sets it back to 0.
  ++loading_;
  // Another size of the same art while this one loads (the nearest ready one).
  int best = 0, bestGap = 1 << 30;
  // Entries are ordered by name, then width, so those of one picture follow each other from width
  // 0 up.
  for (auto it = textures_.lower_bound({name, 0}); it != textures_.end() && it->first.first == name; ++it) {
    if (!it->second.id || it->second.failed || slots_page_texture_state(it->second.id) != 1) continue;
    const int gap = std::abs(it->first.second - bucket);
    // On a tie the smaller size stays: with 192 wanted and 128 and 256 ready, both gaps are 64 and
    // 128 is used.
    if (gap < bestGap) best = it->second.id, bestGap = gap;
  }
  return best;
}

void WebTextures::EndFrame() {
  ++frame_;
  loading_ = 0;
  if (frame_ % 120 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    // Checked every 120 frames, for art unused for more than 600: last used at frame 100, a size
    // goes at frame 720. A failed size goes the same way, after which it may be requested anew.
    if (it->second.lastUsed + 600 < frame_) {
      if (it->second.id) slots_page_free(it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// -------------------------------------------------------------------- text

WebText::~WebText() {
  for (auto& [k, r] : runs_)
    if (r.piece.texture) slots_page_free(r.piece.texture);
}

float WebText::Width(const std::string& family, int style, int px, const std::string& text) {
  auto key = std::make_tuple(family, style, px, text);
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  // The whole cache is emptied instead of tracking ages; a lost width just costs another
  // measurement by the page.
  if (widths_.size() > 20000) widths_.clear();
  const float w = slots_page_text_width(family.c_str(), style, px, text.c_str());
  widths_.emplace(std::move(key), w);
  return w;
}

WebText::Metrics WebText::FontMetrics(const std::string& family, int style, int px) {
  auto key = std::make_tuple(family, style, px);
  if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
  float m[2] = {0, 0};
  slots_page_font_metrics(family.c_str(), style, px, m);
  return metrics_[key] = Metrics{m[0], m[1]};
}

// Rasterises a piece of text on its first use and marks it used in this frame, which keeps
// EndFrame from freeing it. The pointer leads into the cache, so callers should copy the piece, as
// Layout does, and not keep it across frames.
const WebText::Piece* WebText::Run(const std::string& family, int style, int px, const std::string& text) {
  auto key = std::make_tuple(family, style, px, text);
  auto it = runs_.find(key);
  if (it == runs_.end()) {
    RunEntry r;
    float size[2] = {0, 0};
    r.piece.texture = slots_page_text(family.c_str(), style, px, text.c_str(), size);
    r.piece.width = size[0];
    r.piece.height = size[1];
    it = runs_.emplace(std::move(key), r).first;
  }
  it->second.lastUsed = frame_;
  return &it->second.piece;
}

// Breaks the text into lines, places their items from left to right on a common baseline, and
// shifts the lines for the alignment at the end. Positions are in pixels from the block's top
// left; the caller adds the box and the rotation.
WebText::Block WebText::Layout(const TextDraw& req, float pixelsPerPoint) {
  Block block;
  if (req.text.empty() && req.runs.empty()) return block;
  const std::string family = Family(req.font);
  const std::vector<TextRun> runs = LabelRuns(req.runs, req.text, req.richText, req.color, req.size);
  auto pixels = [&](float points) {
    // Sizes are rounded to whole pixels: 12 points at 1.3 pixels per point is 15.6 and becomes 16.
    // A size that is not finite becomes 0.
    const float px = points * pixelsPerPoint;
    return std::isfinite(px) ? Clamp(TruncSat<int>(std::round(px)), 0, kMaxTextPixels) : 0;
  };
  const std::vector<TextLine> lines =
      BreakIntoLines(runs, req.style, req.wrapWidth, std::max(1, pixels(req.size)), pixels,
                     [&](FontStyle st, int px, const std::string& w) { return Width(family, StyleBits(st), px, w); });
  const int baseStyle = StyleBits(req.style);
  float y = 0;
  struct Placed {
    size_t first, last;
    float width;
  };
  std::vector<Placed> placed;
  for (size_t li = 0; li < lines.size(); ++li) {
    // A line without items still needs a height, so it starts from the base style's metrics; the
    // first item of a filled line throws these away.
    Metrics lm = FontMetrics(family, baseStyle, lines[li].emptyPx);
    float ascent = lm.ascent, height = lm.height;
    bool any = false;
    for (const TextLineItem& it : lines[li].items) {
      const Metrics m = FontMetrics(family, StyleBits(it.style), it.px);
      if (!any) ascent = height = 0;
      any = true;
      ascent = std::max(ascent, m.ascent);
      height = std::max(height, m.height);
    }
    // Spacing changes the gap above a line, by that line's own height: 20 pixels at spacing 1.2
    // add 4. The first line is left alone so the block starts at 0.
    if (li > 0) y += height * (req.lineSpacing - 1.0f);
    float x = 0;
    const size_t first = block.pieces.size();
    for (const TextLineItem& it : lines[li].items) {
      const int st = StyleBits(it.style);
      const Piece* r = Run(family, st, it.px, it.text);
      Piece p = *r;
      p.x = x;
      // Lowers smaller type to the line's baseline: in a line of ascent 16, an item of ascent 10
      // starts 6 pixels further down.
      p.y = y + ascent - FontMetrics(family, st, it.px).ascent;
      p.color = it.color;
      block.pieces.push_back(p);
      // Advance by the measured width: the texture has a pixel of slack.
      x += Width(family, st, it.px, it.text);
    }
    placed.push_back({first, block.pieces.size(), x});
    block.width = std::max(block.width, x);
    y += height;
  }
  block.height = y;
  const float align = req.alignment == TextAlignment::Center ? 0.5f : req.alignment == TextAlignment::Right ? 1.0f : 0.0f;
  // Needs the final block width, hence a pass of its own: in a block 200 wide, a centred line of
  // 120 moves right by (200 - 120) * 0.5 = 40.
  for (const Placed& p : placed)
    for (size_t i = p.first; i < p.last; ++i) block.pieces[i].x += (block.width - p.width) * align;
  return block;
}

void WebText::EndFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  for (auto it = runs_.begin(); it != runs_.end();) {
    // Checked every 60 frames, for text unused for more than 120: last used at frame 10, a piece
    // goes at frame 180. Changing text, such as a counter, would otherwise pile up textures.
    if (it->second.lastUsed + 120 < frame_) {
      if (it->second.piece.texture) slots_page_free(it->second.piece.texture);
      it = runs_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------- renderer

namespace {

// Answers BuildRenderFrame's questions about art. Asking for an aspect reads the picture's text
// but does not rasterise it.
class PageAssets final : public RenderAssets {
 public:
  explicit PageAssets(WebTextures& t) : t_(t) {}
  float Aspect(const std::string& texture) override { return t_.Aspect(texture); }
  bool CanDrawText() const override { return true; }

 private:
  WebTextures& t_;
};

}  // namespace

// The textures member makes its built-in textures on construction, so the page's WebGL context has
// to be there before a renderer is.
WebRenderer::WebRenderer(Engine& engine) : engine_(engine), textures_(engine.resources(), engine.log()) {}

WebRenderer::~WebRenderer() = default;

// Sends the gathered triangles and empties the buffers, keeping the batch's texture so that later
// shapes with it can go on. It has to run before anything that changes how pending triangles would
// be drawn.
void WebRenderer::Flush() {
  if (!idx_.empty() && batchTexture_ > 0) {
    slots_page_draw(batchTexture_, verts_.data(), static_cast<int>(verts_.size() / 8), idx_.data(),
                    static_cast<int>(idx_.size()));
    ++drawCalls_;
  }
  verts_.clear();
  idx_.clear();
}

void WebRenderer::Add(int texture, const FrameVertex* v, int count, const int* idx, int indexCount) {
  if (texture <= 0 || count <= 0 || indexCount <= 0) return;
  // Items are never reordered, as later ones cover earlier ones; a change of texture therefore
  // ends the batch. So does size: 59,998 vertices plus 4 would pass 60,000.
  if (texture != batchTexture_ || verts_.size() / 8 + static_cast<size_t>(count) > 60000) {
    Flush();
    batchTexture_ = texture;
  }
  // The caller's indices count from its own first vertex, while the batch needs them from the
  // batch's: with 12 vertices waiting, index 2 becomes 14.
  const uint32_t base = static_cast<uint32_t>(verts_.size() / 8);
  for (int i = 0; i < count; ++i) {
    const FrameVertex& f = v[i];
    verts_.insert(verts_.end(), {Finite(f.position.x), Finite(f.position.y), f.uv.x, f.uv.y, Clamp01(f.color.r),
                                 Clamp01(f.color.g), Clamp01(f.color.b), Clamp01(f.color.a)});
  }
  // An index outside the given vertices is not passed on, or it would reach into another shape of
  // the batch.
  for (int k = 0; k < indexCount; ++k)
    if (idx[k] >= 0 && idx[k] < count) idx_.push_back(base + static_cast<uint32_t>(idx[k]));
}

void WebRenderer::Quad(int texture, const Vec2 (&c)[4], const Vec2 (&uv)[4], Color col) {
  FrameVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {c[i], col, uv[i]};
  static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
  Add(texture, v, 4, kIdx, 6);
}

void WebRenderer::SetClip(Rect r, bool on) {
  // What is waiting was added under the old clip and has to be drawn with it.
  Flush();
  if (!on) {
    slots_page_clip(0, 0, -1, -1);
    return;
  }
  // Rounded outward so that partly covered pixels stay visible: 10.4 to 20.2 becomes 10 to 21, a
  // width of 11.
  const float x0 = std::floor(Finite(r.x)), y0 = std::floor(Finite(r.y));
  const float x1 = std::ceil(Finite(r.xMax())), y1 = std::ceil(Finite(r.yMax()));
  // The lower bound of 0 matters: a negative width tells the page to draw anywhere, whereas an
  // inverted rectangle should show nothing.
  slots_page_clip(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::max(0.0f, x1 - x0)),
                  static_cast<int>(std::max(0.0f, y1 - y0)));
}

void WebRenderer::DrawText(const TextDraw& run) {
  WebText::Block b = text_.Layout(run, run.pixelsPerPoint);
  // Too wide for its box: smaller type until it fits (whole pixel sizes, so
  // a second or third try may be needed).
  float ppp = run.pixelsPerPoint;
  // Half a pixel over is accepted, and a fit width of 0 turns the fitting off. Text 200 wide in
  // 100 is laid out at half the scale; further tries take off another 3% so that rounding cannot
  // hold the size. After four tries the last layout is used as it is.
  for (int tries = 0; tries < 4 && run.fitWidth > 0 && b.width > run.fitWidth + 0.5f; ++tries) {
    ppp *= std::max(0.05f, run.fitWidth / b.width) * (tries ? 0.97f : 1.0f);
    b = text_.Layout(run, ppp);
  }
  if (b.pieces.empty()) return;
  // The anchor shares out the free room: 0 is left or top, 0.5 the middle, 1 right or bottom. Text
  // 100 wide in a box of 300 starts 100 pixels in at 0.5.
  const Vec2 tl{run.box.x + (run.box.width - b.width) * run.anchor.x, run.box.y + (run.box.height - b.height) * run.anchor.y};
  const float rad = run.angle * 3.14159265358979f / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  auto turn = [&](Vec2 p) {
    if (run.angle == 0) return p;
    const float dx = p.x - run.pivot.x, dy = p.y - run.pivot.y;
    // Clockwise on screen (y down).
    return Vec2{run.pivot.x + dx * cs - dy * sn, run.pivot.y + dx * sn + dy * cs};
  };
  for (const WebText::Piece& p : b.pieces) {
    if (p.color.a <= 0 || !p.texture) continue;
    const float x = tl.x + p.x, y = tl.y + p.y;
    const Vec2 c[4] = {turn({x, y}), turn({x + p.width, y}), turn({x + p.width, y + p.height}), turn({x, y + p.height})};
    static const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Quad(p.texture, c, uv, p.color);
  }
}

void WebRenderer::DrawItem(const eng::DrawItem& it) {
  // The needed size in pixels decides which rasterised width is used. An item without a texture
  // gets the white one, so that its colour shows plainly.
  auto texture = [&](uint32_t id, Vec2 need) {
    switch (id) {
      case kNoTexture:
      case kWhiteTexture: return textures_.white();
      case kDotTexture: return textures_.dot();
      default: return textures_.Get(frame_.TextureName(id), need.x, need.y);
    }
  };
  switch (it.op) {
    // Stays in force for the items after it, until the next clip item or the end of the frame.
    case DrawOp::Clip: SetClip(it.rect, true); break;
    case DrawOp::Fill: {
      const Rect& r = it.rect;
      const Vec2 c[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
      // The four corners sample the middle of the white texture, so only the vertex colour counts.
      static const Vec2 uv[4] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
      Color col = it.color;
      // A camera's clear replaces what is there; on black that is the same as
      // drawing it opaque.
      if (it.opaque) col.a = 1;
      Quad(textures_.white(), c, uv, col);
      break;
    }
    case DrawOp::Quad: Quad(texture(it.texture, it.need), it.corners, it.uv, it.color); break;
    case DrawOp::Triangles: {
      // An item whose ranges run past the frame's arrays is skipped whole, before anything is read
      // from them.
      if (it.vertexFirst + it.vertexCount > frame_.vertices.size() || it.first + it.count > frame_.indices.size()) break;
      std::vector<int> local;
      local.reserve(it.count);
      // The frame's indices count over all its vertices, Add's from the first one passed: with the
      // item's vertices starting at 40, index 42 becomes 2.
      const int base = static_cast<int>(it.vertexFirst);
      for (uint32_t k = it.first; k < it.first + it.count; ++k) local.push_back(frame_.indices[k] - base);
      Add(texture(it.texture, it.need), frame_.vertices.data() + it.vertexFirst, static_cast<int>(it.vertexCount),
          local.data(), static_cast<int>(local.size()));
      break;
    }
    case DrawOp::Text:
      if (it.first < frame_.texts.size()) DrawText(frame_.texts[it.first]);
      break;
  }
}

void WebRenderer::Render(Engine& engine) {
  const double start = slots_page_now();
  int size[2] = {1, 1};
  slots_page_size(size);
  width_ = std::max(1, size[0]);
  height_ = std::max(1, size[1]);
  const Viewport vp = ComputeViewport(width_, height_, engine.screen().width, engine.screen().height);
  frame_.layers = layers_;
  PageAssets assets(textures_);
  BuildRenderFrame(engine, vp, assets, frame_);
  drawCalls_ = 0;
  // No texture has this number, so the first shape of the frame opens a new batch.
  batchTexture_ = -1;
  slots_page_begin(width_, height_);
  for (const eng::DrawItem& it : frame_.items) DrawItem(it);
  // The last batch has no later change of texture or clip to send it.
  Flush();
  // A clip from the last items would otherwise still limit the edges, which lie outside the game's
  // picture.
  slots_page_clip(0, 0, -1, -1);
  FillEdges();
  text_.EndFrame();
  textures_.EndFrame();
  lastDrawMs_ = slots_page_now() - start;
  ++frames_;
  // A plain average over the first 100 frames, then one where a new frame weighs 1/100: at frame
  // 5, a mean of 10 and a time of 20 give 12; from frame 100 on they give 10.1.
  meanDrawMs_ = frames_ == 1 ? lastDrawMs_
                             : meanDrawMs_ + (lastDrawMs_ - meanDrawMs_) / std::min<double>(static_cast<double>(frames_), 100.0);
}

void WebRenderer::FillEdges() {
  const Rect c = frame_.viewport.content();
  const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
  const int w = static_cast<int>(std::lround(c.width)), h = static_cast<int>(std::lround(c.height));
  // Nothing to fill when the picture is empty or covers the window: content 800 wide at x = 100 in
  // a window of 1000 goes on, content of the full size does not.
  if (w <= 0 || h <= 0 || (x <= 0 && y <= 0 && x + w >= width_ && y + h >= height_)) return;
  slots_page_fill_edges(x, y, w, h);
}

}  // namespace eng::web
