/*
 * Turns a list of SVG pictures into one atlas picture and the texture rectangle of each. On
 * waking, the builder first makes the rank texts as SVG art, then packs the listed pictures into
 * rows, and last stores the picture in the resources and the rectangles in the atlas. The steps
 * meet through art names: packing looks a picture up under the name it was made with, so the ranks
 * have to exist first. Errors travel back as text and are logged in Awake.
 */
#include "cards/atlas_builder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "platform/engine/log.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/fonts/glyph_outline.hpp"

namespace slots {
namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kMaxSide = 4096;

// The parts of one source picture the packer needs.
struct Source {
  float width = 0, height = 0;         // its own size
  float vx = 0, vy = 0, vw = 0, vh = 0;  // its view box
  std::string body;                    // what is inside the root element
};

// A number of an attribute; nothing for text that is not one (or is out of range).
std::optional<float> Number(const std::string& text) {
  // stof reads the leading number and ignores what follows, so "128px" gives 128. It throws on
  // text without a number and on overflow, which both end as nothing.
  try {
    size_t used = 0;
    const float v = std::stof(text, &used);
    if (used == 0 || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Made once: building a regular expression costs more than matching one.
const std::regex& AttrPattern(const char* name) {
  // The white space demanded before the name keeps stroke-width from being taken for width.
  static const std::regex width("\\swidth\\s*=\\s*[\"']([^\"']*)[\"']");
  static const std::regex height("\\sheight\\s*=\\s*[\"']([^\"']*)[\"']");
  return std::string_view(name) == "width" ? width : height;
}

std::optional<float> Attr(const std::string& tag, const char* name) {
  const std::regex& re = AttrPattern(name);
  std::smatch m;
  if (!std::regex_search(tag, m, re)) return std::nullopt;
  return Number(m[1].str());
}

std::optional<Source> ReadSource(const std::string& text, std::string* why) {
  const size_t open = text.find("<svg");
  const size_t openEnd = open == std::string::npos ? open : text.find('>', open);
  const size_t close = text.rfind("</svg>");
  if (openEnd == std::string::npos || close == std::string::npos || close < openEnd) {
    *why = "not an SVG picture";
    return std::nullopt;
  }
  const std::string tag = text.substr(open, openEnd - open);
  Source s;
  s.width = Attr(tag, "width").value_or(0);
  s.height = Attr(tag, "height").value_or(0);
  s.vw = s.width, s.vh = s.height;
  static const std::regex vb("viewBox\\s*=\\s*[\"']\\s*([-0-9.eE]+)[\\s,]+([-0-9.eE]+)[\\s,]+([-0-9.eE]+)[\\s,]+([-0-9.eE]+)\\s*[\"']");
  std::smatch m;
  if (std::regex_search(tag, m, vb)) {
    s.vx = Number(m[1].str()).value_or(0), s.vy = Number(m[2].str()).value_or(0);
    s.vw = Number(m[3].str()).value_or(0), s.vh = Number(m[4].str()).value_or(0);
    // A missing size comes from the view box: viewBox "0 0 64 32" alone gives a picture of 64 by
    // 32.
    if (s.width <= 0) s.width = s.vw;
    if (s.height <= 0) s.height = s.vh;
  }
  // A view box number that cannot be read became 0 above, so a bad extent is refused here, before
  // PackAtlas divides by it.
  if (!(s.width > 0 && s.height > 0 && s.vw > 0 && s.vh > 0) || s.width > kMaxSide || s.height > kMaxSide) {
    *why = "its size is missing or out of range";
    return std::nullopt;
  }
  s.body = text.substr(openEnd + 1, close - openEnd - 1);
  return s;
}

}  // namespace

std::optional<PackedAtlas> PackAtlas(const AtlasDesc& desc, const eng::Resources& resources, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<PackedAtlas> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (auto bad = desc.Validate()) return fail(*bad);
  const int width = desc.Target.width > 0 ? std::min(desc.Target.width, kMaxSide) : kDefaultWidth;
  const int pad = std::max(0, desc.Padding);

  struct Placed {
    Source src;
    float x = 0, y = 0, border = 0;
  };
  std::vector<Placed> placed;
  std::vector<const AtlasDesc::Item*> items;
  std::vector<std::string> skipped;
  // Rows of pictures, left to right, each row as tall as its tallest.
  float x = static_cast<float>(pad), y = static_cast<float>(pad), rowHeight = 0;
  for (const AtlasDesc::Item& item : desc.List) {
    const std::string file = "art/" + item.Image.name + ".svg";
    std::optional<std::string> text;
    if (const std::string* made = resources.Generated(file))
      text = *made;
    else
      text = resources.LoadText(file);
    if (!text) {
      skipped.push_back("shape \"" + item.AtlasShape + "\": no picture \"" + file + "\"");
      continue;
    }
    std::string why;
    auto src = ReadSource(*text, &why);
    if (!src) {
      skipped.push_back("shape \"" + item.AtlasShape + "\": \"" + file + "\": " + why);
      continue;
    }
    const float border = std::clamp(item.BorderPixels, 0.0f, 256.0f);
    const float cw = src->width + 2 * border, ch = src->height + 2 * border;
    // A fresh row has the width minus two paddings to give. A picture wider than that fails the
    // whole atlas, unlike an unreadable one, and so the wrap below always finds room in the new
    // row.
    if (cw + 2 * static_cast<float>(pad) > static_cast<float>(width))
      return fail("shape \"" + item.AtlasShape + "\" is wider than the atlas");
    // With width 1024, padding 4 and cells of 500 by 500, two cells start at 4 and 508; the third
    // would end at 1516 with its padding, so it goes to x 4 in the next row, at y 508.
    if (x + cw + static_cast<float>(pad) > static_cast<float>(width)) {
      x = static_cast<float>(pad);
      y += rowHeight + static_cast<float>(pad);
      rowHeight = 0;
    }
    placed.push_back({std::move(*src), x, y, border});
    // Kept in step with placed, since skipped items make the indices of desc.List differ. The
    // pointers stay good as desc is not changed here.
    items.push_back(&item);
    x += cw + static_cast<float>(pad);
    rowHeight = std::max(rowHeight, ch);
  }
  const float used = y + rowHeight + static_cast<float>(pad);
  if (used > kMaxSide) return fail("the pictures do not fit into " + std::to_string(kMaxSide) + " pixels");
  // With every item skipped only the padding is left, which can be 0, so the height is kept at 1
  // or more.
  const int height = std::max(1, eng::TruncSat<int>(std::ceil(used)));

  PackedAtlas out;
  out.width = width;
  out.height = height;
  out.skipped = std::move(skipped);
  std::string& svg = out.svg;
  svg = fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\">\n", width,
                    height, width, height);
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  for (size_t i = 0; i < placed.size(); ++i) {
    const Placed& p = placed[i];
    const float px = p.x + p.border, py = p.y + p.border;
    const float sx = p.src.width / p.src.vw, sy = p.src.height / p.src.vh;
    // SVG applies these from right to left: the view box origin moves to 0, the scale brings it to
    // pixels, then it moves to its place.
    svg += fmt::format("<g transform=\"translate({:.3f} {:.3f}) scale({:.5f} {:.5f}) translate({:.3f} {:.3f})\">", px, py,
                       sx, sy, -p.src.vx, -p.src.vy);
    svg += p.src.body;
    svg += "</g>\n";
    CardShape shape;
    shape.Id = items[i]->AtlasShape;
    shape.Image = eng::Texture{desc.Target.name, width, height};
    // Texture space has y up from the bottom of the picture.
    shape.Min = {px / W, 1 - (py + p.src.height) / H};
    shape.Max = {(px + p.src.width) / W, 1 - py / H};
    out.shapes.push_back(shape);
  }
  svg += "</svg>\n";
  return out;
}

bool MakeRankArt(eng::Resources& resources, const std::string& fontName, const std::vector<std::string>& texts,
                 const std::string& prefix, int size, std::string* error) {
  const std::filesystem::path font = eng::FindFontFile(fontName);
  if (font.empty()) {
    if (error) *error = "no font file \"" + fontName + ".ttf\"";
    return false;
  }
  const float box = static_cast<float>(size);
  for (const std::string& text : texts) {
    auto outline = eng::OutlineText(font, text, box, error);
    if (!outline) return false;
    // The ink fills 80 % of the square's height (or its width, for "10").
    const float fit = outline->width > 0 && outline->height > 0
                          ? std::min(box * 0.8f / outline->height, box * 0.86f / outline->width)
                          : 1.0f;
    // For size 128 and an outline of 60 by 96, the height limit 102.4 / 96 = 1.067 is the smaller,
    // so the glyphs become 64 by 102.4 and start at 32, 12.8.
    const float w = outline->width * fit, h = outline->height * fit;
    const std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{0}\" viewBox=\"0 0 {0} {0}\">"
        "<g transform=\"translate({1:.3f} {2:.3f}) scale({3:.5f})\"><path fill=\"#ffffff\" d=\"{4}\"/></g></svg>\n",
        size, (box - w) / 2, (box - h) / 2, fit, outline->path);
    resources.PutGenerated("art/" + prefix + text + ".svg", svg);
  }
  return true;
}

void CardAtlasBuilder::Awake() {
  AtlasDesc* desc = Desc.get();
  if (!desc) {
    log().Error("Card atlas: no atlas description is set; the cards have no shapes");
    return;
  }
  if (auto bad = desc->Validate()) {
    log().Error("Card atlas: " + *bad);
    return;
  }
  eng::Resources& res = engine().resources();
  std::string error;
  // A failure here is only logged: packing goes on and leaves out the ranks it cannot find.
  if (!RankTexts.empty() && !MakeRankArt(res, RankFont, RankTexts, RankArtPrefix, 128, &error))
    log().Error("Card atlas: the rank texts could not be made: " + error);
  auto packed = PackAtlas(*desc, res, &error);
  if (!packed) {
    log().Error("Card atlas: " + error);
    return;
  }
  for (const std::string& s : packed->skipped) log().Error("Card atlas: " + s + "; left out");
  res.PutGenerated("art/" + desc->Target.name + ".svg", std::move(packed->svg));
  // Validate has made sure that Atlas is set. A failed pack returns earlier and leaves the old
  // ShapeList as it was.
  desc->Atlas->ShapeList = std::move(packed->shapes);
}

}  // namespace slots
