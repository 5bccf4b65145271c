#include "platform/backend/sdl/sdl_renderer.hpp"

#include "platform/backend/sdl/painter.hpp"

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
  p.DrawCameras();
  p.Clip(p.ContentRect());
  p.DrawUi();
  p.DrawGui();
  SDL_RenderSetClipRect(renderer_, nullptr);
  text_->EndFrame();
}

// --- shared painter helpers ---------------------------------------------------

void Painter::Clip(Rect window) {
  SDL_Rect rc = ToSdlRect(window.Intersect(box.content()));
  SDL_RenderSetClipRect(r, &rc);
}

void Painter::Fill(Rect window, Color c) {
  SDL_SetRenderDrawColor(r, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
  SDL_FRect fr{window.x, window.y, window.width, window.height};
  SDL_RenderFillRectF(r, &fr);
}

void Painter::Quad(SDL_Texture* tex, const Vec2 (&c)[4], const Vec2 (&uv)[4], Color col) {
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
