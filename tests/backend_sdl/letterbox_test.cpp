// Fitting the portrait screen into windows of any shape.
#include <gtest/gtest.h>

#include "platform/backend/sdl/letterbox.hpp"

using eng::sdl::ComputeLetterbox;

namespace {

TEST(Letterbox, ScalesUniformlyCentresAndMapsPointsBothWays) {
  struct Case {
    int w, h;
    float scale, offX, offY;
  };
  const Case cases[] = {
      {600, 1024, 1, 0, 0},          // the logical size
      {1200, 2048, 2, 0, 0},         // double density
      {800, 800, 0.78125f, 165, 0},  // wide: bars left and right
      {600, 2048, 1, 0, 512},        // tall: bars above and below
      {1, 1, 1.0f / 1024, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto b = ComputeLetterbox(c.w, c.h, 600, 1024);
    EXPECT_NEAR(b.scale, c.scale, 1e-6);
    EXPECT_NEAR(b.offsetX, c.offX, 1e-3);
    EXPECT_NEAR(b.offsetY, c.offY, 1e-3);
    for (eng::Vec2 p : {eng::Vec2{0, 0}, eng::Vec2{600, 1024}, eng::Vec2{123.5f, 777}}) {
      eng::Vec2 back = b.WindowToScreen(b.ScreenToWindow(p));
      EXPECT_NEAR(back.x, p.x, 1e-2);
      EXPECT_NEAR(back.y, p.y, 1e-2);
    }
    // The screen's bottom-left corner is the content's bottom-left in the window.
    eng::Vec2 bl = b.ScreenToWindow({0, 0});
    EXPECT_NEAR(bl.x, c.offX, 1e-3);
    EXPECT_NEAR(bl.y, c.offY + 1024 * c.scale, 1e-2);
  }
}

TEST(Letterbox, DegenerateSizesStayFinite) {
  auto b = ComputeLetterbox(0, -5, 0, 0);
  EXPECT_GT(b.scale, 0);
  eng::Vec2 p = b.WindowToScreen({10, 10});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace
