// The paylines of the slot scene as drawn, read back from an offscreen frame:
// each line is found as the pixels that change when it alone is shown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/game_session.hpp"
#include "platform/backend/sdl/sdl_runner.hpp"
#include "platform/engine/camera.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace {

class PaylineRender : public ::testing::Test {
 protected:
  void SetUp() override {
    slots::SessionOptions so;
    so.seed = 5;
    so.inMemorySettings = true;
    so.startScene = "Plomvale";
    std::string error;
    session = slots::OpenSession(so, &error);
    ASSERT_TRUE(session) << error;
    eng::sdl::SdlRunOptions ro;
    ro.offscreen = true;
    ro.audio = false;
    runner = eng::sdl::SdlRunner::Open(*session->engine, ro, &error);
    ASSERT_TRUE(runner) << error;
    for (int i = 0; i < 30; ++i) runner->Frame(1.0f / 60.0f, false);
    m = session->engine->FindObjectOfType<slots::OrventSlots>();
    ASSERT_NE(m, nullptr);
  }

  std::vector<uint32_t> Frame() {
    runner->Frame(1.0f / 60.0f, false);
    return runner->ReadPixels(&w, &h);
  }
  static bool Differs(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 40) return true;
    return false;
  }
  // Screen x and y (window pixels, top-left origin) of a world point.
  eng::Vec2 Px(eng::Vec3 world) const {
    const eng::Vec3 s = m->slotCamera->GetComponent<eng::Camera>()->WorldToScreenPoint(world);
    return {s.x, static_cast<float>(h) - s.y};
  }

  std::optional<slots::Session> session;
  std::unique_ptr<eng::sdl::SdlRunner> runner;
  slots::OrventSlots* m = nullptr;
  int w = 0, h = 0;
};

// Each line leaves the reel window's edge level with its tab and never
// shows over the frame or beside it: no steep stubs in the outer reels, no
// line running out across the far tabs.
TEST_F(PaylineRender, EachLineShowsOnlyInsideTheReelWindowAndLeavesItLevelWithItsTab) {
  m->HideAllLines();
  const std::vector<uint32_t> bare = Frame();
  ASSERT_EQ(bare.size(), static_cast<size_t>(600 * 1024));

  // The frame's window: its art is 525 x 415 with sides 8 wide and bands 35 tall.
  eng::GameObject* frame = session->engine->Find("ReelFrame");
  ASSERT_NE(frame, nullptr);
  const eng::Vec3 fc = frame->transform().position();
  const eng::Vec2 fs = frame->GetComponent<eng::SpriteRenderer>()->sprite.size;
  const float side = fs.x * 8 / 525, band = fs.y * 35 / 415;
  const eng::Vec2 topLeft = Px(fc + eng::Vec3{-fs.x / 2 + side, fs.y / 2 - band, 0});
  const eng::Vec2 bottomRight = Px(fc + eng::Vec3{fs.x / 2 - side, -fs.y / 2 + band, 0});
  const int left = static_cast<int>(std::ceil(topLeft.x)), right = static_cast<int>(bottomRight.x);
  const int top = static_cast<int>(topLeft.y), bottom = static_cast<int>(bottomRight.y);
  const eng::Vec2 outerLeft = Px(fc - eng::Vec3{fs.x / 2, 0, 0}), outerRight = Px(fc + eng::Vec3{fs.x / 2, 0, 0});

  const auto& cam = *m->slotCamera->GetComponent<eng::Camera>();
  for (size_t i = 0; i < m->linesInfo.lineInfo.size(); ++i) {
    const slots::LineInfo& line = m->linesInfo.lineInfo[i];
    SCOPED_TRACE("line " + std::to_string(i + 1));
    // Its tab stands wholly beside the frame, on the screen.
    const eng::Rect tab = m->LineTabRect(cam, line);
    const bool rightTab = line.lineBoxPosition.x > 0;
    if (rightTab) EXPECT_GE(tab.x, outerRight.x + 1);
    else EXPECT_LE(tab.xMax(), outerLeft.x - 1);
    EXPECT_GE(tab.x, 0);
    EXPECT_LE(tab.xMax(), static_cast<float>(w));

    line.lineParent->SetActive(true);
    const std::vector<uint32_t> shown = Frame();
    line.lineParent->SetActive(false);
    // Ink outside the window (over the frame, the tabs or past them) in the
    // reels' rows; and the ink's middle row in two columns near the entry edge.
    int outside = 0;
    auto middleRow = [&](int x) {
      int sum = 0, n = 0;
      for (int y = top - 30; y < bottom + 30; ++y)
        if (Differs(bare[static_cast<size_t>(y * w + x)], shown[static_cast<size_t>(y * w + x)])) sum += y, ++n;
      return n ? static_cast<float>(sum) / static_cast<float>(n) : -1.0f;
    };
    for (int y = top - 30; y < bottom + 30; ++y)
      for (int x = 0; x < w; ++x)
        if ((x < left || x >= right) && Differs(bare[static_cast<size_t>(y * w + x)], shown[static_cast<size_t>(y * w + x)])) ++outside;
    EXPECT_EQ(outside, 0);
    const int inward = rightTab ? -1 : 1;
    // (The frame's lip covers the window's first few pixels.)
    const int edgeX = (rightTab ? right - 1 : left) + 6 * inward, deepX = edgeX + 36 * inward;
    const float atEdge = middleRow(edgeX), deeper = middleRow(deepX);
    ASSERT_GE(atEdge, 0) << "no line at the window's edge";
    ASSERT_GE(deeper, 0);
    EXPECT_NEAR(atEdge, tab.y + tab.height / 2, tab.height) << "the line enters far from its tab";
    EXPECT_LE(std::fabs(deeper - atEdge), 36.0f) << "a steep stub";
  }
  if (const char* out = std::getenv("SLOTS_TEST_PICTURES")) {
    m->DecreaseLines();
    Frame();
    runner->SavePng(std::string(out) + "/paylines-39.png", nullptr);
  }
}

}  // namespace
