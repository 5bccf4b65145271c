#pragma once
// Art textures: SVG files under the resources' "art/" folder rasterised at
// the size the screen needs and cached by (name, width). A size seen for the
// first time gets a bucket texture (rounded up, drawn scaled); a size asked
// for over several frames gets its own exact texture, which the software
// renderer copies without scaling. Textures unused for a while are dropped.
// A missing or unreadable file draws a magenta placeholder and is logged once.
#include <cstdint>
#include <map>
#include <string>

#include "platform/engine/log.hpp"
#include "platform/engine/resources.hpp"

struct SDL_Renderer;
struct SDL_Texture;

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
  std::map<std::pair<std::string, int>, Entry> textures_;  // width > 0 exact, < 0 bucket
  std::map<std::pair<std::string, int>, Entry> wanted_;    // exact sizes not made yet
  uint64_t frame_ = 1;
  TextureRef white_, dot_, placeholder_;
};

}  // namespace eng::sdl
