#pragma once
// The backends' text layout up to the lines: a text's runs broken at each
// newline and, with a wrap width, between words where a line would grow past
// it. Sizes are whole pixels; measuring and drawing stay with the backend.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/rich_text.hpp"
#include "platform/engine/text_anchor.hpp"

namespace eng {

// A run's style over the label's own: bold and italic add up.
FontStyle CombineStyle(FontStyle base, bool bold, bool italic);

// Splits on spaces, each word keeping the spaces that follow it.
std::vector<std::string> SplitWords(const std::string& s);

// The runs a label draws: its own runs, else its text read as rich text or
// as one plain run.
std::vector<TextRun> LabelRuns(const std::vector<TextRun>& runs, const std::string& text, bool richText, Color color,
                               float size);

struct TextLineItem {
  std::string text;  // neighbouring words of one size, style and colour joined
  Color color;
  int px = 0;
  FontStyle style = FontStyle::Normal;
};

struct TextLine {
  std::vector<TextLineItem> items;
  float width = 0;  // the items' measured widths
  int emptyPx = 0;  // the size an empty line takes: the run it lies in
};

// `pixels` gives a run's size in pixels (0: the run is not drawn) and
// `measure` the width of a text at a style and size. A line without items
// is `emptyPx` tall; `basePx` is the label's own size.
std::vector<TextLine> BreakIntoLines(const std::vector<TextRun>& runs, FontStyle style, float wrapWidth, int basePx,
                                     const std::function<int(float points)>& pixels,
                                     const std::function<float(FontStyle, int px, const std::string&)>& measure);

}  // namespace eng
