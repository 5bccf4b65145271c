#pragma once
// Rasterises SVG text to a PNG file (SDL2_image for the shapes, SDL2_ttf
// with the game's DejaVu fonts for the labels), for tools that draw their
// pictures as SVG. No window or video system is needed.
#include <string>
#include <vector>

#include "platform/engine/picture_label.hpp"

namespace eng {

// `width` pixels wide, the height from the picture's proportions; the
// labels are drawn over the shapes at the same scale. False with a reason in
// `error` when the SVG cannot be read, no font is found or the file cannot
// be written.
bool WriteSvgAsPng(const std::string& svg, int width, const std::vector<PictureLabel>& labels,
                   const std::string& path, std::string* error);

}  // namespace eng
