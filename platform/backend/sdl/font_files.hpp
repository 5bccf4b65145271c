#pragma once
// Where the game's fonts live on this machine: the DejaVu family of Debian's
// fonts-dejavu-core, found by path, or one font file named by SLOTS_FONT
// (its "-Bold" sibling is used for bold when there is one).
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/text_anchor.hpp"

namespace eng::sdl {

struct FontFiles {
  // Indexed by FontStyle: Normal, Bold, Italic, BoldAndItalic. Empty = use Normal.
  std::array<std::filesystem::path, 4> files;
  bool found() const { return !files[0].empty(); }
  const std::filesystem::path& For(FontStyle s) const;
};

// `overridePath` (or $SLOTS_FONT when empty) first, then the usual font
// folders. `family` is the label's font name ("DejaVuSans", "DejaVuSansMono", ...).
FontFiles FindFontFiles(std::string_view family, const std::string& overridePath = {},
                        const std::vector<std::filesystem::path>& folders = {});

}  // namespace eng::sdl
