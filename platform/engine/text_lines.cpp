/*
 * Turns a label's styled runs into lines of measured items. Each run is cut at newlines, then into
 * words when wrapping is on, and every piece is measured in its own style and size before it joins
 * the current line. Pixel sizes and widths come from the caller's two callbacks.
 */
#include "platform/engine/text_lines.hpp"

namespace eng {

FontStyle CombineStyle(FontStyle base, bool bold, bool italic) {
  bold = bold || base == FontStyle::Bold || base == FontStyle::BoldAndItalic;
  italic = italic || base == FontStyle::Italic || base == FontStyle::BoldAndItalic;
  if (bold && italic) return FontStyle::BoldAndItalic;
  if (bold) return FontStyle::Bold;
  return italic ? FontStyle::Italic : FontStyle::Normal;
}

std::vector<std::string> SplitWords(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find(' ', i);
    if (j == std::string::npos) {
      out.push_back(s.substr(i));
      break;
    }
    size_t k = s.find_first_not_of(' ', j);
    if (k == std::string::npos) k = s.size();
    // Joining the words gives back the input: "a  b" yields "a  " and "b", and leading spaces form
    // a word of their own.
    out.push_back(s.substr(i, k - i));
    i = k;
  }
  return out;
}

std::vector<TextRun> LabelRuns(const std::vector<TextRun>& runs, const std::string& text, bool richText, Color color,
                               float size) {
  if (!runs.empty()) return runs;
  if (richText) return ParseRichText(text, color, size);
  return {{text, color, size, false, false}};
}

std::vector<TextLine> BreakIntoLines(const std::vector<TextRun>& runs, FontStyle style, float wrapWidth, int basePx,
                                     const std::function<int(float points)>& pixels,
                                     const std::function<float(FontStyle, int px, const std::string&)>& measure) {
  std::vector<TextLine> lines(1);
  lines.back().emptyPx = basePx;
  auto newLine = [&](int emptyPx) {
    lines.emplace_back();
    lines.back().emptyPx = emptyPx;
  };
  for (const TextRun& run : runs) {
    const FontStyle st = CombineStyle(style, run.bold, run.italic);
    const int px = pixels(run.size);
    size_t start = 0;
    // The <= lets an empty run, or the empty rest after a final newline, still set the line's
    // height.
    while (start <= run.text.size()) {
      const size_t nl = run.text.find('\n', start);
      if (px > 0) lines.back().emptyPx = px;
      std::string part = run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      // A run of pixel size 0 adds no text, but its newlines still break lines.
      if (!part.empty() && px > 0) {
        for (std::string& w : wrapWidth > 0 ? SplitWords(part) : std::vector<std::string>{part}) {
          const float ww = measure(st, px, w);
          // A word wider than the limit stays whole, and the width test avoids an empty line
          // before it. With a limit of 100, a line at 60 and a word of 50 wrap.
          if (wrapWidth > 0 && lines.back().width > 0 && lines.back().width + ww > wrapWidth) newLine(px);
          // Taken after the possible newLine, which can reallocate the vector.
          TextLine& line = lines.back();
          if (!line.items.empty() && line.items.back().px == px && line.items.back().style == st &&
              line.items.back().color == run.color)
            line.items.back().text += w;
          else
            line.items.push_back({w, run.color, px, st});
          line.width += ww;
        }
      }
      if (nl == std::string::npos) break;
      newLine(px > 0 ? px : basePx);
      start = nl + 1;
    }
  }
  return lines;
}

}  // namespace eng
