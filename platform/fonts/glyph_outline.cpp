/*
 * Loads a font through FreeType and writes a line of text as SVG path data. FreeType calls back
 * once per outline step; the callbacks store the points in a Collector, already shifted by the pen
 * position, and widen its box. The path can be written only after the last glyph, because its
 * coordinates are measured from the left and top of the whole box.
 */
#include "platform/fonts/glyph_outline.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fmt/format.h>
#include <system_error>
#include <vector>

namespace eng {
namespace {

struct Point {
  float x, y;
};

// One glyph's contours in font units, replayed after the ink box is known.
struct Collector {
  struct Op {
    char kind;  // M L Q C
    Point p[3];
  };
  std::vector<Op> ops;
  float penX = 0;
  // The box starts inside out so that the first point sets all four sides. Without a point it
  // stays that way, and OutlineText returns before using it.
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  void Note(Point p) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  // Curve control points count towards the box too. A Bezier curve stays within the hull of its
  // control points, so the box encloses the curve but may be larger than the ink.
  Point At(const FT_Vector* v) {
    Point p{static_cast<float>(v->x) + penX, static_cast<float>(v->y)};
    Note(p);
    return p;
  }
};

// The callbacks return 0 because FreeType stops the decomposition at any other value.
int MoveTo(const FT_Vector* to, void* u) {
  auto* c = static_cast<Collector*>(u);
  c->ops.push_back({'M', {c->At(to)}});
  return 0;
}
int LineTo(const FT_Vector* to, void* u) {
  auto* c = static_cast<Collector*>(u);
  c->ops.push_back({'L', {c->At(to)}});
  return 0;
}
int ConicTo(const FT_Vector* ctrl, const FT_Vector* to, void* u) {
  auto* c = static_cast<Collector*>(u);
  c->ops.push_back({'Q', {c->At(ctrl), c->At(to)}});
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
  auto* c = static_cast<Collector*>(u);
  c->ops.push_back({'C', {c->At(c1), c->At(c2), c->At(to)}});
  return 0;
}

bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::optional<TextOutline> OutlineText(const std::filesystem::path& fontFile, std::string_view text, float emSize,
                                       std::string* error) {
  auto fail = [&](std::string why) -> std::optional<TextOutline> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return fail("the font library could not start");
  FT_Face face = nullptr;
  if (FT_New_Face(lib, fontFile.string().c_str(), 0, &face) != 0) {
    FT_Done_FreeType(lib);
    return fail("cannot read the font \"" + fontFile.string() + "\"");
  }
  Collector c;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  for (char ch : text) {
    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(ch));
    // Unscaled loading gives points and advances in the same font units, so they can be added. A
    // space has no contours yet still moves the pen; a glyph that fails to load does not.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Decompose(&face->glyph->outline, &funcs, &c);
    c.penX += static_cast<float>(face->glyph->advance.x);
  }
  const float units = face->units_per_EM > 0 ? static_cast<float>(face->units_per_EM) : 2048.0f;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  TextOutline out;
  // Text made only of spaces is a success with an empty path and zero size, not a nullopt.
  if (c.ops.empty()) return out;
  // At 2048 units per em and an emSize of 32, s is 1/64: a point 640 units right of minX is
  // written as 10.00.
  const float s = emSize / units;
  // Font units have y up; the picture has y down from the ink's top.
  auto X = [&](Point p) { return (p.x - c.minX) * s; };
  auto Y = [&](Point p) { return (c.maxY - p.y) * s; };
  std::string& d = out.path;
  for (const Collector::Op& op : c.ops) {
    switch (op.kind) {
      case 'M':
        if (!d.empty()) d += "Z";
        d += fmt::format("M{:.2f} {:.2f}", X(op.p[0]), Y(op.p[0]));
        break;
      case 'L': d += fmt::format("L{:.2f} {:.2f}", X(op.p[0]), Y(op.p[0])); break;
      case 'Q':
        d += fmt::format("Q{:.2f} {:.2f} {:.2f} {:.2f}", X(op.p[0]), Y(op.p[0]), X(op.p[1]), Y(op.p[1]));
        break;
      default:
        d += fmt::format("C{:.2f} {:.2f} {:.2f} {:.2f} {:.2f} {:.2f}", X(op.p[0]), Y(op.p[0]), X(op.p[1]), Y(op.p[1]),
                         X(op.p[2]), Y(op.p[2]));
    }
  }
  d += "Z";
  out.width = (c.maxX - c.minX) * s;
  out.height = (c.maxY - c.minY) * s;
  return out;
}

std::filesystem::path FindFontFile(std::string_view name) {
  // A name may hold only letters, digits, '-' and '_', so it cannot carry a path separator or dots
  // that lead out of the folders.
  for (char ch : name)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_')) return {};
  if (name.empty()) return {};
  std::vector<std::filesystem::path> folders;
  if (const char* dir = std::getenv("SLOTS_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
  for (const char* d : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu",
                        "/usr/local/share/fonts"})
    folders.emplace_back(d);
  for (const auto& f : folders) {
    std::filesystem::path p = f / (std::string(name) + ".ttf");
    if (IsFile(p)) return p;
  }
  return {};
}

}  // namespace eng
