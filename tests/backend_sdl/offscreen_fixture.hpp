#pragma once
// An engine drawn by the SDL backend into SDL's offscreen driver with the
// software renderer, and the frame read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/letterbox.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/backend/sdl/sdl_runner.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "support/temp_dir.hpp"

namespace slots_test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A folder of its own per test process, removed when the process ends.
inline std::filesystem::path TestArtRoot() {
  static const testing_support::TempDir folder("slots_sdl_art");
  static const std::filesystem::path root = [] {
    const std::filesystem::path& dir = folder.path();
    std::filesystem::create_directories(dir / "art");
    std::ofstream(dir / "art" / "white.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><rect width='64' height='64' fill='#ffffff'/></svg>";
    // Left half red, right half blue: shows which way up and round a picture is drawn.
    std::ofstream(dir / "art" / "halves.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32'><rect width='32' height='32' fill='#ff0000'/>"
           "<rect x='32' width='32' height='32' fill='#0000ff'/></svg>";
    // Green at the top, yellow at the bottom, grey between.
    std::ofstream(dir / "art" / "bands.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'><rect width='64' height='64' fill='#808080'/>"
           "<rect width='64' height='4' fill='#00ff00'/><rect y='60' width='64' height='4' fill='#ffff00'/></svg>";
    return dir;
  }();
  return root;
}

class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(600, 1024); }

  void Open(int width, int height) {
    runner.reset();
    engine = std::make_unique<eng::Engine>();
    engine->resources().SetRoot(TestArtRoot());
    eng::sdl::SdlRunOptions o;
    o.offscreen = true;
    o.audio = false;
    o.windowWidth = width;
    o.windowHeight = height;
    std::string error;
    runner = eng::sdl::SdlRunner::Open(*engine, o, &error);
    ASSERT_TRUE(runner) << error;
  }

  void TearDown() override {
    runner.reset();
    engine.reset();
  }

  // The usual 2D camera: 10 world units tall, looking along +z from z = -10.
  eng::Camera& AddCamera(eng::Color background = eng::Color::Black(), const char* name = "Main Camera") {
    auto& go = engine->CreateGameObject(name);
    go.tag = "MainCamera";
    go.transform().SetPosition({0, 0, -10});
    auto& cam = go.AddComponent<eng::Camera>();
    cam.backgroundColor = background;
    return cam;
  }

  // Runs a frame and keeps its picture.
  void Frame() {
    runner->Frame(1.0f / 60.0f, false);
    pixels = runner->ReadPixels(&width, &height);
    ASSERT_FALSE(pixels.empty());
  }

  const eng::sdl::Letterbox& box() const { return runner->renderer().letterbox(); }

  // The colour at an engine screen point (logical pixels, origin bottom-left).
  Rgb At(eng::Vec2 screen) const { return AtWindow(box().ScreenToWindow(screen)); }
  Rgb AtWindow(eng::Vec2 w) const {
    int x = static_cast<int>(w.x), y = static_cast<int>(w.y);
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
  }
  // Pixels in a window rectangle that differ from `bg` by more than `tol`.
  int CountDifferent(eng::Rect windowRect, Rgb bg, int tol = 24) const {
    int n = 0;
    for (int y = static_cast<int>(windowRect.y); y < static_cast<int>(windowRect.yMax()); ++y)
      for (int x = static_cast<int>(windowRect.x); x < static_cast<int>(windowRect.xMax()); ++x) {
        Rgb c = AtWindow({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
        if (std::abs(c.r - bg.r) > tol || std::abs(c.g - bg.g) > tol || std::abs(c.b - bg.b) > tol) ++n;
      }
    return n;
  }

  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<eng::sdl::SdlRunner> runner;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

#define EXPECT_RGB_NEAR(actual, er, eg, eb, tol)                                                   \
  do {                                                                                              \
    const ::slots_test::Rgb a_ = (actual);                                                          \
    EXPECT_NEAR(a_.r, (er), (tol)) << "red";                                                        \
    EXPECT_NEAR(a_.g, (eg), (tol)) << "green";                                                      \
    EXPECT_NEAR(a_.b, (eb), (tol)) << "blue";                                                       \
  } while (0)

}  // namespace slots_test
