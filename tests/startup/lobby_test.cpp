// The lobby: entries open at their unlock level, locked ones show the lock
// and "Level N" under the pointer, "ComingSoon Logo" entries never open, the
// pages stop at 0 and 4, and the profile is made when the lobby finds none.
#include <gtest/gtest.h>

#include "platform/engine/ui_components.hpp"
#include "profile/find_profile.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "startup/lobby.hpp"
#include "startup_fixture.hpp"

using namespace startup_test;

namespace {

struct LobbyGame : Game {
  explicit LobbyGame(int level = -1) {
    if (level >= 0) settings->SetInt("Level", level);
  }
  slots::Lobby& Open(std::vector<slots::LevelInfo> entries) {
    engine.LoadSceneNow(slots::kLobbySceneName);
    slots::Lobby& l = *engine.FindObjectOfType<slots::Lobby>();
    l.slotData = std::move(entries);
    run.RunFrames(2);
    return l;
  }
  // The entry buttons of the last pass, in order (the two page buttons left out).
  std::vector<const eng::GuiDrawCommand*> Entries() {
    std::vector<const eng::GuiDrawCommand*> out;
    for (const auto* c : engine.gui().drawList().All(eng::GuiCommandKind::Button))
      if (!c->texture.empty()) out.push_back(c);
    return out;
  }
  size_t Locks() {
    size_t n = 0;
    for (const auto* c : engine.gui().drawList().All(eng::GuiCommandKind::Texture)) n += c->texture == "lock";
    return n;
  }
  void PointAt(const eng::GuiDrawCommand& c) {
    eng::InputEvent e;
    e.kind = eng::InputEvent::Kind::PointerMove;
    e.position = {c.rect.x + c.rect.width / 2, static_cast<float>(engine.screen().height) - (c.rect.y + c.rect.height / 2)};
    engine.input().Inject(e);
    run.RunFrames(1);
  }
};

slots::LevelInfo Entry(const char* icon, int level) { return {icon, "Plomvale", level, false}; }

}  // namespace

TEST(Lobby, AnEntryOpensAtItsLevelAndShowsTheLockBelowIt) {
  struct Case {
    int level;
    bool opens;
  } cases[] = {{5, true}, {6, true}, {4, false}, {0, false}};
  for (const auto& c : cases) {
    LobbyGame g(c.level);
    g.Open({Entry("lobby_plomvale", 5)});
    EXPECT_EQ(g.Locks(), c.opens ? 0u : 1u) << c.level;
    EXPECT_EQ(g.Shown("Level 5"), nullptr);
    ASSERT_EQ(g.Entries().size(), 1u);
    if (!c.opens) {
      g.PointAt(*g.Entries()[0]);
      EXPECT_NE(g.Shown("Level 5"), nullptr) << c.level;  // under the pointer only
    }
    g.TapAt({g.Entries()[0]->rect.x + 10, g.Entries()[0]->rect.y + 10});
    g.run.RunFrames(1);
    EXPECT_EQ(g.engine.activeScene(), c.opens ? "Plomvale" : slots::kLobbySceneName) << c.level;
  }
}

TEST(Lobby, ComingSoonEntriesNeverOpenAndNeverLock) {
  for (const int level : {0, 50}) {
    LobbyGame g(level);
    g.Open({Entry(slots::kComingSoonIcon, 10), Entry(slots::kComingSoonIcon, 0)});
    EXPECT_EQ(g.Locks(), 0u);
    for (const auto* e : g.Entries()) {
      g.PointAt(*e);
      EXPECT_EQ(g.Shown("Level 10"), nullptr);
    }
    g.TapAt({g.Entries()[1]->rect.x + 10, g.Entries()[1]->rect.y + 10});
    g.run.RunFrames(1);
    EXPECT_EQ(g.engine.activeScene(), slots::kLobbySceneName) << level;
  }
}

TEST(Lobby, PagesRunFromZeroToFourAndAPageBeyondTheEntriesIsEmpty) {
  LobbyGame g(1);
  slots::Lobby& l = g.Open({Entry("lobby_plomvale", 1), Entry(slots::kComingSoonIcon, 5)});
  const float firstX = g.Entries()[0]->rect.x;
  g.Tap("<");
  EXPECT_EQ(l.pageNumber, 0);
  for (int i = 0; i < 6; ++i) g.Tap(">");
  EXPECT_EQ(l.pageNumber, 4);
  // The strip has moved one page (its width less 5) per step; the entries are clipped away.
  const float W = l.buttonSize.x * 5 + 30;
  EXPECT_NEAR(g.Entries()[0]->rect.x, firstX - 4 * (W - 5), 0.01);
  for (const auto* e : g.Entries()) EXPECT_FALSE(e->visible());
  g.Tap("<");
  EXPECT_EQ(l.pageNumber, 3);
}

TEST(Lobby, MakesTheProfileFromItsTemplateWhenThereIsNone) {
  LobbyGame g;
  g.engine.LoadSceneNow(slots::kLobbySceneName);
  g.run.RunFrames(1);
  EXPECT_EQ(g.engine.Find(slots::kProfileObjectName), nullptr);  // not before 0.1 s
  g.run.RunSeconds(0.2);
  eng::GameObject* profile = g.engine.Find(slots::kProfileObjectName);
  ASSERT_NE(profile, nullptr);
  // Back through the lobby: still the one profile.
  g.engine.LoadSceneNow(slots::kLobbySceneName);
  g.run.RunSeconds(0.2);
  EXPECT_EQ(g.engine.Find(slots::kProfileObjectName), profile);
}

TEST(Lobby, TheSlotsMenuPanelLeadsToTheLobby) {
  Game g;
  g.engine.LoadSceneNow("Plomvale");
  g.run.RunFrames(3);
  auto* slot = g.engine.FindObjectOfType<slots::OrventSlots>();
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(slot->Invoke("MenuOn"));
  g.run.RunFrames(1);
  eng::GameObject* button = g.engine.Find("PanelCanvas/MenuPanel/MachinesButton");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->GetComponent<eng::Button>()->Click());
  g.run.RunFrames(1);
  EXPECT_EQ(g.engine.activeScene(), slots::kLobbySceneName);
}
