#pragma once
// Art textures: SVG files under the resources' "art/" folder rasterised at
// the size the screen needs and cached by (name, width). A size seen for the
// first time gets a bucket texture (rounded up, drawn scaled); a size asked
// for over several frames gets its own exact texture, which the software
// renderer copies without scaling. Textures unused for a while are dropped.
// A missing or unreadable file draws a magenta placeholder and is logged once.
//
// With the software renderer, a texture drawn stretched the same way on
// consecutive frames gets its stretched copy made once (by the same routine
// the renderer stretches with, so the picture is the same) and is then drawn
// unscaled; fully opaque art is kept in the renderer's fast-blending format.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/engine/log.hpp"
#include "platform/engine/resources.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;

namespace eng::sdl {

struct TextureRef {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  bool placeholder = false;
};

class TextureCache {
 public:
  TextureCache(SDL_Renderer* renderer, const Resources& resources, Log& log);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The art `name` big enough to cover needWidth × needHeight window pixels.
  TextureRef Get(const std::string& name, float needWidth, float needHeight);
  // Width / height of the art as drawn (1 for a placeholder).
  float Aspect(const std::string& name);
  // Plain white, and a soft round dot for particles without a texture.
  TextureRef White() const { return white_; }
  TextureRef Dot() const { return dot_; }
  // The bucket a needed width rounds up to (16 … 2048).
  static int BucketWidth(float needWidth);
  size_t size() const { return textures_.size(); }
  // Whether every pixel of `texture` (one made here) is fully opaque.
  bool Opaque(SDL_Texture* texture) const;
  // `texture` (one made here) stretched from `src` to exactly width × height
  // as the software renderer would stretch it while drawing; null when the
  // renderer is not the software one, the texture is not one of these, or the
  // stretch was not asked for on the frame before too.
  SDL_Texture* Stretched(SDL_Texture* texture, const SDL_Rect& src, int width, int height);
  // Stretched copies made and kept.
  size_t keptStretches() const {
    size_t n = 0;
    for (const auto& kv : stretched_) n += kv.second.texture != nullptr;
    return n;
  }
  // Ages the cache by a frame and drops textures unused for long.
  void EndFrame();

 private:
  struct Source {
    std::string svg;  // file content; empty = missing / unreadable
    float aspect = 1;
    bool ok = false;
  };
  Source& Load(const std::string& name);
  SDL_Renderer* renderer_;
  const Resources& resources_;
  Log& log_;
  std::map<std::string, Source, std::less<>> sources_;
  struct Entry {
    TextureRef ref;
    uint64_t lastUsed = 0;
    int streak = 0;  // consecutive frames this exact size was asked for
  };
  TextureRef Raster(Source& s, int width);
  // Keeps the pixels a texture was made from (owned), for Opaque and Stretched.
  TextureRef Keep(SDL_Surface* surface);
  void Drop(SDL_Texture* texture);
  struct Pixels {
    SDL_Surface* surface = nullptr;
    bool opaque = false;
  };
  std::unordered_map<SDL_Texture*, Pixels> pixels_;
  struct Stretch {
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;
  };
  // (source, src x, y, w, h, width, height)
  std::map<std::tuple<SDL_Texture*, int, int, int, int, int, int>, Stretch> stretched_;
  bool software_ = false;
  std::map<std::pair<std::string, int>, Entry> textures_;  // width > 0 exact, < 0 bucket
  std::map<std::pair<std::string, int>, Entry> wanted_;    // exact sizes not made yet
  uint64_t frame_ = 1;
  TextureRef white_, dot_, placeholder_;
};

}  // namespace eng::sdl
