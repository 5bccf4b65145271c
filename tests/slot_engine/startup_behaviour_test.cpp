// Scene start-up and the strips it builds: the first face, the reel objects
// and their geometry, a returning profile, and a malformed content file.
#include <filesystem>
#include <fstream>

#include "platform/engine/json_content.hpp"
#include "profile/find_profile.hpp"
#include "slot_scene_fixture.hpp"
#include "slot_engine/rules/reel_strips.hpp"
#include "support/temp_dir.hpp"

namespace slots::testing {
namespace {

using Startup = SlotScene;

// The three pieces of the wild have consecutive IDs, kWildTail to kWildTail + 2, and follow each
// other at rising strip positions, so each neighbour check is a comparison with the ID one lower
// or one higher.
TEST_F(Startup, TheFirstStripsShowEveryMultiPieceWildWhole) {
  EXPECT_EQ(m->wildIconID, kWildTail);
  EXPECT_EQ(m->bonusIconID, kBonus);
  // Over many first builds: a piece stands only directly above the piece
  // before it (or at the start of a strip, carried over from the last reel).
  int wilds = 0;
  // Seeding before each load fixes the draw, so the seed in a failure message is enough to rebuild
  // that strip. Each load replaces the machine, which is why the loop looks it up again and leaves
  // the fixture's m alone.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    engine.random().Seed(seed);
    engine.LoadSceneNow(kPlomvaleSceneName);
    auto* machine = engine.FindObjectOfType<OrventSlots>();
    ASSERT_NE(machine, nullptr);
    for (const ReelInfo& reel : machine->reelInfo) {
      const auto& s = reel.slotOrder;
      for (size_t p = 0; p < s.size(); ++p) {
        if (s[p].ID == kWildTail) ++wilds;
        // The middle piece counts as both upper and lower, so it is checked against both
        // neighbours.
        const bool upper = s[p].ID == kWildTail + 1 || s[p].ID == kWildTail + 2;
        const bool lower = s[p].ID == kWildTail || s[p].ID == kWildTail + 1;
        if (p > 0 && upper) {
          EXPECT_EQ(s[p - 1].ID, s[p].ID - 1) << "seed " << seed << " position " << p;
        }
        // The last position has no neighbour above it, so a wild may be cut off there.
        if (p + 1 < s.size() && lower) {
          EXPECT_EQ(s[p + 1].ID, s[p].ID + 1) << "seed " << seed << " position " << p;
        }
      }
    }
  }
  // Without enough tails drawn, the neighbour checks above could pass having looked at nothing.
  EXPECT_GT(wilds, 20);
}

TEST_F(Startup, ReelsAreSceneObjectsAndEachSpinStartsOnThePreviousFace) {
  const eng::GameObject* cam = engine.Find("SlotCamera");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->GetComponent<OrventSlots>(), m);
  // Copied before Spin, which overwrites faceIcons with the new result.
  const std::vector<int> before = m->faceIcons;
  m->Spin(m->GetTotalBet());
  ASSERT_EQ(m->reelInfo.size(), 5u);
  const float h = 0.85f;
  for (int r = 0; r < 5; ++r) {
    const ReelInfo& reel = m->reelInfo[static_cast<size_t>(r)];
    const int length = rules::StripLength({m->iconsPerReel, m->iconsPerReelDifference}, r);
    ASSERT_EQ(static_cast<int>(reel.slotOrder.size()), length);
    EXPECT_EQ(reel.reel->name, "Reel " + std::to_string(r));
    EXPECT_EQ(reel.reel->transform().parent(), &cam->transform());
    // A strip of 10 has its target at (2 - 10) * 0.85 = -6.8 from reelOffsetY; each further symbol
    // lowers it by another 0.85.
    EXPECT_NEAR(reel.targetPosition, static_cast<float>(2 - length) * h + m->reelOffsetY, 1e-4);
    for (int p = 0; p < length; ++p) {
      const SlotInfo& s = reel.slotOrder[static_cast<size_t>(p)];
      ASSERT_TRUE(s.sprite);
      EXPECT_EQ(s.sprite->name, "Slot " + std::to_string(p));
      EXPECT_EQ(s.sprite->transform().parent(), &reel.reel->transform());
      EXPECT_EQ(s.sprite->GetComponent<eng::SpriteRenderer>()->sprite.name,
                m->iconInfo[static_cast<size_t>(s.ID)].sprite.name);
      EXPECT_NEAR(s.size.y, h, 1e-5);
    }
    // Positions 0-3 hold the previous column, lowest row first, right where it stood.
    for (int k = 0; k < 4; ++k) {
      // k counts rows from the top while positions count from the bottom: k = 0 is position 3 at
      // reelOffsetY + 0.85, k = 3 is position 0 at reelOffsetY - 1.7.
      const SlotInfo& s = reel.slotOrder[static_cast<size_t>(3 - k)];
      EXPECT_EQ(s.ID, before[static_cast<size_t>(r * 4 + k)]);
      EXPECT_NEAR(s.sprite->transform().position().y, m->reelOffsetY + h - static_cast<float>(k) * h, 1e-4);
    }
    // The new face is already known here, before a frame has run: it is the strip's last four
    // positions, top row last. With length 10, rows 0 to 3 read positions 9, 8, 7 and 6.
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(m->faceIcons[static_cast<size_t>(r * 4 + k)], reel.slotOrder[static_cast<size_t>(length - 1 - k)].ID);
  }
  // The previous strips are gone at once.
  int slotObjects = 0;
  // A prefix test; the space after "Slot" keeps "SlotCamera" out of the count.
  for (eng::GameObject* go : engine.AllObjects())
    if (go->name.rfind("Slot ", 0) == 0) ++slotObjects;
  int expected = 0;
  for (const ReelInfo& reel : m->reelInfo) expected += static_cast<int>(reel.slotOrder.size());
  EXPECT_EQ(slotObjects, expected);
}

TEST_F(Startup, AReturningProfileIsCreditedAndItsFreeSpinSeriesGoesOn) {
  // As the wheel trip leaves it: in a bonus game, two free spins pending.
  u->inBonusGame = true;
  u->inExternalBonusGame = true;
  u->isWheelScene = true;
  u->scatterSpinning = true;
  u->scattersLeft = 2;
  u->totalFreeCoins = 50;
  // Not part of the profile or the engine, so it carries over the scene load and has to be put
  // back to 0 at the end.
  WheelScore::coins = 300;
  const double before = u->coins;

  engine.LoadSceneNow(kPlomvaleSceneName);
  // The load made a new machine, so the fixture's pointer must be renewed before anything uses it;
  // u stays valid because the profile outlives the scene.
  m = engine.FindObjectOfType<OrventSlots>();
  ASSERT_EQ(FindProfile(engine), u);  // still the one profile
  run.RunFrames(1);

  // Only the wheel's 300 arrives now; the 50 already won in the series waits for its end.
  EXPECT_DOUBLE_EQ(u->coins, before + 300);
  EXPECT_FALSE(u->inBonusGame);
  EXPECT_FALSE(u->inExternalBonusGame);
  EXPECT_FALSE(u->isWheelScene);
  EXPECT_EQ(u->interstitialBonusCounter, 0);
  EXPECT_TRUE(m->freeSpinfire->activeSelf());
  EXPECT_EQ(m->background->GetComponent<eng::SpriteRenderer>()->sprite, m->freeSpinBackgroundImage);

  // Taken as a baseline because only the difference matters: the two pending spins must settle,
  // and a longer series passes too.
  const uint64_t settled = m->settledSpins();
  ASSERT_TRUE(run.RunUntil([&] { return !u->scatterSpinning && !m->spinning; }, 120));
  EXPECT_GE(m->settledSpins() - settled, 2u);
  EXPECT_EQ(u->totalFreeCoins, 0);
  EXPECT_GE(u->coins, before + 300 + 50);  // the series total, 50 and more, credited at its end
  WheelScore::coins = 0;
}

TEST(PlomvaleContent, AMalformedFileStopsTheSceneNamingFileAndField) {
  testing_support::TempDir dir("slots-bad-content");
  const auto path = dir.path() / "plomvale_bad_test.json";
  // Starting from the real content leaves one wrong value, text where a number belongs, so the
  // error can only be about that field.
  nlohmann::json doc = MachineDocument(eng::LoadJsonFile(DefaultSceneContentPath()));
  doc["machine"]["iconInfo"][3]["xFive"] = "lots";
  std::ofstream(path) << doc.dump();

  eng::Engine engine;
  eng::LogCapture log(engine.log());
  RegisterPlomvaleScene(engine, {path.string()});
  try {
    engine.LoadSceneNow(kPlomvaleSceneName);
    FAIL() << "the scene loaded";
  } catch (const eng::ContentError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("plomvale_bad_test.json"), std::string::npos) << what;
    EXPECT_NE(what.find("machine.iconInfo[3].xFive"), std::string::npos) << what;
  }
  EXPECT_TRUE(log.ContainsSubstring("machine.iconInfo[3].xFive"));
  // A load that throws must not leave a half-built machine in the scene.
  EXPECT_EQ(engine.FindObjectOfType<OrventSlots>(), nullptr);
}

TEST(PlomvaleContent, ShortFixedPositionArraysAreReportedOnceAtSceneStart) {
  eng::Engine engine;
  eng::LogCapture log(engine.log());
  RegisterPlomvaleScene(engine);
  engine.RegisterScene("Short", [](eng::Engine& e) {
    // Adding the component directly bypasses the content file, so its arrays stay as short as the
    // class leaves them.
    e.CreateGameObject("SlotCamera").AddComponent<OrventSlots>();  // nothing configured
  });
  engine.LoadSceneNow("Short");
  auto* m = engine.FindObjectOfType<OrventSlots>();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->configurationComplete());
  // Indices start at 0, so using sound 7 takes 8 entries, just as button 9 takes 10.
  EXPECT_TRUE(log.ContainsSubstring("sounds 1 to 7 need 8"));
  EXPECT_TRUE(log.ContainsSubstring("button 8 (double up) and button 9 (collect bonus) need 10"));
  eng::HeadlessRunner run(engine);
  run.RunFrames(3);
  m->Spin(0);  // no profile: refused, nothing read out of range
  EXPECT_FALSE(m->spinning);
}

}  // namespace
}  // namespace slots::testing
