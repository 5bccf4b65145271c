// The card gamble drawn offscreen: the dealt cards land face up in their row
// (paper, red pips, the rank in its corner), the deck shows backs, and a
// card in flight shows its back. SLOTS_TEST_SHOTS=DIR keeps the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/game_session.hpp"
#include "cards/card_game.hpp"
#include "platform/backend/sdl/sdl_runner.hpp"
#include "platform/engine/camera.hpp"
#include "profile/handoff.hpp"
#include "profile/find_profile.hpp"

namespace {

struct Px {
  int r, g, b;
};

class GambleRender : public ::testing::Test {
 protected:
  void SetUp() override {
    slots::SessionOptions so;
    so.seed = 3;
    so.inMemorySettings = true;
    so.startScene = slots::kCardGameSceneName;
    std::string error;
    session = slots::OpenSession(so, &error);
    ASSERT_TRUE(session) << error;
    e = session->engine.get();
    slots::BetScore::coins = 250;
    eng::sdl::SdlRunOptions ro;
    ro.offscreen = true;
    ro.audio = false;
    runner = eng::sdl::SdlRunner::Open(*e, ro, &error);
    ASSERT_TRUE(runner) << error;
    Frames(2);
    g = e->FindObjectOfType<slots::CardGame>();
    ASSERT_NE(g, nullptr);
  }
  void TearDown() override {
    runner.reset();
    session.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runner->Frame(1.0f / 60.0f, false);
    pixels = runner->ReadPixels(&w, &h);
  }
  void Keep(const char* name) {
    if (const char* dir = std::getenv("SLOTS_TEST_SHOTS")) runner->SavePng(std::string(dir) + "/" + name + ".png", nullptr);
  }
  // The colour at a world point, through the scene's camera.
  Px AtWorld(eng::Vec3 p) const {
    const eng::Camera* cam = e->Find("Main Camera")->GetComponent<eng::Camera>();
    const eng::Vec3 s = cam->WorldToScreenPoint(p);
    const int x = std::clamp(static_cast<int>(s.x), 0, w - 1), y = std::clamp(h - 1 - static_cast<int>(s.y), 0, h - 1);
    const uint32_t v = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
  }

  std::optional<slots::Session> session;
  eng::Engine* e = nullptr;
  std::unique_ptr<eng::sdl::SdlRunner> runner;
  slots::CardGame* g = nullptr;
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
};

TEST_F(GambleRender, DealtCardsLieFaceUpInTheirRowAndAFlyingCardShowsItsBack) {
  slots::UserData* u = slots::FindProfile(*e);
  ASSERT_NE(u, nullptr);
  u->jokerBr = 5;
  Keep("gamble_start");
  g->Joker();
  g->Joker();
  g->Joker();
  Frames(45);
  Keep("gamble_three_cards");
  ASSERT_EQ(g->m_dealer.size(), 3u);
  // The newest card lies on top: its paper shows beside its lower-right rank, right of centre.
  slots::Card* top = g->m_dealer.back().get();
  const eng::Vec3 at = top->transform().position();
  int paper = 0;
  for (float dx : {0.1f, 0.3f, 0.5f})
    for (float dy : {-0.5f, 0.0f, 0.5f}) {
      const Px c = AtWorld(at + eng::Vec3{dx, dy, -0.05f});
      paper += c.r > 200 && c.g > 190 && c.b > 170;
    }
  EXPECT_GE(paper, 4) << "no paper where the top card lies";
  // Every card is drawn: the table's green is covered along the row.
  for (const auto& c : g->m_dealer) {
    const Px p = AtWorld(c->transform().position() + eng::Vec3{-0.75f, 1.0f, -0.05f});
    EXPECT_FALSE(p.g > p.r + 40 && p.g > p.b + 40) << "the table shows through a card";
  }
  // A fresh card at the start of its flight shows the red back.
  g->Joker();
  Frames(4);
  Keep("gamble_flying");
  slots::Card* flying = g->m_dealer.back().get();
  ASSERT_TRUE(flying->m_flying);
  const Px back = AtWorld(flying->transform().position() + eng::Vec3{0, 0.3f, -0.05f});
  EXPECT_GT(back.r, back.g + 40) << back.r << "," << back.g << "," << back.b;
}

}  // namespace
