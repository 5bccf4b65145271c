/*
 * Splits label markup into styled runs and reads the colours and sizes it uses. ParseRichText
 * scans once from left to right, gathering characters in a pending buffer and open tags on a
 * stack; a tag that applies first flushes the buffer in the style the stack gives, then changes
 * the stack. StripTags joins the text of the same runs, so both agree on what counts as markup.
 */
#include "platform/engine/rich_text.hpp"

#include <cctype>
#include <charconv>
#include <cmath>

namespace eng {
namespace {

struct NamedColor {
  const char* name;
  uint32_t rgba;
};
// The markup colour names labels understand.
constexpr NamedColor kNamed[] = {
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},   {"blue", 0x0000ffff},      {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},    {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff},  {"green", 0x008000ff},
    {"grey", 0x808080ff},    {"gray", 0x808080ff},    {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},  {"navy", 0x000080ff},      {"olive", 0x808000ff},
    {"orange", 0xffa500ff},  {"purple", 0x800080ff},  {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},    {"white", 0xffffffff},   {"yellow", 0xffff00ff},
};

// Red sits in the top byte and alpha in the lowest: 0xffa500ff gives red 1, green 165/255 (about
// 0.647), blue 0, alpha 1.
Color FromRgba(uint32_t v) {
  return {static_cast<float>((v >> 24) & 0xff) / 255.0f, static_cast<float>((v >> 16) & 0xff) / 255.0f,
          static_cast<float>((v >> 8) & 0xff) / 255.0f, static_cast<float>(v & 0xff) / 255.0f};
}

// The casts matter: std::tolower is undefined for negative values other than EOF, which a plain
// char can hold for bytes outside ASCII.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Two characters are the minimum, so a lone quote is not taken as both the opening and the closing
// one. Quotes that don't match are left in place.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// The whole value must be one finite number above zero: "24" passes with or without quotes, while
// "24px" fails because parsing stops before the end.
std::optional<float> ParseSize(std::string_view v) {
  v = Unquote(v);
  float f = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
  if (ec != std::errc{} || end != v.data() + v.size() || !std::isfinite(f) || f <= 0) return std::nullopt;
  return f;
}

enum class TagKind { Bold, Italic, Color, Size };

// Only the field that belongs to `kind` is read: `color` for Color, `size` for Size.
struct OpenTag {
  TagKind kind;
  Color color;
  float size = 0;
};

struct Tag {
  bool closing = false;
  OpenTag open{};
};

// Recognises one tag body (the text between '<' and '>').
std::optional<Tag> ParseTag(std::string_view body) {
  Tag t;
  if (!body.empty() && body[0] == '/') {
    t.closing = true;
    body.remove_prefix(1);
    // Tag names must match exactly, case included, unlike colour names.
    if (body == "b") t.open.kind = TagKind::Bold;
    else if (body == "i") t.open.kind = TagKind::Italic;
    else if (body == "color") t.open.kind = TagKind::Color;
    else if (body == "size") t.open.kind = TagKind::Size;
    else return std::nullopt;
    return t;
  }
  if (body == "b") { t.open.kind = TagKind::Bold; return t; }
  if (body == "i") { t.open.kind = TagKind::Italic; return t; }
  if (body.starts_with("color=")) {
    auto c = ParseMarkupColor(body.substr(6));
    if (!c) return std::nullopt;
    t.open = {TagKind::Color, *c, 0};
    return t;
  }
  if (body.starts_with("size=")) {
    auto s = ParseSize(body.substr(5));
    if (!s) return std::nullopt;
    t.open = {TagKind::Size, {}, *s};
    return t;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Color> ParseMarkupColor(std::string_view value) {
  value = Unquote(value);
  if (!value.empty() && value[0] == '#') {
    std::string_view hex = value.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (ec != std::errc{} || end != hex.data() + hex.size()) return std::nullopt;
    // Six digits carry no alpha, so they are shifted up and made opaque: ff0000 becomes
    // 0xff0000ff.
    if (hex.size() == 6) v = (v << 8) | 0xffu;
    return FromRgba(v);
  }
  for (const auto& n : kNamed)
    if (EqualsNoCase(value, n.name)) return FromRgba(n.rgba);
  return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text, Color color, float size) {
  std::vector<TextRun> runs;
  std::vector<OpenTag> stack;
  std::string pending;

  // The stack is read from the outermost tag inwards, so the innermost colour and size win. Bold
  // and italic only switch on, and last until no tag of their kind is left open.
  auto style = [&] {
    TextRun r{{}, color, size, false, false};
    for (const OpenTag& o : stack) {
      if (o.kind == TagKind::Bold) r.bold = true;
      if (o.kind == TagKind::Italic) r.italic = true;
      if (o.kind == TagKind::Color) r.color = o.color;
      if (o.kind == TagKind::Size) r.size = o.size;
    }
    return r;
  };
  // Must run before the stack changes, or pending text would take the wrong style. Equal
  // neighbours merge here: "a<b></b>b" ends as the single run "ab".
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun r = style();
    if (!runs.empty() && runs.back().color == r.color && runs.back().size == r.size && runs.back().bold == r.bold &&
        runs.back().italic == r.italic) {
      runs.back().text += pending;
    } else {
      r.text = std::move(pending);
      runs.push_back(std::move(r));
    }
    pending.clear();
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t close = text.find('>', i + 1);
      size_t nextOpen = text.find('<', i + 1);
      // When another '<' comes before the next '>', this one is plain text. In "1 < 2 <b>x" the
      // first '<' is kept and <b> is still recognised.
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen)) {
        if (auto tag = ParseTag(text.substr(i + 1, close - i - 1))) {
          bool applied = true;
          if (tag->closing) {
            applied = false;
            // Closes the nearest open tag of the same kind, even when it isn't on top:
            // "<b><color=red>x</b>y</color>" gives a bold red x, then a red y.
            for (size_t k = stack.size(); k-- > 0;) {
              if (stack[k].kind == tag->open.kind) {
                flush();
                stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(k));
                applied = true;
                break;
              }
            }
          } else {
            flush();
            stack.push_back(tag->open);
          }
          // Otherwise only the '<' is copied below and the scan goes on at the next character, so
          // the rest of the refused tag follows as text.
          if (applied) {
            i = close + 1;
            continue;
          }
        }
      }
    }
    pending += text[i];
    ++i;
  }
  flush();
  return runs;
}

std::string StripTags(std::string_view text) {
  std::string out;
  for (const TextRun& r : ParseRichText(text)) out += r.text;
  return out;
}

}  // namespace eng
