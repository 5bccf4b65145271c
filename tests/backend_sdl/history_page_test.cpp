// The recall in the menu panel, drawn: the last play's page shows its face
// small with its paying runs framed, and the pages step back and forth.
#include <gtest/gtest.h>

#include "app/autospin.hpp"
#include "app/game_session.hpp"
#include "platform/backend/sdl/sdl_runner.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/ui_components.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/play_record.hpp"

namespace {

// Autospin plays a seeded offscreen session until a paying play has settled, and the newest ledger
// record is decoded as the expected result. The history panel is then opened from the menu, and
// its texts, icons and frames are compared with that record cell by cell. Stepping through the
// pages comes last, since the comparison needs the panel on the newest play.
eng::GameObject* Find(eng::GameObject* parent, const std::string& name) {
  eng::Transform* t = parent ? parent->transform().Find(name) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

// A missing object or label reads as empty text, so the text checks below fail instead of
// dereferencing null.
std::string TextOf(eng::GameObject* panel, const char* name) {
  eng::GameObject* go = Find(panel, name);
  auto* label = go ? go->GetComponent<eng::UiText>() : nullptr;
  return label ? label->text : "";
}

TEST(HistoryPage, ShowsEachKeptPlayWithItsPayingRunsFramed) {
  slots::SessionOptions so;
  so.seed = 4;
  so.inMemorySettings = true;
  std::string error;
  auto session = slots::OpenSession(so, &error);
  ASSERT_TRUE(session) << error;
  eng::Engine& e = *session->engine;
  eng::sdl::SdlRunOptions ro;
  ro.offscreen = true;
  ro.audio = false;
  auto runner = eng::sdl::SdlRunner::Open(e, ro, &error);
  ASSERT_TRUE(runner) << error;
  auto* m = e.FindObjectOfType<slots::OrventSlots>();
  ASSERT_NE(m, nullptr);

  // Spin until a settled play with a paying run is the newest.
  std::optional<slots::SpinRecord> newest;
  // At 60 frames a second this allows 600 seconds of game time. At least three plays must be kept,
  // so that there is an older page to step to. Running out of frames can leave a record without
  // lines in newest, hence the second look at lines after the loop.
  for (int frame = 0; frame < 60 * 600; ++frame) {
    slots::AutospinStep(e);
    runner->Frame(1.0f / 60.0f, false);
    const auto plays = e.settings().ledger().RecentPlays(1);
    if (!m->spinning && !plays.empty() && plays[0].settled) {
      newest = slots::DecodeSpinRecord(plays[0].data);
      if (newest && !newest->lines.empty() && e.settings().ledger().RecentPlays(10).size() >= 3) break;
    }
  }
  ASSERT_TRUE(newest && !newest->lines.empty()) << "no paying spin";

  m->MenuOn();
  m->HistoryOn();
  runner->Frame(1.0f / 60.0f, false);
  eng::GameObject* panel = m->HistoryPanel.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(m->MenuPanel->activeSelf());
  EXPECT_EQ(TextOf(panel, "HistoryPlay").rfind("Play 1 of ", 0), 0u) << TextOf(panel, "HistoryPlay");
  EXPECT_NE(TextOf(panel, "HistoryDetails").find("Win " + eng::FormatNumber(newest->win)), std::string::npos);

  eng::GameObject* face = Find(panel, "HistoryFace");
  ASSERT_NE(face, nullptr);
  int framed = 0, expected = 0;
  for (int r = 0; r < 5; ++r)
    for (int k = 0; k < 4; ++k) {
      eng::GameObject* cell = Find(face, "Cell " + std::to_string(r) + " " + std::to_string(k));
      ASSERT_NE(cell, nullptr);
      // The face is stored four cells per r: r = 2, k = 1 reads index 9.
      EXPECT_EQ(cell->GetComponent<eng::Image>()->sprite.name,
                m->iconInfo[static_cast<size_t>(newest->face[static_cast<size_t>(r * 4 + k)])].sprite.name);
      framed += Find(cell, "Frame")->activeSelf();
      bool paid = false;
      // A run may have fewer than five rows, so the size is tested before indexing. A cell shared
      // by several runs still counts once.
      for (const auto& l : newest->lines) paid |= static_cast<size_t>(r) < l.rows.size() && l.rows[static_cast<size_t>(r)] == k;
      expected += paid;
      EXPECT_EQ(Find(cell, "Frame")->activeSelf(), paid) << "cell " << r << " " << k;
    }
  EXPECT_GT(framed, 0);
  EXPECT_EQ(framed, expected);

  // Older, then back; no newer page past the newest.
  EXPECT_FALSE(Find(panel, "HistoryNewer")->activeSelf());
  m->HistoryPrev();
  EXPECT_EQ(TextOf(panel, "HistoryPlay").rfind("Play 2 of ", 0), 0u);
  EXPECT_TRUE(Find(panel, "HistoryNewer")->activeSelf());
  m->HistoryNext();
  // Already back on play 1, this second step must change nothing.
  m->HistoryNext();
  EXPECT_EQ(TextOf(panel, "HistoryPlay").rfind("Play 1 of ", 0), 0u);
  m->HistoryQuit();
  EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
