#pragma once
// Text as vector outlines: the glyphs of a font file turned into SVG path
// data, so art built while the game runs (the card atlas) can carry words
// in the game's own font and be drawn like any other SVG picture.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct TextOutline {
  std::string path;  // SVG path data, y down, the ink's box starting at (0, 0)
  float width = 0;   // the ink's box, in the units of `emSize`
  float height = 0;
};

// The outline of `text` (ASCII) set in the font at `emSize` units to the em.
// Nothing when the font cannot be read; `error` then says why.
std::optional<TextOutline> OutlineText(const std::filesystem::path& fontFile, std::string_view text, float emSize,
                                       std::string* error = nullptr);

// A font file of the game's DejaVu family by its file name without the
// extension ("DejaVuSans-Bold"): $SLOTS_FONT_DIR first, then the usual font
// folders. Empty when there is none.
std::filesystem::path FindFontFile(std::string_view name);

}  // namespace eng
