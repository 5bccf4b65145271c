// The simulation's picture and progress display: the SVG carries the curve,
// the band and the exact line; PNG files are real PNGs; other endings are
// refused by name; the progress line says the running return on a terminal
// and in plain lines alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/sim_picture.hpp"
#include "app/sim_progress.hpp"
#include "platform/engine/json_content.hpp"

namespace slots {
namespace {

// A report with known sums: i % 3 == 0 holds for 334 of the 1000 spins, so 33 400 is won on 1000
// stakes of 40, and 33 400 / 40 000 is the 83.500 % that the tests look for.
SimReport SomeRun() {
  SimReport r;
  for (int i = 0; i < 1000; ++i) r.Add({false, 40, i % 3 == 0 ? 100.0 : 0.0, 1, 0, 0, false});
  r.Finish();
  return r;
}

SimPicture Picture() {
  SimPicture p;
  p.title = "Dravolk Slots <test> run";
  p.report = SomeRun();
  // The curve's last point (83.4), the report's own return (83.5) and the exact value (83.25) all
  // differ, so a label in the SVG shows which of them it was taken from.
  p.curve = {{500, 80, 5}, {1000, 83.4, 3}};
  p.exactRtp = 83.25;
  return p;
}

std::filesystem::path TempPath(const std::string& name) {
  // The process id keeps test processes that run side by side off each other's files.
  return std::filesystem::temp_directory_path() / ("slots_picture_" + std::to_string(::getpid()) + "_" + name);
}

TEST(SimPicture, TheSvgShowsTheRunAgainstTheExactReturn) {
  const std::string svg = SimPictureSvg(Picture());
  EXPECT_NE(svg.find("Dravolk Slots &lt;test&gt; run"), std::string::npos);  // escaped
  EXPECT_NE(svg.find("exact 83.250 %"), std::string::npos);
  EXPECT_NE(svg.find("simulated 83.500 %"), std::string::npos);
  EXPECT_NE(svg.find("<polyline"), std::string::npos);
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
  EXPECT_NE(svg.find("[100,500)"), std::string::npos);
  EXPECT_NE(svg.find("&gt;=500"), std::string::npos);
  SimPicture none = Picture();
  none.exactRtp.reset();
  none.exactNote = "reel 0's strip is too short";
  EXPECT_NE(SimPictureSvg(none).find("no exact value: reel 0's strip is too short"), std::string::npos)
      << "the note is shown instead of a line";
}

TEST(SimPicture, WritesSvgAndPngAndRefusesOtherEndings) {
  // The capital PNG also checks, where SDL is built in, that the ending is matched whatever its
  // case.
  const auto svg = TempPath("run.svg"), png = TempPath("run.PNG"), other = TempPath("run.jpg");
  WriteSimPicture(Picture(), svg.string());
  std::ifstream in(svg);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("<svg", 0), 0u);
#ifdef SLOTS_HAVE_SDL
  WriteSimPicture(Picture(), png.string());
  std::ifstream pin(png, std::ios::binary);
  char magic[8] = {};
  pin.read(magic, 8);
  // A PNG file starts with the byte 0x89 and then these letters, so the comparison skips the first
  // byte.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
#endif
  try {
    WriteSimPicture(Picture(), other.string());
    ADD_FAILURE() << "a .jpg was written";
  } catch (const eng::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("the report picture is FILE.svg or FILE.png"), std::string::npos);
  }
  // remove returns false for a missing file instead of throwing, so the PNG's line also works in a
  // build that wrote none.
  std::filesystem::remove(svg);
  std::filesystem::remove(png);
}

TEST(SimProgress, BothFormsCarryTheRateAndTheRunningReturn) {
  const SimReport r = SomeRun();
  SimProgress progress(nullptr, 4000);
  progress.SetLive(false);
  // 1000 spins in 2.0 s are 500 a second, and the 3000 still to go take 6 s at that rate, hence
  // 0:06.
  EXPECT_EQ(progress.Line(1000, &r, 2.0),
            "simulate:  25 % (1000 of 4000 paid spins, 500 spins/s, RTP 83.500 % +- " +
                fmt::format("{:.3f}", r.RtpHalfWidth()) + ", 0:06 left)");
  progress.SetLive(true);
  const std::string bar = progress.Line(1000, &r, 2.0);
  // 25 % fills 6 of the bar's 24 cells; rfind from position 0 asks only whether the line starts
  // this way.
  EXPECT_EQ(bar.rfind("simulate [######..................]  25.0 %", 0), 0u) << bar;
  EXPECT_NE(bar.find("RTP 83.500 %"), std::string::npos);
}

}  // namespace
}  // namespace slots
