/*
 * Renders SVG shapes to a surface, draws text labels over them and saves the result as a PNG. The
 * work is done on surfaces in memory, and a failing step returns false through one helper that
 * fills in the reason.
 */
#include "platform/backend/sdl/svg_png.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "platform/backend/sdl/font_files.hpp"

namespace eng {
namespace {

// "#FF8000" parses to 0xFF8000, giving red 255, green 128 and blue 0. Text of another length or
// without the # gives opaque black.
SDL_Color ParseColor(const std::string& hex) {
  SDL_Color c{0, 0, 0, 255};
  if (hex.size() == 7 && hex[0] == '#') {
    const unsigned long v = std::strtoul(hex.c_str() + 1, nullptr, 16);
    c.r = static_cast<Uint8>((v >> 16) & 0xFF);
    c.g = static_cast<Uint8>((v >> 8) & 0xFF);
    c.b = static_cast<Uint8>(v & 0xFF);
  }
  return c;
}

}  // namespace

bool WriteSvgAsPng(const std::string& svg, int width, const std::vector<PictureLabel>& labels,
                   const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  // A height of 0 lets SDL_image derive it from the picture's proportions. The loader leaves the
  // stream open, hence the close below.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> shapes(rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : nullptr,
                                                              SDL_FreeSurface);
  if (rw) SDL_RWclose(rw);
  if (!shapes) return fail(std::string("the picture could not be drawn: ") + IMG_GetError());
  // Draw on a plain 32-bit surface so the labels blend onto it.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> canvas(
      SDL_ConvertSurfaceFormat(shapes.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
  if (!canvas) return fail(SDL_GetError());
  if (!labels.empty()) {
    // Remembers whether the caller had SDL_ttf running, so that it is shut down here just when it
    // was started here.
    const bool ttfWasUp = TTF_WasInit() > 0;
    if (!ttfWasUp && TTF_Init() != 0) return fail(std::string("the font renderer did not start: ") + TTF_GetError());
    const sdl::FontFiles fonts = sdl::FindFontFiles("DejaVuSans");
    if (!fonts.found()) {
      if (!ttfWasUp) TTF_Quit();
      return fail("no DejaVu font found for the labels (fonts-dejavu-core)");
    }
    // One font per size and weight, opened on first use: a new slot starts null. They must be
    // closed before TTF_Quit.
    std::map<std::pair<int, bool>, TTF_Font*> open;
    bool ok = true;
    for (const PictureLabel& l : labels) {
      TTF_Font*& font = open[{l.size, l.bold}];
      if (!font)
        font = TTF_OpenFont(fonts.For(l.bold ? FontStyle::Bold : FontStyle::Normal).c_str(), l.size);
      if (!font) {
        ok = false;
        break;
      }
      SDL_Surface* text = TTF_RenderUTF8_Blended(font, l.text.c_str(), ParseColor(l.color));
      if (!text) continue;  // an empty label draws nothing
      const int w = text->w;
      // The label's y is its baseline, so the ascent is subtracted to get the top. With x = 100
      // and a 40-pixel text, anchor 1 starts at 80, anchor 2 at 60 and other values at 100.
      SDL_Rect at{static_cast<int>(l.x) - (l.anchor == 1 ? w / 2 : l.anchor == 2 ? w : 0),
                  static_cast<int>(l.y) - TTF_FontAscent(font), w, text->h};
      SDL_BlitSurface(text, nullptr, canvas.get(), &at);
      SDL_FreeSurface(text);
    }
    for (auto& [key, font] : open)
      if (font) TTF_CloseFont(font);
    if (!ttfWasUp) TTF_Quit();
    if (!ok) return fail(std::string("the label font could not be opened: ") + TTF_GetError());
  }
  if (IMG_SavePNG(canvas.get(), path.c_str()) != 0) return fail(IMG_GetError());
  return true;
}

}  // namespace eng
