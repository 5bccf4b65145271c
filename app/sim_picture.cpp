/*
 * Draws a simulation report as SVG text: a line chart of the running return above a bar chart of
 * win sizes. Draw works from top to bottom in fixed pixel coordinates, appending shapes and text
 * to one string and collecting each label a second time in a list. SimPictureSvg returns only the
 * string. WriteSimPicture picks the format from the path's ending and gives the PNG writer both
 * the string and the labels.
 */
#include "app/sim_picture.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "platform/engine/json_content.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/picture_label.hpp"
#ifdef SLOTS_HAVE_SDL
#include "platform/backend/sdl/svg_png.hpp"
#endif

namespace slots {
namespace {

constexpr double kWidth = 900, kHeight = 640;

// Works one character at a time and never rescans its output, so the ampersand of an inserted
// entity is not escaped again.
std::string Escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}

// Compares from the back and lower-cases only the path's characters: FILE.SVG matches, but `end`
// itself must be given in lower case.
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && std::equal(end.rbegin(), end.rend(), s.rbegin(),
                                               [](char e, char c) { return e == std::tolower(static_cast<unsigned char>(c)); });
}

// A round step for an axis spanning `span`.
double Step(double span) {
  // The negated test catches NaN as well as zero and negative spans, which have no usable
  // logarithm.
  if (!(span > 0)) return 1;
  // Aims at about five intervals, rounded up to 1, 2, 5 or 10 times a power of ten: a span of 12
  // gives 2.4 and so a step of 5, a span of 30 gives 6 and so 10.
  const double raw = span / 5;
  const double mag = std::pow(10, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * mag) return m * mag;
  return 10 * mag;
}

// 2500000 becomes "2.5 M".
std::string SpinsLabel(double v) {
  if (v >= 1e9) return fmt::format("{:g} G", v / 1e9);
  if (v >= 1e6) return fmt::format("{:g} M", v / 1e6);
  if (v >= 1e3) return fmt::format("{:g} k", v / 1e3);
  return fmt::format("{:g}", v);
}

}  // namespace

namespace {

// The picture as SVG text plus its labels apart: the PNG rasteriser draws
// shapes only, so the labels are drawn onto it by the font renderer.
struct Drawing {
  std::string svg;
  std::vector<eng::PictureLabel> labels;

  // anchor: 0 start, 1 middle, 2 end.
  void Text(double x, double y, const std::string& text, int anchor = 0, const char* color = "#000000",
            int size = 13, bool bold = false) {
    static constexpr const char* kAnchor[3] = {"start", "middle", "end"};
    fmt::format_to(std::back_inserter(svg),
                   "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"{}\" fill=\"{}\" font-size=\"{}\"{}>{}</text>\n", x, y,
                   kAnchor[std::clamp(anchor, 0, 2)], color, size, bold ? " font-weight=\"bold\"" : "", Escape(text));
    // The label keeps the unescaped text, since entities matter only inside the SVG.
    labels.push_back({x, y, text, anchor, color, size, bold});
  }
};

Drawing Draw(const SimPicture& p) {
  Drawing d;
  std::string& s = d.svg;
  // `out` and d.Text append to the same string, so the order of calls is the painting order and
  // later shapes cover earlier ones.
  auto out = std::back_inserter(s);
  fmt::format_to(out,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
                 "font-family=\"DejaVu Sans, sans-serif\" font-size=\"13\">\n",
                 kWidth, kHeight);
  fmt::format_to(out, "<rect width=\"{}\" height=\"{}\" fill=\"#ffffff\"/>\n", kWidth, kHeight);
  d.Text(20, 28, p.title, 0, "#000000", 17, true);

  // The running return: x paid spins, y percent.
  const double x0 = 80, x1 = kWidth - 30, y0 = 60, y1 = 360;
  // Starts inverted so that the first value replaces both ends; with no values lo stays above hi,
  // which the test below picks up.
  double lo = 1e300, hi = -1e300;
  // Starting at 1 keeps X from dividing by zero when the curve is empty or has no paid spins yet.
  uint64_t maxSpins = 1;
  for (const RunPoint& q : p.curve) {
    lo = std::min(lo, q.rtp - q.halfWidth);
    hi = std::max(hi, q.rtp + q.halfWidth);
    maxSpins = std::max(maxSpins, q.paidSpins);
  }
  if (p.exactRtp) {
    lo = std::min(lo, *p.exactRtp);
    hi = std::max(hi, *p.exactRtp);
  }
  // Without any spread Y would divide by zero, so the range becomes 2 wide: a curve flat at 95
  // gets 94 to 96, then 93.84 to 96.16 after padding.
  if (!(hi > lo)) {
    lo = (p.curve.empty() ? 0 : p.curve.back().rtp) - 1;
    hi = lo + 2;
  }
  const double pad = 0.08 * (hi - lo);
  lo -= pad;
  hi += pad;
  auto X = [&](double v) { return x0 + (x1 - x0) * v / static_cast<double>(maxSpins); };
  // SVG's y grows downwards, so lo lands on y1 at the bottom and hi on y0 at the top.
  auto Y = [&](double v) { return y1 - (y1 - y0) * (v - lo) / (hi - lo); };
  d.Text(x0, y0 - 10, "Running return with its 95 % interval", 0, "#000000", 13, true);
  fmt::format_to(out, "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" stroke=\"#888888\"/>\n", x0, y0,
                 x1 - x0, y1 - y0);
  const double ys = Step(hi - lo);
  // Begins at the first multiple of the step inside the range: 93.84 to 96.16 has step 0.5 and its
  // first line at 94.
  for (double v = std::ceil(lo / ys) * ys; v <= hi; v += ys) {
    fmt::format_to(out, "<line x1=\"{0}\" y1=\"{1:.1f}\" x2=\"{2}\" y2=\"{1:.1f}\" stroke=\"#eeeeee\"/>\n", x0, Y(v), x1);
    // Rounding to the nearest step removes the error that repeated addition leaves, which could
    // otherwise show in the label.
    d.Text(x0 - 6, Y(v) + 4, fmt::format("{:g} %", std::round(v / ys) * ys), 2);
  }
  const double xs = Step(static_cast<double>(maxSpins));
  // The small slack keeps the last label when the summed steps land slightly above maxSpins.
  for (double v = 0; v <= static_cast<double>(maxSpins) * 1.0001; v += xs) d.Text(X(v), y1 + 18, SpinsLabel(v), 1);
  d.Text((x0 + x1) / 2, y1 + 36, "paid spins", 1);
  if (!p.curve.empty()) {
    // One closed outline: the upper edge from left to right, then the lower edge back from right
    // to left.
    std::string band = "M";
    for (const RunPoint& q : p.curve)
      band += fmt::format(" {:.1f},{:.1f}", X(static_cast<double>(q.paidSpins)), Y(q.rtp + q.halfWidth));
    for (auto it = p.curve.rbegin(); it != p.curve.rend(); ++it)
      band += fmt::format(" {:.1f},{:.1f}", X(static_cast<double>(it->paidSpins)), Y(it->rtp - it->halfWidth));
    fmt::format_to(out, "<path d=\"{} Z\" fill=\"#9ec5f0\" fill-opacity=\"0.6\" stroke=\"none\"/>\n", band);
    std::string line;
    for (const RunPoint& q : p.curve)
      line += fmt::format("{}{:.1f},{:.1f}", line.empty() ? "" : " ", X(static_cast<double>(q.paidSpins)), Y(q.rtp));
    fmt::format_to(out, "<polyline points=\"{}\" fill=\"none\" stroke=\"#1f5fa8\" stroke-width=\"2\"/>\n", line);
  }
  const double legendY = y0 + 18;
  if (p.exactRtp) {
    fmt::format_to(out,
                   "<line x1=\"{0}\" y1=\"{1:.1f}\" x2=\"{2}\" y2=\"{1:.1f}\" stroke=\"#c0392b\" stroke-width=\"2\" "
                   "stroke-dasharray=\"8 5\"/>\n",
                   x0, Y(*p.exactRtp), x1);
    d.Text(x1 - 8, legendY, fmt::format("exact {:.3f} %", *p.exactRtp), 2, "#c0392b");
  } else if (!p.exactNote.empty()) {
    d.Text(x1 - 8, legendY, "no exact value: " + p.exactNote, 2, "#c0392b");
  }
  const SimReport& r = p.report;
  d.Text(x1 - 8, legendY + 18, fmt::format("simulated {:.3f} % +- {:.3f}", r.Rtp(), r.RtpHalfWidth()), 2, "#1f5fa8");

  // Win sizes: the share of spins per band, on a log scale.
  const double by0 = 430, by1 = kHeight - 60, bx0 = 80, bx1 = kWidth - 30;
  d.Text(bx0, by0 - 28, "Win sizes (line bets): share of spins", 0, "#000000", 13, true);
  const double slot = (bx1 - bx0) / kWinBuckets;
  // At least 1, so a run without spins shows empty bars instead of dividing by zero.
  const double total = std::max<double>(1, static_cast<double>(r.spins));
  for (int b = 0; b < kWinBuckets; ++b) {
    // A share of 0.01 has logarithm -2 and fills 5/7 of the 150 pixel height, about 107. Shares of
    // 1e-7 or less get no visible bar, but the label still prints their value.
    const double share = static_cast<double>(r.winSizes[static_cast<size_t>(b)]) / total;
    // 1e-7 .. 1 over the height.
    const double h = share > 0 ? std::clamp((std::log10(share) + 7) / 7, 0.0, 1.0) * (by1 - by0) : 0;
    // The bar takes the middle 70 % of its slot, leaving 15 % free on each side.
    const double x = bx0 + b * slot + 0.15 * slot;
    fmt::format_to(out, "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"#e3a33b\"/>\n", x,
                   by1 - h, 0.7 * slot, h);
    d.Text(x + 0.35 * slot, by1 - h - 5, fmt::format("{:.4g} %", 100 * share), 1);
    d.Text(x + 0.35 * slot, by1 + 18, WinBucketName(b), 1);
  }
  fmt::format_to(out, "<line x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\" stroke=\"#888888\"/>\n", bx0, by1, bx1);
  d.Text(bx0, kHeight - 14, "bar heights on a log scale, 0.00001 % to 100 %", 0, "#666666");
  s += "</svg>\n";
  return d;
}

}  // namespace

std::string SimPictureSvg(const SimPicture& p) { return Draw(p).svg; }

void WriteSimPicture(const SimPicture& p, const std::string& path) {
  const Drawing d = Draw(p);
  const std::string& svg = d.svg;
  if (EndsWith(path, ".svg")) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << svg;
    // Closing before the test brings out errors that appear only when the last buffered bytes are
    // written.
    f.close();
    if (!f) throw eng::ContentError(fmt::format("{}: cannot write the report picture: {}", path, std::strerror(errno)));
    return;
  }
  if (EndsWith(path, ".png")) {
#ifdef SLOTS_HAVE_SDL
    std::string why;
    if (!eng::WriteSvgAsPng(svg, static_cast<int>(kWidth), d.labels, path, &why))
      throw eng::ContentError(fmt::format("{}: cannot write the report picture: {}", path, why));
    return;
#else
    throw eng::ContentError(fmt::format("{}: this build has no SDL2_image to draw a PNG; write FILE.svg", path));
#endif
  }
  // Reached for any other ending, before a file has been opened.
  throw eng::ContentError(fmt::format("{}: the report picture is FILE.svg or FILE.png", path));
}

}  // namespace slots
