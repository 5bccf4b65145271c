#include "platform/backend/sdl/sdl_renderer.hpp"

#include "platform/backend/sdl/painter.hpp"

#include <algorithm>
#include <cmath>

namespace eng::sdl {

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Engine& engine, std::string fontOverride)
    : renderer_(renderer),
      engine_(engine),
      textures_(std::make_unique<TextureCache>(renderer, engine.resources(), engine.log())),
      text_(std::make_unique<TextRenderer>(renderer, engine.log(), std::move(fontOverride))) {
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
  stats_ = {};
  if (box_.logicalWidth != engine.screen().width || box_.logicalHeight != engine.screen().height) UpdateOutputSize();
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);  // the letterbox bars
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  Painter p{renderer_, engine, *textures_, *text_, box_, stats_, layers_};
  p.clip = {0, 0, box_.windowWidth, box_.windowHeight};
  p.DrawCameras();
  p.Clip(p.ContentRect());
  p.DrawUi();
  p.DrawGui();
  SDL_RenderSetClipRect(renderer_, nullptr);
  text_->EndFrame();
  textures_->EndFrame();
}

// --- shared painter helpers ---------------------------------------------------

void Painter::Clip(Rect window) {
  SDL_Rect rc = ToSdlRect(window.Intersect(box.content()));
  SDL_RenderSetClipRect(r, &rc);
  clip = rc;
}

void Painter::Fill(Rect window, Color c) {
  SDL_SetRenderDrawColor(r, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
  SDL_FRect fr{window.x, window.y, window.width, window.height};
  SDL_RenderFillRectF(r, &fr);
}

// An upright rectangle with an upright piece of texture goes through the
// renderer's copy, which the software renderer does far faster than triangles.
static bool Upright(const Vec2 (&c)[4], const Vec2 (&uv)[4]) {
  auto same = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
  auto sameUv = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
  return same(c[0].y, c[1].y) && same(c[2].y, c[3].y) && same(c[0].x, c[3].x) && same(c[1].x, c[2].x) &&
         c[1].x > c[0].x && c[3].y > c[0].y && sameUv(uv[0].y, uv[1].y) && sameUv(uv[2].y, uv[3].y) &&
         sameUv(uv[0].x, uv[3].x) && sameUv(uv[1].x, uv[2].x);
}

void Painter::Quad(SDL_Texture* tex, const Vec2 (&c)[4], const Vec2 (&uv)[4], Color col) {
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
    // Whole pixels, and the texture's own size when it is within a pixel of
    // it: the software renderer then copies without scaling.
    SDL_Rect dst{static_cast<int>(std::lround(Clamp(c[0].x, -1e6f, 1e6f))), static_cast<int>(std::lround(Clamp(c[0].y, -1e6f, 1e6f))),
                 static_cast<int>(std::lround(Clamp(c[1].x - c[0].x, 0.0f, 1e6f))),
                 static_cast<int>(std::lround(Clamp(c[3].y - c[0].y, 0.0f, 1e6f)))};
    if (std::abs(dst.w - src.w) <= 1 && std::abs(dst.h - src.h) <= 1) dst.w = src.w, dst.h = src.h;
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
  geo.Clear();
  geo.Quad(Vertex(c[0], col, uv[0].x, uv[0].y), Vertex(c[1], col, uv[1].x, uv[1].y), Vertex(c[2], col, uv[2].x, uv[2].y),
           Vertex(c[3], col, uv[3].x, uv[3].y));
  if (geo.Draw(r, tex)) ++stats.geometryCalls;
}

void Painter::Rectangle(SDL_Texture* tex, Rect w, Rect uv, Color col) {
  const Vec2 c[4] = {{w.x, w.y}, {w.xMax(), w.y}, {w.xMax(), w.yMax()}, {w.x, w.yMax()}};
  const Vec2 t[4] = {{uv.x, uv.y}, {uv.xMax(), uv.y}, {uv.xMax(), uv.yMax()}, {uv.x, uv.yMax()}};
  Quad(tex, c, t, col);
}

}  // namespace eng::sdl
