/*
 * Turns SVG text and a few generated pixel arrays into SDL textures and hands them out by art name
 * and needed size. A request first goes through Load, which remembers success and failure alike,
 * then looks for an exact size, and otherwise falls back to a bucket while the exact size proves
 * itself. Textures are made in Keep, which also retains their source pixels, and Drop releases
 * both together with the stretched copies derived from them. Ages are measured against frame_, so
 * EndFrame has to run once per drawn frame for streaks and expiry to work.
 */
#include "platform/backend/sdl/texture_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/engine/math.hpp"
#include "platform/engine/numeric.hpp"

namespace eng::sdl {
namespace {

// The caller must supply at least w × h values and owns the returned surface, which is null if SDL
// cannot create it. Rows are copied one at a time because the surface's pitch may be wider than w
// × 4 bytes.
SDL_Surface* FromPixels(int w, int h, const std::vector<uint32_t>& argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y)
    std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, argb.data() + static_cast<size_t>(y) * static_cast<size_t>(w),
                static_cast<size_t>(w) * 4);
  return s;
}

// A format without an alpha mask counts as opaque. One that has alpha but not four bytes per pixel
// is reported as not opaque without looking, which only costs the faster path.
bool AllOpaque(const SDL_Surface* s) {
  const Uint32 amask = s->format->Amask;
  if (amask == 0) return true;
  if (s->format->BytesPerPixel != 4) return false;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & amask) != amask) return false;
  }
  return true;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, const Resources& resources, Log& log)
    : renderer_(renderer), resources_(resources), log_(log) {
  SDL_RendererInfo info;
  // If the renderer cannot be queried, software_ stays false and Stretched returns null for every
  // call.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
  white_ = Keep(FromPixels(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu)));
  const int n = 32;
  std::vector<uint32_t> dot(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      // Alpha is 1 at the centre and 0 at distance 1. The 2.2 factor then saturates it, so the dot
      // is solid out to about 0.55 of the radius (1 - 1/2.2) and fades from there. The colour
      // stays white, so only alpha shapes the dot.
      float a = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
      a = std::min(1.0f, a * 2.2f);
      dot[static_cast<size_t>(y * n + x)] = (static_cast<uint32_t>(std::lround(a * 255)) << 24) | 0xFFFFFFu;
    }
  dot_ = Keep(FromPixels(n, n, dot));
  // Magenta with a dark checker: impossible to mistake for real art.
  std::vector<uint32_t> ph(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ph[static_cast<size_t>(y * 16 + x)] = ((x / 4 + y / 4) % 2) ? 0xFFFF00FFu : 0xFF800080u;
  placeholder_ = Keep(FromPixels(16, 16, ph));
  placeholder_.placeholder = true;
  if (placeholder_.texture) SDL_SetTextureScaleMode(placeholder_.texture, SDL_ScaleModeNearest);
}

// Takes ownership of the surface: it ends up in pixels_ or is freed on failure. An empty ref means
// no texture was made, and callers test for that.
TextureRef TextureCache::Keep(SDL_Surface* surface) {
  TextureRef t;
  if (!surface) return t;
  Pixels px{surface, AllOpaque(surface)};
  // Opaque art blends the same in any format; this one has the fast blitter.
  if (px.opaque && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    // If the conversion fails, the original surface is still valid and is used as it is.
    if (SDL_Surface* c = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
      SDL_FreeSurface(surface);
      px.surface = c;
    }
  }
  t.texture = SDL_CreateTextureFromSurface(renderer_, px.surface);
  if (!t.texture) {
    SDL_FreeSurface(px.surface);
    return t;
  }
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
  t.width = px.surface->w;
  t.height = px.surface->h;
  pixels_[t.texture] = px;
  return t;
}

// Stretched copies go first because their keys hold this pointer. If they stayed, a later texture
// allocated at the same address could match them and show the wrong picture.
void TextureCache::Drop(SDL_Texture* texture) {
  for (auto it = stretched_.begin(); it != stretched_.end();) {
    if (std::get<0>(it->first) == texture) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = stretched_.erase(it);
    } else {
      ++it;
    }
  }
  if (auto it = pixels_.find(texture); it != pixels_.end()) {
    SDL_FreeSurface(it->second.surface);
    pixels_.erase(it);
  }
  SDL_DestroyTexture(texture);
}

bool TextureCache::Opaque(SDL_Texture* texture) const {
  auto it = pixels_.find(texture);
  return it != pixels_.end() && it->second.opaque;
}

SDL_Texture* TextureCache::Stretched(SDL_Texture* texture, const SDL_Rect& src, int width, int height) {
  if (!software_ || width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
  auto px = pixels_.find(texture);
  if (px == pixels_.end()) return nullptr;
  SDL_ScaleMode mode;
  // The copy is made with linear filtering, so a texture set to nearest, such as the placeholder,
  // is left for the renderer to scale.
  if (SDL_GetTextureScaleMode(texture, &mode) != 0 || mode != SDL_ScaleModeLinear) return nullptr;
  Stretch& e = stretched_[{texture, src.x, src.y, src.w, src.h, width, height}];
  // The old stamp is read before it is overwritten, since the decision below depends on it. With
  // frame_ at 10, a stamp of 9 lets the copy be made, while 8 returns null. Zero marks a new
  // entry, because frame_ starts at 1.
  const uint64_t last = e.lastUsed;
  e.lastUsed = frame_;
  if (e.texture) return e.texture;
  // A stretch seen once may be an animation passing through; one that holds is kept.
  if (last == 0 || last + 1 < frame_) return nullptr;
  SDL_Surface* from = px->second.surface;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, from->format->format);
  if (!out) return nullptr;
  SDL_Rect sr = src;
  if (SDL_SoftStretchLinear(from, &sr, out, nullptr) == 0) {
    e.texture = SDL_CreateTextureFromSurface(renderer_, out);
    if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
  }
  SDL_FreeSurface(out);
  return e.texture;
}

// Entries that hold the placeholder are skipped because they all share one texture, which is
// dropped once in the last loop. The renderer must still exist here, as SDL destroys a renderer's
// textures along with it.
TextureCache::~TextureCache() {
  for (auto& [k, s] : stretched_)
    if (s.texture) SDL_DestroyTexture(s.texture);
  stretched_.clear();
  for (auto& [k, t] : textures_)
    if (t.ref.texture && !t.ref.placeholder) Drop(t.ref.texture);
  for (TextureRef* t : {&white_, &dot_, &placeholder_})
    if (t->texture) Drop(t->texture);
}

// A need of 100 gives 128. Anything above 2048 gives 2048, so larger art is drawn scaled up.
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
  // The entry is inserted before the file is read, so a failure is remembered and neither retried
  // nor logged again. References into a std::map survive later insertions, which lets callers hold
  // on to the result.
  Source& s = sources_[name];
  const std::string file = "art/" + name + ".svg";
  // Art the game made while running (a fetched creative) comes before the files.
  std::optional<std::string> svg = resources_.LoadText(file);
  if (!svg) {
    log_.Write("art: missing \"" + file + "\"; drawing a placeholder");
    return s;
  }
  s.svg = std::move(*svg);
  // Rasterise small once to learn the picture's proportions.
  SDL_RWops* rw = SDL_RWFromConstMem(s.svg.data(), static_cast<int>(std::min<size_t>(s.svg.size(), INT32_MAX)));
  // A height of 0 makes SDL_image derive it from the width. A 64 × 48 probe gives an aspect of
  // 1.33, accurate only to the probe's whole pixels.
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

// Falls back to the shared placeholder if either rasterising or texture creation fails, so the
// result can be cached like any other.
TextureRef TextureCache::Raster(Source& s, int width) {
  TextureRef t = placeholder_;
  SDL_RWops* rw = SDL_RWFromConstMem(s.svg.data(), static_cast<int>(std::min<size_t>(s.svg.size(), INT32_MAX)));
  if (SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : nullptr) {
    if (TextureRef made = Keep(surf); made.texture) t = made;
  }
  if (rw) SDL_RWclose(rw);
  return t;
}

TextureRef TextureCache::Get(const std::string& name, float needW, float needH) {
  Source& s = Load(name);
  if (!s.ok) return placeholder_;
  // Written as a negated test so that NaN is replaced as well as zero and negative sizes.
  if (!(needW > 0)) needW = 1;
  if (!(needH > 0)) needH = 1;
  // The width must also cover the height: for 100 × 80 at aspect 1.5, the height needs 120, so 120
  // wins.
  const float w = std::min(std::max(needW, needH * s.aspect), 2048.0f);
  const int exact = std::max(1, static_cast<int>(std::lround(w)));
  if (auto it = textures_.find({name, exact}); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return it->second.ref;
  }
  // A size that holds for a few frames is worth its own picture.
  Entry& want = wanted_[{name, exact}];
  // Requests on frames 5, 6 and 7 give streaks of 1, 2 and 3, and the third makes the exact
  // texture. Repeats within a frame leave the streak alone, and a skipped frame restarts it at 1.
  want.streak = want.lastUsed + 1 == frame_ ? want.streak + 1 : (want.lastUsed == frame_ ? want.streak : 1);
  want.lastUsed = frame_;
  if (want.streak >= 3) {
    // This erase ends the life of `want`, which must not be touched afterwards.
    wanted_.erase({name, exact});
    Entry& e = textures_[{name, exact}];
    e.ref = Raster(s, exact);
    e.lastUsed = frame_;
    return e.ref;
  }
  const int bucket = BucketWidth(w);
  // Buckets use negative keys so that a 128 bucket and an exact width of 128 stay separate
  // entries.
  Entry& b = textures_[{name, -bucket}];
  if (!b.ref.texture) b.ref = Raster(s, bucket);
  b.lastUsed = frame_;
  return b.ref;
}

void TextureCache::EndFrame() {
  ++frame_;
  if (frame_ % 120 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    // Sweeps run every 120 frames, so an entry lives somewhat past its 600. One last used on frame
    // 100 survives the sweep at 600 and goes at 720.
    if (it->second.lastUsed + 600 < frame_) {
      if (it->second.ref.texture && !it->second.ref.placeholder) Drop(it->second.ref.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  // A streak needs consecutive frames, so entries this old could only restart at 1 anyway.
  std::erase_if(wanted_, [this](const auto& kv) { return kv.second.lastUsed + 2 < frame_; });
  for (auto it = stretched_.begin(); it != stretched_.end();) {
    if (it->second.lastUsed + 120 < frame_) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = stretched_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng::sdl
