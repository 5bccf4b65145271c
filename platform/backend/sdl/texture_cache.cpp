#include "platform/backend/sdl/texture_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/engine/math.hpp"
#include "platform/engine/numeric.hpp"

namespace eng::sdl {
namespace {

TextureRef FromPixels(SDL_Renderer* r, int w, int h, const std::vector<uint32_t>& argb) {
  TextureRef t;
  t.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t.texture) return t;
  SDL_UpdateTexture(t.texture, nullptr, argb.data(), w * 4);
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  t.width = w;
  t.height = h;
  return t;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, const Resources& resources, Log& log)
    : renderer_(renderer), resources_(resources), log_(log) {
  white_ = FromPixels(renderer_, 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
  const int n = 32;
  std::vector<uint32_t> dot(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      float a = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
      a = std::min(1.0f, a * 2.2f);
      dot[static_cast<size_t>(y * n + x)] = (static_cast<uint32_t>(std::lround(a * 255)) << 24) | 0xFFFFFFu;
    }
  dot_ = FromPixels(renderer_, n, n, dot);
  // Magenta with a dark checker: impossible to mistake for real art.
  std::vector<uint32_t> ph(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ph[static_cast<size_t>(y * 16 + x)] = ((x / 4 + y / 4) % 2) ? 0xFFFF00FFu : 0xFF800080u;
  placeholder_ = FromPixels(renderer_, 16, 16, ph);
  placeholder_.placeholder = true;
  SDL_SetTextureScaleMode(placeholder_.texture, SDL_ScaleModeNearest);
}

TextureCache::~TextureCache() {
  for (auto& [k, t] : textures_)
    if (t.ref.texture && !t.ref.placeholder) SDL_DestroyTexture(t.ref.texture);
  for (TextureRef* t : {&white_, &dot_, &placeholder_})
    if (t->texture) SDL_DestroyTexture(t->texture);
}

int TextureCache::BucketWidth(float need) {
  // Powers of two and halfway steps: at most 1.5× the pixels needed.
  static const int kBuckets[] = {16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048};
  for (int b : kBuckets)
    if (need <= static_cast<float>(b)) return b;
  return 2048;
}

TextureCache::Source& TextureCache::Load(const std::string& name) {
  auto it = sources_.find(name);
  if (it != sources_.end()) return it->second;
  Source& s = sources_[name];
  const std::string file = "art/" + name + ".svg";
  auto path = resources_.Resolve(file);
  std::ifstream in;
  if (path) in.open(*path, std::ios::binary);
  if (!in) {
    log_.Write("art: missing \"" + file + "\"; drawing a placeholder");
    return s;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  s.svg = ss.str();
  // Rasterise small once to learn the picture's proportions.
  SDL_RWops* rw = SDL_RWFromConstMem(s.svg.data(), static_cast<int>(std::min<size_t>(s.svg.size(), INT32_MAX)));
  SDL_Surface* probe = rw ? IMG_LoadSizedSVG_RW(rw, 64, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!probe || probe->w <= 0 || probe->h <= 0) {
    log_.Write("art: cannot read \"" + file + "\": " + IMG_GetError() + "; drawing a placeholder");
    if (probe) SDL_FreeSurface(probe);
    s.svg.clear();
    return s;
  }
  s.aspect = static_cast<float>(probe->w) / static_cast<float>(probe->h);
  s.ok = true;
  SDL_FreeSurface(probe);
  return s;
}

float TextureCache::Aspect(const std::string& name) {
  Source& s = Load(name);
  return s.ok ? s.aspect : 1.0f;
}

TextureRef TextureCache::Raster(Source& s, int width) {
  TextureRef t = placeholder_;
  SDL_RWops* rw = SDL_RWFromConstMem(s.svg.data(), static_cast<int>(std::min<size_t>(s.svg.size(), INT32_MAX)));
  if (SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : nullptr) {
    if (SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surf)) {
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
      t = {tex, surf->w, surf->h, false};
    }
    SDL_FreeSurface(surf);
  }
  if (rw) SDL_RWclose(rw);
  return t;
}

TextureRef TextureCache::Get(const std::string& name, float needW, float needH) {
  Source& s = Load(name);
  if (!s.ok) return placeholder_;
  if (!(needW > 0)) needW = 1;
  if (!(needH > 0)) needH = 1;
  const float w = std::min(std::max(needW, needH * s.aspect), 2048.0f);
  const int exact = std::max(1, static_cast<int>(std::lround(w)));
  if (auto it = textures_.find({name, exact}); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return it->second.ref;
  }
  // A size that holds for a few frames is worth its own picture.
  Entry& want = wanted_[{name, exact}];
  want.streak = want.lastUsed + 1 == frame_ ? want.streak + 1 : (want.lastUsed == frame_ ? want.streak : 1);
  want.lastUsed = frame_;
  if (want.streak >= 3) {
    wanted_.erase({name, exact});
    Entry& e = textures_[{name, exact}];
    e.ref = Raster(s, exact);
    e.lastUsed = frame_;
    return e.ref;
  }
  const int bucket = BucketWidth(w);
  Entry& b = textures_[{name, -bucket}];
  if (!b.ref.texture) b.ref = Raster(s, bucket);
  b.lastUsed = frame_;
  return b.ref;
}

void TextureCache::EndFrame() {
  ++frame_;
  if (frame_ % 120 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.lastUsed + 600 < frame_) {
      if (it->second.ref.texture && !it->second.ref.placeholder) SDL_DestroyTexture(it->second.ref.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(wanted_, [this](const auto& kv) { return kv.second.lastUsed + 2 < frame_; });
}

}  // namespace eng::sdl
