#pragma once
// One frame's drawing (inside the SDL backend only): the world through each
// camera, the screen-space UI, the GUI pass. Split across world_draw.cpp,
// ui_draw.cpp and gui_draw.cpp.
#include <string>
#include <vector>

#include "platform/backend/sdl/draw_util.hpp"
#include "platform/backend/sdl/letterbox.hpp"
#include "platform/backend/sdl/render_stats.hpp"
#include "platform/backend/sdl/text_renderer.hpp"
#include "platform/backend/sdl/texture_cache.hpp"
#include "platform/engine/engine.hpp"

namespace eng {
class Camera;
class SpriteRenderer;
class TextLabel;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
}  // namespace eng

namespace eng::sdl {

struct Painter {
  SDL_Renderer* r;
  Engine& engine;
  TextureCache& textures;
  TextRenderer& text;
  const Letterbox& box;
  RenderStats& stats;
  const std::vector<std::string>& layers;
  Geometry geo{};
  SDL_Rect clip{0, 0, 0, 0};  // the clip in force, window pixels

  // Clips to a window rectangle (and always to the content area).
  void Clip(Rect window);
  void Fill(Rect window, Color c);
  Rect ContentRect() const { return box.content(); }

  // world_draw.cpp
  void DrawCameras();
  void DrawCamera(const Camera& cam);
  // The camera's viewport in window pixels.
  Rect ViewRect(const Camera& cam) const;
  void DrawSprite(const Camera& cam, const SpriteRenderer& s);
  void DrawLabel(const Camera& cam, const TextLabel& t);
  void DrawLine(const Camera& cam, const LineRenderer& l);
  void DrawMesh(const Camera& cam, const MeshRenderer& m);
  void DrawParticles(const Camera& cam, const ParticleSystem& p);
  // World point through the camera to window pixels; z = view depth.
  Vec3 Project(const Camera& cam, Vec3 world) const;
  bool Visible(const Camera& cam, float z) const;
  int LayerIndex(const std::string& layer) const;

  // ui_draw.cpp
  void DrawUi();
  // gui_draw.cpp
  void DrawGui();

  // A textured (or plain) quad with corners in window pixels, clockwise
  // from the top-left on screen; uv in texture space (top-left origin).
  void Quad(SDL_Texture* tex, const Vec2 (&corners)[4], const Vec2 (&uv)[4], Color c);
  void Rectangle(SDL_Texture* tex, Rect window, Rect uv, Color c);
};

}  // namespace eng::sdl
