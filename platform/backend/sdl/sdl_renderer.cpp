#include "platform/backend/sdl/sdl_renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/backend/sdl/draw_util.hpp"
#include "platform/backend/sdl/text_renderer.hpp"
#include "platform/backend/sdl/texture_cache.hpp"

namespace eng::sdl {
namespace {

// What the frame builder asks of our pictures and fonts.
class SdlAssets final : public RenderAssets {
 public:
  SdlAssets(TextureCache& textures, TextRenderer& text) : textures_(textures), text_(text) {}
  float Aspect(const std::string& texture) override { return textures_.Aspect(texture); }
  bool CanDrawText() const override { return text_.hasFont(); }

 private:
  TextureCache& textures_;
  TextRenderer& text_;
};

// An upright rectangle with an upright piece of texture goes through the
// renderer's copy, which the software renderer does far faster than triangles.
bool Upright(const Vec2 (&c)[4], const Vec2 (&uv)[4]) {
  auto same = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
  auto sameUv = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
  return same(c[0].y, c[1].y) && same(c[2].y, c[3].y) && same(c[0].x, c[3].x) && same(c[1].x, c[2].x) &&
         c[1].x > c[0].x && c[3].y > c[0].y && sameUv(uv[0].y, uv[1].y) && sameUv(uv[2].y, uv[3].y) &&
         sameUv(uv[0].x, uv[3].x) && sameUv(uv[1].x, uv[2].x);
}

// The software renderer's textured triangles go wrong (and read outside the
// texture) when one triangle covers a large part of a big window with a big
// texture: a table seen in perspective is one such quad. Such triangles are
// cut through their edges' middles until none spans more than `maxSpan`
// pixels. The texture runs linearly across a triangle either way, so the
// picture is the same; small triangles pass as they are.
void SplitLargeTriangles(std::vector<SDL_Vertex>& verts, std::vector<int>& idx, float maxSpan) {
  auto span = [&](int a, int b, int c) {
    const SDL_FPoint &p = verts[static_cast<size_t>(a)].position, &q = verts[static_cast<size_t>(b)].position,
                     &r = verts[static_cast<size_t>(c)].position;
    return std::max(std::max({p.x, q.x, r.x}) - std::min({p.x, q.x, r.x}),
                    std::max({p.y, q.y, r.y}) - std::min({p.y, q.y, r.y}));
  };
  bool any = false;
  for (size_t k = 0; k + 2 < idx.size() && !any; k += 3) any = span(idx[k], idx[k + 1], idx[k + 2]) > maxSpan;
  if (!any) return;
  auto mid = [&](int a, int b) {
    const SDL_Vertex &u = verts[static_cast<size_t>(a)], &v = verts[static_cast<size_t>(b)];
    SDL_Vertex m;
    m.position = {(u.position.x + v.position.x) * 0.5f, (u.position.y + v.position.y) * 0.5f};
    m.tex_coord = {(u.tex_coord.x + v.tex_coord.x) * 0.5f, (u.tex_coord.y + v.tex_coord.y) * 0.5f};
    m.color = {static_cast<Uint8>((u.color.r + v.color.r) / 2), static_cast<Uint8>((u.color.g + v.color.g) / 2),
               static_cast<Uint8>((u.color.b + v.color.b) / 2), static_cast<Uint8>((u.color.a + v.color.a) / 2)};
    verts.push_back(m);
    return static_cast<int>(verts.size() - 1);
  };
  std::vector<int> out, todo(idx.begin(), idx.end() - static_cast<long>(idx.size() % 3));
  // Each cut halves a triangle's span; a bound on the cuts keeps a wild
  // coordinate from splitting forever.
  std::vector<int> depth(todo.size() / 3, 0);
  while (!todo.empty()) {
    const int a = todo[todo.size() - 3], b = todo[todo.size() - 2], c = todo[todo.size() - 1];
    const int d = depth.back();
    todo.resize(todo.size() - 3);
    depth.pop_back();
    if (d >= 8 || span(a, b, c) <= maxSpan) {
      out.insert(out.end(), {a, b, c});
      continue;
    }
    const int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
    for (const auto& t : {std::array<int, 3>{a, ab, ca}, std::array<int, 3>{ab, b, bc}, std::array<int, 3>{ca, bc, c},
                          std::array<int, 3>{ab, bc, ca}}) {
      todo.insert(todo.end(), t.begin(), t.end());
      depth.push_back(d + 1);
    }
  }
  idx = std::move(out);
}

// Draws one frame's items in order.
struct Rasteriser {
  SDL_Renderer* r;
  const RenderFrame& frame;
  TextureCache& textures;
  TextRenderer& text;
  RenderStats& stats;
  std::vector<SDL_Vertex>& verts;
  std::vector<int>& idx;
  SDL_Rect clip{0, 0, 0, 0};  // the clip in force, window pixels
  static constexpr float kMaxTexturedSpan = 256;

  SDL_Texture* Texture(uint32_t id, Vec2 need) {
    switch (id) {
      case kNoTexture: return nullptr;
      case kWhiteTexture: return textures.White().texture;
      case kDotTexture: return textures.Dot().texture;
      default: return textures.Get(frame.TextureName(id), need.x, need.y).texture;
    }
  }

  void Geometry(SDL_Texture* tex) {
    if (idx.empty()) return;
    if (tex) SplitLargeTriangles(verts, idx, kMaxTexturedSpan);
    SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
    ++stats.geometryCalls;
  }

  void Quad(SDL_Texture* tex, const Vec2 (&c)[4], const Vec2 (&uv)[4], Color col) {
    if (tex && Upright(c, uv)) {
      int tw = 0, th = 0;
      SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
      float u0 = uv[0].x, u1 = uv[1].x, v0 = uv[0].y, v1 = uv[3].y;
      int flip = SDL_FLIP_NONE;
      if (u1 < u0) std::swap(u0, u1), flip |= SDL_FLIP_HORIZONTAL;
      if (v1 < v0) std::swap(v0, v1), flip |= SDL_FLIP_VERTICAL;
      SDL_Rect src{static_cast<int>(std::lround(Clamp01(u0) * tw)), static_cast<int>(std::lround(Clamp01(v0) * th)), 0, 0};
      src.w = std::max(1, static_cast<int>(std::lround(Clamp01(u1) * tw)) - src.x);
      src.h = std::max(1, static_cast<int>(std::lround(Clamp01(v1) * th)) - src.y);
      // Whole pixels from the rounded edges, so pictures that meet (the
      // pieces of the tall wild) meet without a hairline between them; and
      // the texture's own size when it is a pixel larger: the software
      // renderer then copies without scaling, and a picture one pixel too
      // big only overlaps its neighbour where one too small would leave a gap.
      const auto px = [](float v) { return static_cast<int>(std::lround(Clamp(v, -1e6f, 1e6f))); };
      SDL_Rect dst{px(c[0].x), px(c[0].y), 0, 0};
      dst.w = std::max(0, px(c[1].x) - dst.x);
      dst.h = std::max(0, px(c[3].y) - dst.y);
      if (src.w - dst.w >= 0 && src.w - dst.w <= 1 && src.h - dst.h >= 0 && src.h - dst.h <= 1) dst.w = src.w, dst.h = src.h;
      // A stretch that stays the same is made once and then copied. Only when
      // nothing of it is clipped: a clipped stretch samples differently.
      if (flip == SDL_FLIP_NONE && (dst.w != src.w || dst.h != src.h) && dst.x >= clip.x && dst.y >= clip.y &&
          dst.x + dst.w <= clip.x + clip.w && dst.y + dst.h <= clip.y + clip.h) {
        if (SDL_Texture* stretched = textures.Stretched(tex, src, dst.w, dst.h)) {
          tex = stretched;
          src = {0, 0, dst.w, dst.h};
        }
      }
      SDL_SetTextureColorMod(tex, ToByte(col.r), ToByte(col.g), ToByte(col.b));
      SDL_SetTextureAlphaMod(tex, ToByte(col.a));
      if (flip == SDL_FLIP_NONE)
        SDL_RenderCopy(r, tex, &src, &dst);
      else
        SDL_RenderCopyEx(r, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
      ++stats.geometryCalls;
      return;
    }
    verts.clear();
    idx.clear();
    for (int i = 0; i < 4; ++i) verts.push_back(Vertex(c[i], col, uv[i].x, uv[i].y));
    idx.insert(idx.end(), {0, 1, 2, 0, 2, 3});
    Geometry(tex);
  }

  void Draw(const DrawItem& it) {
    switch (it.op) {
      case DrawOp::Clip: {
        SDL_Rect rc = ToSdlRect(it.rect);
        SDL_RenderSetClipRect(r, &rc);
        clip = rc;
        break;
      }
      case DrawOp::Fill: {
        if (it.opaque) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, ToByte(it.color.r), ToByte(it.color.g), ToByte(it.color.b), ToByte(it.color.a));
        SDL_FRect fr{it.rect.x, it.rect.y, it.rect.width, it.rect.height};
        SDL_RenderFillRectF(r, &fr);
        if (it.opaque) SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        break;
      }
      case DrawOp::Quad: Quad(Texture(it.texture, it.need), it.corners, it.uv, it.color); break;
      case DrawOp::Triangles: {
        verts.clear();
        idx.clear();
        for (uint32_t v = it.vertexFirst; v < it.vertexFirst + it.vertexCount; ++v) {
          const FrameVertex& fv = frame.vertices[v];
          verts.push_back(Vertex(fv.position, fv.color, fv.uv.x, fv.uv.y));
        }
        const int base = static_cast<int>(it.vertexFirst);
        for (uint32_t k = it.first; k < it.first + it.count; ++k) idx.push_back(frame.indices[k] - base);
        Geometry(Texture(it.texture, it.need));
        break;
      }
      case DrawOp::Text: {
        if (!text.hasFont()) break;
        const TextDraw& run = frame.texts[it.first];
        TextRequest req;
        req.text = run.text;
        req.richText = run.richText;
        req.runs = run.runs;
        req.color = run.color;
        req.size = run.size;
        req.pixelsPerPoint = run.pixelsPerPoint;
        req.font = run.font;
        req.style = run.style;
        req.lineSpacing = run.lineSpacing;
        req.wrapWidth = run.wrapWidth;
        req.alignment = run.alignment;
        TextBlock b = text.Layout(req);
        // Too wide for its box: smaller type until it fits (glyphs come in
        // whole pixel sizes, so a second or third try may be needed).
        for (int tries = 0; tries < 4 && run.fitWidth > 0 && b.width > run.fitWidth + 0.5f; ++tries) {
          req.pixelsPerPoint *= std::max(0.05f, run.fitWidth / b.width) * (tries ? 0.97f : 1.0f);
          b = text.Layout(req);
        }
        if (b.empty()) break;
        const Vec2 tl{run.box.x + (run.box.width - b.width) * run.anchor.x,
                      run.box.y + (run.box.height - b.height) * run.anchor.y};
        if (run.angle != 0)
          text.Draw(b, tl, run.angle, run.pivot);
        else
          text.Draw(b, tl);
        break;
      }
    }
  }
};

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Engine& engine, std::string fontOverride)
    : renderer_(renderer),
      engine_(engine),
      textures_(std::make_unique<TextureCache>(renderer, engine.resources(), engine.log())),
      text_(std::make_unique<TextRenderer>(renderer, engine.log(), std::move(fontOverride))),
      assets_(std::make_unique<SdlAssets>(*textures_, *text_)) {
  UpdateOutputSize();
}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::UpdateOutputSize() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
    w = engine_.screen().width;
    h = engine_.screen().height;
  }
  box_ = ComputeLetterbox(w, h, engine_.screen().width, engine_.screen().height);
}

void SdlRenderer::Render(Engine& engine) {
  if (box_.logicalWidth != engine.screen().width || box_.logicalHeight != engine.screen().height) UpdateOutputSize();
  frame_.layers = layers_;
  BuildRenderFrame(engine, box_, *assets_, frame_);
  stats_ = RenderStats{frame_.counts, 0};
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);  // the letterbox bars
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  Rasteriser ras{renderer_, frame_, *textures_, *text_, stats_, batch_, batchIndices_};
  ras.clip = {0, 0, box_.windowWidth, box_.windowHeight};
  for (const DrawItem& it : frame_.items) ras.Draw(it);
  SDL_RenderSetClipRect(renderer_, nullptr);
  text_->EndFrame();
  textures_->EndFrame();
}

}  // namespace eng::sdl
