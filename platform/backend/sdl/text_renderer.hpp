#pragma once
// Text through SDL2_ttf: rich-text runs laid out in lines (optionally
// wrapped), drawn white and tinted per run. Every (font, pixel size, run
// text) is rendered once and kept while it is in use, so a label that stays
// the same costs one texture copy per frame.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backend/sdl/font_files.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/rich_text.hpp"
#include "platform/engine/text_anchor.hpp"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace eng::sdl {

struct TextRequest {
  std::string text;
  bool richText = true;
  std::vector<TextRun> runs;  // when set, laid out as they are (markup already read)
  Color color = Color::White();
  float size = 13;         // the text's own size, in points
  float pixelsPerPoint = 1;
  std::string font = "DejaVuSans";
  FontStyle style = FontStyle::Normal;
  float lineSpacing = 1;
  float wrapWidth = 0;     // window pixels; 0 = no wrapping
  TextAlignment alignment = TextAlignment::Left;
};

struct TextPiece {
  SDL_Texture* texture = nullptr;
  float x = 0, y = 0;  // offset from the block's top-left, pixels
  int width = 0, height = 0;
  Color color;
};

struct TextBlock {
  std::vector<TextPiece> pieces;
  float width = 0, height = 0;
  bool empty() const { return pieces.empty(); }
};

class TextRenderer {
 public:
  TextRenderer(SDL_Renderer* renderer, Log& log, std::string fontOverride = {});
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool hasFont() const { return hasFont_; }
  TextBlock Layout(const TextRequest& req);
  // Draws the block with its top-left at `topLeft`, turned `angle` degrees
  // clockwise about `pivot` (window pixels), alpha multiplied in.
  void Draw(const TextBlock& block, Vec2 topLeft, float angle = 0, Vec2 pivot = {}, float alpha = 1) const;
  // Drops run textures not used for a while.
  void EndFrame();
  size_t cachedRuns() const { return runs_.size(); }

 private:
  TTF_Font* Font(const std::string& family, FontStyle style, int px);
  struct Run {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
  };
  const Run* RunTexture(TTF_Font* font, const std::string& text);
  int Measure(TTF_Font* font, const std::string& text) const;

  SDL_Renderer* renderer_;
  Log& log_;
  std::string override_;
  bool hasFont_ = false;
  bool warned_ = false;
  std::map<std::string, FontFiles, std::less<>> families_;
  std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
  std::map<std::pair<const void*, std::string>, Run> runs_;  // fonts live as long as the renderer
  uint64_t frame_ = 1;
};

}  // namespace eng::sdl
