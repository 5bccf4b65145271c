/*
 * Turns text requests into positioned, tinted textures and draws them. Layout splits the text into
 * lines, takes a texture for each item from a cache and records offsets; Draw then places those
 * pieces in the window. A block holds bare texture pointers owned by the cache, and just Layout
 * marks them as used, not Draw. Callers should therefore lay out again each frame rather than keep
 * a block, because EndFrame frees runs that have gone unused.
 */
#include "platform/backend/sdl/text_renderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/numeric.hpp"
#include "platform/engine/rich_text.hpp"
#include "platform/engine/text_lines.hpp"

namespace eng::sdl {
namespace {

constexpr int kMaxPixels = 256;

}  // namespace

// If SDL_ttf does not start, hasFont_ stays false and Layout returns empty blocks, so Font is not
// reached without the "DejaVuSans" entry it falls back on.
TextRenderer::TextRenderer(SDL_Renderer* renderer, Log& log, std::string fontOverride)
    : renderer_(renderer), log_(log), override_(std::move(fontOverride)) {
  if (TTF_Init() != 0) {
    log_.Write(std::string("text: cannot start the font renderer: ") + TTF_GetError());
    return;
  }
  const FontFiles& f = families_.emplace("DejaVuSans", FindFontFiles("DejaVuSans", override_)).first->second;
  hasFont_ = f.found();
  if (!hasFont_)
    log_.Write("text: no DejaVu font found (install fonts-dejavu-core or set SLOTS_FONT to a .ttf file); texts are not drawn");
}

// The textures belong to renderer_, so the SDL renderer must still exist here. Fonts are closed
// before SDL_ttf shuts down.
TextRenderer::~TextRenderer() {
  for (auto& [k, r] : runs_)
    if (r.texture) SDL_DestroyTexture(r.texture);
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* TextRenderer::Font(const std::string& family, FontStyle style, int px) {
  auto fam = families_.find(family);
  if (fam == families_.end()) fam = families_.emplace(family, FindFontFiles(family, override_)).first;
  if (!fam->second.found()) fam = families_.find("DejaVuSans");
  const std::string path = fam->second.For(style).string();
  auto key = std::make_tuple(path, px, 0);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(path.c_str(), px);
  if (!f && !warned_) {
    warned_ = true;
    log_.Write("text: cannot open font \"" + path + "\": " + TTF_GetError());
  }
  // A style the family has no file for is faked by the font renderer.
  if (f && style != FontStyle::Normal && fam->second.files[static_cast<size_t>(style)].empty()) {
    // Bold is faked just when files[1] is empty too; with that file present, a bold italic gets
    // only the slant added.
    int s = 0;
    if (style == FontStyle::Italic || style == FontStyle::BoldAndItalic) s |= TTF_STYLE_ITALIC;
    if ((style == FontStyle::Bold || style == FontStyle::BoldAndItalic) && fam->second.files[1].empty()) s |= TTF_STYLE_BOLD;
    TTF_SetFontStyle(f, s);
  }
  // A failed open is stored as null as well, so a bad file is not tried again on each use.
  fonts_[key] = f;
  return f;
}

int TextRenderer::Measure(TTF_Font* font, const std::string& text) const {
  int w = 0, h = 0;
  if (!font || text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Renders in white because the colour modulation in Draw multiplies the texels, letting one
// texture serve different colours. A failed render is cached too, with a null texture, and Layout
// skips it.
const TextRenderer::Run* TextRenderer::RunTexture(TTF_Font* font, const std::string& text) {
  auto key = std::make_pair(static_cast<const void*>(font), text);
  auto it = runs_.find(key);
  if (it == runs_.end()) {
    Run r;
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255})) {
      r.texture = SDL_CreateTextureFromSurface(renderer_, s);
      if (r.texture) SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
      r.width = s->w;
      r.height = s->h;
      SDL_FreeSurface(s);
    }
    it = runs_.emplace(std::move(key), r).first;
  }
  it->second.lastUsed = frame_;
  return &it->second;
}

TextBlock TextRenderer::Layout(const TextRequest& req) {
  TextBlock block;
  if (!hasFont_ || req.text.empty()) return block;
  const std::vector<TextRun> runs = LabelRuns(req.runs, req.text, req.richText, req.color, req.size);
  // Size 13 at 1.5 pixels per point is 19.5 and rounds to 20. Results are capped at kMaxPixels,
  // and a non-finite size becomes 0, which later skips the item.
  auto pixels = [&](float points) {
    const float px = points * req.pixelsPerPoint;
    return std::isfinite(px) ? Clamp(TruncSat<int>(std::round(px)), 0, kMaxPixels) : 0;
  };
  // Measures with the same fonts that draw the runs, so the wrapping agrees with the widths placed
  // below.
  const std::vector<TextLine> lines =
      BreakIntoLines(runs, req.style, req.wrapWidth, std::max(1, pixels(req.size)), pixels,
                     [&](FontStyle st, int px, const std::string& w) {
                       return static_cast<float>(Measure(Font(req.font, st, px), w));
                     });

  float y = 0;
  struct Placed {
    size_t first, last;
    float width;
  };
  std::vector<Placed> placed;
  for (size_t li = 0; li < lines.size(); ++li) {
    const int emptyPx = lines[li].emptyPx;
    TTF_Font* lineFont = Font(req.font, req.style, emptyPx);
    int ascent = lineFont ? TTF_FontAscent(lineFont) : emptyPx;
    int height = lineFont ? TTF_FontHeight(lineFont) : emptyPx;
    bool any = false;
    for (const TextLineItem& it : lines[li].items) {
      TTF_Font* f = it.px > 0 ? Font(req.font, it.style, it.px) : nullptr;
      if (!f) continue;
      // The base font's height is for lines with nothing to draw. The first usable item discards
      // it, so a line of small text is as low as its own fonts.
      if (!any) ascent = height = 0;
      any = true;
      ascent = std::max(ascent, TTF_FontAscent(f));
      height = std::max(height, TTF_FontHeight(f));
    }
    // Spacing scales the line's own height and is added above it, except on the first line. A
    // 20-pixel line at spacing 1.5 starts 10 pixels lower; at 1 nothing is added.
    if (li > 0) y += static_cast<float>(height) * (req.lineSpacing - 1.0f);
    float x = 0;
    const size_t first = block.pieces.size();
    for (const TextLineItem& it : lines[li].items) {
      TTF_Font* f = it.px > 0 ? Font(req.font, it.style, it.px) : nullptr;
      if (!f) continue;
      const Run* r = RunTexture(f, it.text);
      // Items share a baseline: with a line ascent of 24, a font whose ascent is 16 is placed 8
      // pixels down.
      if (r->texture)
        block.pieces.push_back({r->texture, x, y + static_cast<float>(ascent - TTF_FontAscent(f)), r->width, r->height, it.color});
      x += static_cast<float>(r->width);
    }
    placed.push_back({first, block.pieces.size(), x});
    block.width = std::max(block.width, x);
    y += static_cast<float>(height);
  }
  block.height = y;
  // Alignment needs the widest line, so it is a second pass. In a block 200 wide, a line of 120
  // moves by 40 when centred and by 80 when right-aligned.
  const float align = req.alignment == TextAlignment::Center ? 0.5f : req.alignment == TextAlignment::Right ? 1.0f : 0.0f;
  for (const Placed& p : placed)
    for (size_t i = p.first; i < p.last; ++i) block.pieces[i].x += (block.width - p.width) * align;
  return block;
}

void TextRenderer::Draw(const TextBlock& block, Vec2 topLeft, float angle, Vec2 pivot, float alpha) const {
  for (const TextPiece& p : block.pieces) {
    const Color c = p.color;
    const float a = Clamp01(c.a * alpha);
    if (a <= 0) continue;
    // The modulation is state on the shared texture, so it must be set before each copy; the same
    // run may have been drawn in another colour just before.
    SDL_SetTextureColorMod(p.texture, static_cast<Uint8>(std::lround(Clamp01(c.r) * 255)),
                           static_cast<Uint8>(std::lround(Clamp01(c.g) * 255)),
                           static_cast<Uint8>(std::lround(Clamp01(c.b) * 255)));
    SDL_SetTextureAlphaMod(p.texture, static_cast<Uint8>(std::lround(a * 255)));
    SDL_FRect dst{topLeft.x + p.x, topLeft.y + p.y, static_cast<float>(p.width), static_cast<float>(p.height)};
    if (angle == 0) {
      SDL_RenderCopyF(renderer_, p.texture, nullptr, &dst);
    } else {
      // SDL wants the centre relative to the piece's own corner. Subtracting it makes the pieces
      // turn together about one window point.
      SDL_FPoint center{pivot.x - dst.x, pivot.y - dst.y};
      SDL_RenderCopyExF(renderer_, p.texture, nullptr, &dst, angle, &center, SDL_FLIP_NONE);
    }
  }
}

// Call it after the frame's drawing, as it can destroy textures. It sweeps when the counter
// reaches a multiple of 60: a run last used in frame 10 survives 120, since 130 < 120 fails, and
// goes at 180.
void TextRenderer::EndFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  for (auto it = runs_.begin(); it != runs_.end();) {
    if (it->second.lastUsed + 120 < frame_) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = runs_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng::sdl
