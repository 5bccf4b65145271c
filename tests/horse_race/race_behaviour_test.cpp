// The race as its behaviours run it on a small stage: the backed horse's
// winnings, places handed out in list order, the results list, the one wait
// before the collect control, the back key, the runners' speed draws, the
// camera, the minimap, the track and the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "horse_race/finish_text.hpp"
#include "horse_race/fit_to_camera.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/input.hpp"
#include "race_fixture.hpp"

namespace slots::testing {
namespace {

// Drives the race controller and its helper behaviours frame by frame and checks what they leave
// in labels, panels, positions and the static BetScore. A typical race test starts a race, parks
// the runners far behind, then moves chosen ones over the line, so the finishing order comes from
// the test and not from the drawn speeds. The parking has to come before the crossings, because
// both write newPos.x and the later write wins. The horses array keeps the stage order fixed at
// Load, while the controller sorts its own HorsesInfo, so an index here names the same runner
// throughout a race.
class HorseRace : public RaceStage {
 protected:
  // Far behind: it will not reach the line while a test waits.
  void HoldBack(size_t i) { horses[i]->newPos.x = -200; }
  // An empty list parks all six. At the top target speed of 4 a runner needs over 50 s to come
  // back from -200, longer than the waits in these tests.
  void HoldBackAllBut(std::initializer_list<size_t> keep) {
    for (size_t i = 0; i < horses.size(); ++i)
      if (std::find(keep.begin(), keep.end(), i) == keep.end()) HoldBack(i);
  }
};

TEST_F(HorseRace, TheBackedHorsesPlaceSetsTheWinnings) {
  const struct {
    int place;
    double coins;
    const char* label;
  } cases[] = {{1, 10000, "10000 COINS "}, {2, 5000, "5000 COINS "}, {3, 2000, "2000 COINS "},
               {4, 1000, "1000 COINS "},   {5, 1000, "1000 COINS "}, {6, 1000, "1000 COINS "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    // BetScore is static and outlives the scene, so without this the previous case's winnings
    // would still be there when the check before the backed horse's crossing expects 0.
    BetScore::coins = 0;  // as the slot leaves it
    Load();
    game->ButtonHorseGreen();  // index 2
    ASSERT_TRUE(game->IsStarted);
    EXPECT_EQ(game->playerHorse.get(), horses[2]);
    EXPECT_FALSE(Shown(game->ButtonHorseOff));
    HoldBackAllBut({});
    // Others first, one frame each, then the backed horse.
    size_t other = 0;
    // Fills the places ahead of the backed horse, stepping over index 2. For place 4 the runners
    // 0, 1 and 3 cross first, and for place 6 it is 0, 1, 3, 4 and 5.
    for (int p = 1; p < c.place; ++p) {
      if (other == 2) ++other;
      CrossAndRun({other++});
    }
    EXPECT_EQ(BetScore::coins, 0);  // not yet: the backed horse is still running
    CrossAndRun({2});
    EXPECT_EQ(horses[2]->Place, c.place);
    // The stake here is 1000, so first place pays 1000 x 10, second x 5, third x 2 and the rest x
    // 1.
    EXPECT_DOUBLE_EQ(BetScore::coins, c.coins);
    EXPECT_FLOAT_EQ(game->PlayerWins, static_cast<float>(c.coins));
    EXPECT_EQ(Label(6), c.label);  // written with the backed horse's own line
    EXPECT_TRUE(game->IsEnded);
    EXPECT_TRUE(Shown(game->TextOn));
  }
}

// In bet mode the stake is whatever BetScore::coins holds when the scene starts, so both statics
// must be set before Load. The result then overwrites the same field: 300 staked on fourth place
// leaves 0, and 300 on second place leaves 300 x 5 = 1500.
TEST_F(HorseRace, BetModeStakesTheHandedOverCoinsAndPaysNothingBelowThird) {
  BetScore::isBetGame = true;
  BetScore::coins = 300;
  Load();
  EXPECT_FLOAT_EQ(Game::PlayerCredits, 300);
  EXPECT_DOUBLE_EQ(game->betScore.tempCoins, 300);
  game->StartRace(0);
  HoldBackAllBut({});
  CrossAndRun({1, 2, 3});
  CrossAndRun({0});
  EXPECT_EQ(horses[0]->Place, 4);
  EXPECT_DOUBLE_EQ(BetScore::coins, 0);

  BetScore::isBetGame = true;
  // The lost race left 0 here, so the stake has to be put back before the scene loads again.
  BetScore::coins = 300;
  Load();
  game->StartRace(5);
  HoldBackAllBut({});
  CrossAndRun({1});
  CrossAndRun({5});
  EXPECT_DOUBLE_EQ(BetScore::coins, 1500);
}

TEST_F(HorseRace, HorsesCrossingInOneFrameArePlacedInListOrder) {
  game->StartRace(0);
  HoldBackAllBut({});
  // The order inside the braces has no effect, since both positions are set before a frame runs.
  // Runner 1 stands before runner 3 in the controller's list and so gets the better place.
  CrossAndRun({3, 1});
  EXPECT_EQ(horses[1]->Place, 1);
  EXPECT_EQ(horses[3]->Place, 2);
  // The list is now sorted by place: finished first, the rest in their old order.
  ASSERT_EQ(game->HorsesInfo[0].HorseScripts.get(), horses[1]);
  ASSERT_EQ(game->HorsesInfo[1].HorseScripts.get(), horses[3]);
  ASSERT_EQ(game->HorsesInfo[2].HorseScripts.get(), horses[0]);
  // The list now reads 1, 3, 0, 2, 4, 5, so these three take places 3, 4 and 5 in the order 0, 4,
  // 5. Runner 2 stays out, which is why the sixth label is still empty.
  CrossAndRun({5, 4, 0});
  EXPECT_EQ(horses[0]->Place, 3);
  EXPECT_EQ(horses[4]->Place, 4);
  EXPECT_EQ(horses[5]->Place, 5);
  // The counter holds the next place to hand out: five runners are in, so it stands at 6.
  EXPECT_EQ(game->tmp, 6);
  EXPECT_EQ(Label(0), "1st Cyan");
  EXPECT_EQ(Label(1), "2nd Pink");
  EXPECT_EQ(Label(2), "<color=lime>3rd Blue</color>");
  EXPECT_EQ(Label(3), "4th Red");
  EXPECT_EQ(Label(4), "5th Yellow");
  EXPECT_EQ(Label(5), "");
  EXPECT_EQ(Label(6), "2000 COINS ");
}

// The collect control comes once, 3 s after the backed horse has its place
// and five runners are in; never while the backed horse still runs.
TEST_F(HorseRace, TheCollectControlWaitsForTheBackedHorseAndFiveFinishers) {
  struct Case {
    const char* what;
    std::vector<std::vector<size_t>> crossings;  // frames of crossings before the wait
    // False where the backed horse is still running after the five others are in; that case goes
    // on to bring it home and waits a second time.
    bool offeredBeforeLast;
  };
  const Case cases[] = {
      {"backed horse first", {{0}, {1}, {2}, {3}, {4}}, true},
      {"backed horse fifth", {{1}, {2}, {3}, {4}, {0}}, true},
      {"backed horse last", {{1}, {2}, {3}, {4}, {5}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BetScore::coins = 0;
    Load();
    game->StartRace(0);
    HoldBackAllBut({});
    for (const auto& frame : c.crossings) {
      for (size_t i : frame) CrossLine(i);
      run.RunFrames(2);
    }
    // The last crossing was noticed at most two frames ago, so about 2.93 s of the 3 s have passed
    // at most. The further 0.2 s takes the wait past its end.
    run.RunSeconds(2.9);
    EXPECT_FALSE(Shown(game->buttoncollect));
    EXPECT_FALSE(game->collectOffered());
    run.RunSeconds(0.2);
    EXPECT_EQ(Shown(game->buttoncollect), c.offeredBeforeLast);
    if (c.offeredBeforeLast) {
      EXPECT_FALSE(Shown(game->TextOn));
      EXPECT_TRUE(Shown(game->youWinText));
    }
    // A longer look shows that the offer stays once made, and that time alone does not bring it
    // while the backed horse is out. At 4 units a second the parked horse covers about 32 of its
    // 200 units by then.
    run.RunSeconds(5);
    EXPECT_EQ(Shown(game->buttoncollect), c.offeredBeforeLast);  // nothing else comes or goes
    if (!c.offeredBeforeLast) {
      EXPECT_DOUBLE_EQ(BetScore::coins, 0);
      CrossAndRun({0});
      EXPECT_EQ(horses[0]->Place, 6);
      EXPECT_DOUBLE_EQ(BetScore::coins, 1000);  // x1 for the last place, not the 0 of leaving early
      // The wait starts afresh from the backed horse's own crossing; the seconds that passed after
      // the fifth finisher do not count towards it.
      run.RunSeconds(2.8);
      EXPECT_FALSE(Shown(game->buttoncollect));
      run.RunSeconds(0.3);
      EXPECT_TRUE(Shown(game->buttoncollect));
      EXPECT_TRUE(game->collectOffered());
    }
  }
}

TEST_F(HorseRace, TheBackKeyLeavesOnlyWhileCollectIsOffered) {
  game->StartRace(1);
  HoldBackAllBut({});
  engine.input().InjectKey(eng::Key::Escape);
  run.RunFrames(3);
  EXPECT_EQ(engine.activeScene(), "RaceStage");  // before the start's result
  // Runner 1 is the backed one and crosses first, which gives the 10000 checked at the end. Four
  // finishers are one short of the five that start the wait.
  for (size_t i : {1, 0, 2, 3}) CrossAndRun({i});
  engine.input().InjectKey(eng::Key::Escape);
  run.RunFrames(3);
  EXPECT_EQ(engine.activeScene(), "RaceStage");  // placed, but the way home is not open yet
  CrossAndRun({4});
  run.RunSeconds(3.1);
  ASSERT_TRUE(game->collectOffered());
  engine.input().InjectKey(eng::Key::Escape);
  run.RunFrames(3);
  EXPECT_EQ(engine.activeScene(), "Plomvale");
  EXPECT_DOUBLE_EQ(BetScore::coins, 10000);  // the result travels home
}

TEST_F(HorseRace, CollectLoadsTheSlotAndAPressedButtonStartsOneRaceOnly) {
  game->ButtonHorseYellow();
  game->ButtonHorseBlue();  // the buttons are gone; the backing stands
  EXPECT_EQ(game->playerHorse.get(), horses[5]);
  // Once a race is on, a further start is ignored whatever its index, even one outside the list.
  game->StartRace(9);
  // Back itself does not ask whether collect is offered: called directly it leaves in mid-race.
  // The waiting rule applies to the back key.
  game->Back();
  run.RunFrames(1);
  EXPECT_EQ(engine.activeScene(), "Plomvale");
}

TEST_F(HorseRace, BackingAHorseThatIsNotThereIsRefused) {
  // The nearest wrong values on either side of the valid 0 to 5. A refusal leaves IsStarted false,
  // so the second index meets the same fresh state as the first.
  for (int index : {-1, 6}) {
    game->StartRace(index);
    EXPECT_FALSE(game->IsStarted);
  }
  EXPECT_TRUE(log.ContainsSubstring("Game: no horse 6 to back"));
}

// Target speeds lie in [1.75, 4.0] and hold 1.15 to 3.25 s, from the first
// frame on, before the race starts too.
TEST_F(HorseRace, TargetSpeedsAndTheirHoldsStayInTheirRanges) {
  // A hold can be measured no finer than one frame, so the step is made small: at 0.005 s the
  // error stays far below the 0.1 s margins used below.
  run.SetStep(0.005);
  std::array<float, 6> last{};
  std::array<double, 6> since{};
  for (size_t i = 0; i < 6; ++i) last[i] = horses[i]->newVelocity;
  double shortest = 1e9, longest = 0;
  float lowest = 1e9f, highest = 0;
  for (int frame = 0; frame < 40000; ++frame) {  // 200 s
    run.RunFrames(1);
    for (size_t i = 0; i < 6; ++i) {
      since[i] += 0.005;
      const float v = horses[i]->newVelocity;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
      // A changed value marks a new draw, and the time since the last change is the length of the
      // hold. Two equal draws in a row would be counted as one long hold.
      if (v != last[i]) {
        shortest = std::min(shortest, since[i]);
        longest = std::max(longest, since[i]);
        since[i] = 0;
        last[i] = v;
      }
    }
  }
  EXPECT_GE(lowest, 1.75f);
  EXPECT_LE(highest, 4.0f);
  // With holds of 1.15 to 3.25 s, six runners make roughly 370 to 1040 draws in 200 s, enough to
  // come near both ends. The fixture's fixed seed makes the outcome repeatable.
  EXPECT_LT(lowest, 1.85f);   // the whole range comes up
  EXPECT_GT(highest, 3.9f);
  EXPECT_GE(shortest, 1.15 - 1e-6);
  EXPECT_LE(longest, 3.25 + 0.005 + 1e-6);  // ends on the frame that reaches it
  EXPECT_LT(shortest, 1.25);
  EXPECT_GT(longest, 3.15);
  EXPECT_EQ(horses[0]->transform().position().x, 0);  // drawing, but standing
}

TEST_F(HorseRace, ARunnerEasesMovesAndStopsAtTheEndOfTheTrack) {
  EXPECT_FLOAT_EQ(engine.FindObjectOfType<TrackManager>()->trackWidth, 14);
  game->StartRace(0);
  Horse& h = *horses[3];
  // Read before the frame runs. The target is held for at least 1.15 s and is a few frames old at
  // most, so the coming frame still eases towards this value.
  const float target = h.newVelocity;
  run.RunFrames(1);
  // From standing, the speed gains the gap to the target times frame time times 0.5, and the move
  // then uses the new speed. A target of 3 gives 0.025 after one frame and a step of 0.025 / 60.
  EXPECT_NEAR(h.Velocity, target * (1.0f / 60) * 0.5f, 1e-5f);
  EXPECT_NEAR(h.transform().position().x, h.Velocity / 60, 1e-5f);
  EXPECT_FLOAT_EQ(h.collisionSphere.Center.x, h.transform().position().x);
  // Completion is measured at the nose, 0.5 ahead of the centre, over the 10 units between the
  // lines. At x = 14 the plain ratio would be 1.45, hence the clamped 1 further down.
  EXPECT_NEAR(h.TrackCompletionPercentage(), (0.5f + h.transform().position().x) / 10, 1e-5f);
  h.newPos.x = 14;
  run.RunFrames(1);
  ASSERT_TRUE(h.stoppedForGood());
  const float at = h.transform().position().x;
  run.RunFrames(30);
  EXPECT_EQ(h.transform().position().x, at);
  EXPECT_FLOAT_EQ(h.TrackCompletionPercentage(), 1);
}

TEST_F(HorseRace, TheCameraWaitsThenFollowsWithCappedSpeedChanges) {
  eng::Transform& cam = follower->transform();
  run.RunFrames(10);
  EXPECT_EQ(follower->horse.get(), nullptr);
  game->StartRace(4);
  ASSERT_EQ(follower->horse.get(), horses[4]);
  // Just short of the camera, which stands at x = 3. The runner is still so slow that one frame
  // adds less than 0.001, so it cannot pass the camera by itself.
  horses[4]->newPos.x = 2.99f;
  run.RunFrames(1);
  EXPECT_FALSE(follower->startFollowing);
  horses[4]->newPos.x = 3.5f;
  run.RunFrames(1);
  ASSERT_TRUE(follower->startFollowing);
  EXPECT_FLOAT_EQ(cam.position().x, horses[4]->transform().position().x);
  horses[4]->newPos.x = 8;  // leaps ahead: the camera only speeds up by 30 % a frame
  for (int f = 0; f < 8; ++f) {
    const float before = follower->cameraSpeed;
    run.RunFrames(1);
    // The cap is taken from the speed before the frame, so it grows as the camera speeds up: from
    // 2 the next speed is at most 2.6, then 3.38.
    EXPECT_LE(std::fabs(follower->currentSpeedChange), before * 0.3f + 1e-5f);
    EXPECT_FLOAT_EQ(follower->cameraSpeed, before + follower->currentSpeedChange);
  }
  // A frame that takes no time leaves the camera as it was.
  const eng::Vec3 before = cam.position();
  const float speed = follower->cameraSpeed;
  // The speed the camera needs is distance over frame time, so a zero frame must be left out or
  // the division would spoil cameraSpeed for the frames after it.
  engine.Step(0);
  EXPECT_EQ(cam.position().x, before.x);
  EXPECT_EQ(follower->cameraSpeed, speed);
  EXPECT_TRUE(std::isfinite(follower->cameraSpeed));
  // At the finish line it stops there for good.
  horses[4]->newPos.x = 13;
  run.RunFrames(240);
  EXPECT_FLOAT_EQ(cam.position().x, 10);
  EXPECT_FALSE(follower->enabled());
}

TEST_F(HorseRace, TheMinimapShowsEveryRunnerWhileTheRaceRuns) {
  run.RunFrames(1);
  EXPECT_TRUE(engine.gui().drawList().All(eng::GuiCommandKind::Box).empty());
  game->StartRace(0);
  horses[2]->newPos.x = 4.5f;  // completion (0.5 + 4.5 + step) / 10
  run.RunFrames(1);
  const eng::GuiDrawList& list = engine.gui().drawList();
  // The minimap is laid out on a 480 x 800 page and stretched to the 600 x 1024 screen, by 1.25
  // across and 1.28 down.
  const float sx = 600.0f / 480, sy = 1024.0f / 800;
  const auto groups = list.All(eng::GuiCommandKind::Group);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_FLOAT_EQ(groups[0]->rect.x, 2 * sx);
  EXPECT_FLOAT_EQ(groups[0]->rect.y, 2 * sy);
  EXPECT_FLOAT_EQ(groups[0]->rect.width, 476 * sx);
  EXPECT_FLOAT_EQ(groups[0]->rect.height, 60 * sy);
  const auto boxes = list.All(eng::GuiCommandKind::Box);
  ASSERT_EQ(boxes.size(), 6u);
  // Six rows share the 60 high group with five gaps of 4 between them, which leaves 34 / 6, about
  // 5.67, for each box.
  const float size = (60.0f - 6 - 20) / 6;
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Horse& h = *game->HorsesInfo[i].HorseScripts;
    const float x = 2.4f + (480 - 4.8f - size - 6) * h.TrackCompletionPercentage();
    const float y = 4 + static_cast<float>(i) * (size + 4);
    // Boxes are drawn inside the group but recorded in screen coordinates, so the group's own
    // offset of 2 is added before scaling.
    EXPECT_NEAR(boxes[i]->rect.x, (2 + x) * sx, 1e-3f);
    EXPECT_NEAR(boxes[i]->rect.y, (2 + y) * sy, 1e-3f);
    EXPECT_NEAR(boxes[i]->rect.width, size * sx, 1e-4f);
    EXPECT_NEAR(boxes[i]->rect.height, size * sy, 1e-4f);
    EXPECT_EQ(boxes[i]->backgroundTint, h.MinimapColor * h.MinimapColor);  // colour x background colour
    EXPECT_EQ(boxes[i]->style, "MinimapItem");
  }
  // Runner 2 is about halfway and runner 0 is at 0.05 of the course, which puts their boxes near
  // 295 and 35 on the screen.
  EXPECT_GT(boxes[2]->rect.x, boxes[0]->rect.x + 100);
}

TEST_F(HorseRace, TheTrackLaysItsPiecesEndToEnd) {
  auto& track = engine.CreateGameObject("Track2");
  const float widths[] = {4, 6, 5};
  for (int i = 0; i < 3; ++i) {
    auto& p = engine.CreateGameObject("P" + std::to_string(i), &track.transform());
    // Only the first piece has a meaningful x. The others start at 50 and every piece at z = 3, so
    // the expected values show that LayOut really moved them.
    p.transform().SetLocalPosition({i == 0 ? -2.0f : 50.0f, 1, 3});
    p.AddComponent<eng::SpriteRenderer>().sprite = eng::Sprite("race_track", {widths[i], 3});
  }
  engine.CreateGameObject("NoPicture", &track.transform());
  TrackManager& m = track.AddComponent<TrackManager>();
  m.LayOut();
  EXPECT_FLOAT_EQ(m.trackWidth, 15);
  // Each left edge is the previous one plus its width: -2 + 4 = 2, 2 + 6 = 8, 8 + 5 = 13. The
  // child without a picture adds no width, yet is still placed at the end and lifted to y = 1.
  const float xs[] = {-2, 2, 8, 13};
  for (size_t i = 0; i < 4; ++i) {
    const eng::Vec3 p = track.transform().GetChild(i)->localPosition();
    EXPECT_FLOAT_EQ(p.x, xs[i]);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, 0);
  }
}

TEST_F(HorseRace, TheBackgroundFitsTheViewFromItsLeftEdge) {
  eng::Camera* cam = engine.mainCamera();
  cam->orthographicSize = 5;
  const struct {
    int w, h;
    eng::Vec2 picture;
  } cases[] = {{600, 1024, {10, 20}}, {600, 1024, {40, 8}}, {1024, 600, {10, 10}}};
  for (const auto& c : cases) {
    engine.screen().width = c.w;
    engine.screen().height = c.h;
    auto& go = engine.CreateGameObject("Bg");
    go.AddComponent<eng::SpriteRenderer>().sprite = eng::Sprite("race_background", c.picture);
    go.AddComponent<FitToCamera>().Fit();
    const float half = 5.0f * static_cast<float>(c.w) / static_cast<float>(c.h);
    const float s = go.transform().localScale().x;
    // The larger ratio wins, so the picture covers the view in both directions. On 600 x 1024 the
    // view is about 5.86 x 10: a 10 x 20 picture scales by 0.586 for the width, a 40 x 8 one by
    // 1.25 for the height and runs over on the right.
    EXPECT_FLOAT_EQ(s, std::max(2 * half / c.picture.x, 10 / c.picture.y));
    EXPECT_FLOAT_EQ(go.transform().localScale().y, s);
    const eng::Vec3 p = go.transform().position();
    const eng::Vec3 camAt = cam->transform().position();
    EXPECT_NEAR(p.x - s * c.picture.x / 2, camAt.x - half, 1e-4f);  // left edges meet
    EXPECT_GE(s * c.picture.x, 2 * half - 1e-4f);
    EXPECT_GE(s * c.picture.y, 10 - 1e-4f);
    EXPECT_EQ(p.y, camAt.y);
    EXPECT_EQ(p.z, camAt.z);
    engine.DestroyImmediate(&go);
  }
}

TEST_F(HorseRace, TheFinishTextBoardWritesSixRowsOrLogsWithoutAController) {
  // The board looks for its label under the name "Textfinis", so the template has to build a child
  // called exactly that.
  engine.RegisterTemplate({"FinishRow", [](eng::GameObject& row) {
                             auto& label = row.engine().CreateGameObject("Textfinis", &row.transform());
                             label.AddComponent<eng::UiText>();
                           }});
  auto& board = engine.CreateGameObject("Board");
  board.AddComponent<FinishText>().textTemplate = engine.FindTemplate("FinishRow");
  run.RunFrames(1);
  ASSERT_EQ(board.transform().childCount(), 6u);
  // Nobody has finished, so the unset place is written as a number. The six rows carry the same
  // text because each one is filled from the first Horse found.
  const Horse* first = engine.FindObjectOfType<Horse>();
  for (eng::Transform* row : board.transform().children())
    EXPECT_EQ(row->Find("Textfinis")->gameObject().GetComponent<eng::UiText>()->text,
              "2147483647th" + first->Name);
  EXPECT_FALSE(log.Contains("Prazna"));

  // Removes the controller at once, before the second board's first frame. The runners hang under
  // another object and stay, so the missing controller alone makes the difference.
  engine.DestroyImmediate(&game->gameObject());
  auto& lone = engine.CreateGameObject("LoneBoard");
  lone.AddComponent<FinishText>().textTemplate = engine.FindTemplate("FinishRow");
  run.RunFrames(1);
  EXPECT_TRUE(log.Contains("Prazna"));
  EXPECT_EQ(lone.transform().childCount(), 0u);
}

}  // namespace
}  // namespace slots::testing
