/*
 * Finds up to four font files, one per style, first from an override path and then by searching
 * folders for the family name. Styles without a file stay empty and are resolved later by For.
 */
#include "platform/backend/sdl/font_files.hpp"

#include <cctype>
#include <cstdlib>
#include <system_error>

namespace eng::sdl {
namespace {

bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  // The error_code overload returns false for missing or unreadable paths instead of throwing.
  return std::filesystem::is_regular_file(p, ec);
}

std::vector<std::filesystem::path> DefaultFolders() {
  std::vector<std::filesystem::path> out{"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
                                         "/usr/share/fonts/dejavu", "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME"); home && *home) {
    out.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    out.emplace_back(std::filesystem::path(home) / ".fonts");
  }
  return out;
}

// Font names become file names: keep them to plain characters.
bool PlainName(std::string_view n) {
  if (n.empty() || n.size() > 64) return false;
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

}  // namespace

const std::filesystem::path& FontFiles::For(FontStyle s) const {
  const auto& f = files[static_cast<size_t>(s)];
  if (!f.empty()) return f;
  // Bold italic prefers the bold file before falling back to normal; the other missing styles go
  // straight to normal.
  if (s == FontStyle::BoldAndItalic && !files[1].empty()) return files[1];
  return files[0];
}

FontFiles FindFontFiles(std::string_view family, const std::string& overridePath,
                        const std::vector<std::filesystem::path>& folders) {
  FontFiles out;
  std::string over = overridePath;
  if (over.empty())
    if (const char* env = std::getenv("SLOTS_FONT")) over = env;
  // An override that is not a file is ignored, and the folder search goes on.
  if (!over.empty() && IsFile(over)) {
    std::filesystem::path p(over);
    out.files[0] = p;
    std::filesystem::path bold = p.parent_path() / (p.stem().string() + "-Bold" + p.extension().string());
    if (IsFile(bold)) out.files[1] = bold;
    return out;
  }
  const std::string base = PlainName(family) ? std::string(family) : std::string("DejaVuSans");
  const char* suffix[4] = {"", "-Bold", "-Oblique", "-BoldOblique"};
  for (const auto& dir : folders.empty() ? DefaultFolders() : folders) {
    // Both names are tried in one folder before the next, so DejaVuSans in an earlier folder wins
    // over the requested family in a later one.
    for (const std::string& name : {base, std::string("DejaVuSans")}) {
      if (!IsFile(dir / (name + ".ttf"))) continue;
      for (size_t i = 0; i < 4; ++i) {
        std::filesystem::path p = dir / (name + suffix[i] + ".ttf");
        if (IsFile(p)) out.files[i] = p;
      }
      // Styles come from a single folder and family, never mixed.
      return out;
    }
  }
  return out;
}

}  // namespace eng::sdl
