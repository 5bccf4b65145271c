#pragma once
// A text label of a drawn picture (a chart written as SVG), kept apart so a
// rasteriser that draws only shapes can put the text on with a font.
#include <string>

namespace eng {

struct PictureLabel {
  double x = 0, y = 0;  // the baseline point, in picture pixels
  std::string text;
  int anchor = 0;  // 0: x is the start, 1: the middle, 2: the end
  std::string color = "#000000";
  int size = 13;  // pixels
  bool bold = false;
};

}  // namespace eng
