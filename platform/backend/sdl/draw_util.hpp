#pragma once
// Small helpers for the drawing files (inside the SDL backend only).
#include <SDL.h>

#include <cmath>
#include <vector>

#include "platform/engine/math.hpp"

namespace eng::sdl {

inline Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v == v ? v : 0.0f) * 255.0f)); }
inline SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }
inline SDL_Vertex Vertex(Vec2 p, Color c, float u = 0, float v = 0) { return {{p.x, p.y}, ToSdl(c), {u, v}}; }

// Whole-pixel rectangle covering a window-pixel rectangle; empty when it has no area.
inline SDL_Rect ToSdlRect(Rect r) {
  const float x0 = std::floor(Clamp(r.x, -1e6f, 1e6f)), y0 = std::floor(Clamp(r.y, -1e6f, 1e6f));
  const float x1 = std::ceil(Clamp(r.xMax(), -1e6f, 1e6f)), y1 = std::ceil(Clamp(r.yMax(), -1e6f, 1e6f));
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::max(0.0f, x1 - x0)),
          static_cast<int>(std::max(0.0f, y1 - y0))};
}

// A batch of triangles for one texture.
struct Geometry {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  void Quad(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Vertex& d) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // Returns whether anything was drawn.
  bool Draw(SDL_Renderer* r, SDL_Texture* tex) const {
    if (indices.empty()) return false;
    SDL_RenderGeometry(r, tex, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    return true;
  }
};

}  // namespace eng::sdl
