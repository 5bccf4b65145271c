#pragma once
// Art textures: SVG files under the resources' "art/" folder rasterised at
// the size the screen needs, rounded up to a size bucket and cached by
// (name, width). A missing or unreadable file draws a magenta placeholder and
// is logged once.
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
  std::map<std::pair<std::string, int>, TextureRef> textures_;
  TextureRef white_, dot_, placeholder_;
};

}  // namespace eng::sdl
