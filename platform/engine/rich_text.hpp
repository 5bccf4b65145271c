#pragma once
// Rich-text markup of labels: <color=NAME>, <color=#rrggbb>, <color=#rrggbbaa>,
// <size=N>, <b>, <i>, each closed by its </tag>, nested freely.
//
// Lenient by design, so a typo never hides text: a tag that is unknown or
// malformed, or a closing tag with nothing open of its kind, is shown as
// literal text; a tag left open applies to the end of the text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"

namespace eng {

struct TextRun {
  std::string text;  // may hold line breaks
  Color color;
  float size = 0;
  bool bold = false;
  bool italic = false;
  bool operator==(const TextRun&) const = default;
};

// Splits `text` into runs of one style each; adjacent runs of equal style are merged,
// empty runs dropped. `color` and `size` are the label's own.
std::vector<TextRun> ParseRichText(std::string_view text, Color color = Color::White(), float size = 0);

// The text as shown: the markup that ParseRichText would apply removed.
std::string StripTags(std::string_view text);

// A colour by markup name ("red", "yellow", "lime", ...) or "#rrggbb" / "#rrggbbaa".
std::optional<Color> ParseMarkupColor(std::string_view value);

}  // namespace eng
