// The dice-rolling engine through the real physics, headless: parsing a
// roll and placing its dice, releasing them 0.25 s apart, reading a die from
// its turn, the hop off an edge, summing the values, and finding the
// template and the material by their paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dice/dice.hpp"
#include "dice/dice_scene.hpp"
#include "dice/die.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/physics3d/physics3d.hpp"
#include "support/temp_dir.hpp"

namespace slots {
namespace {

class DiceEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    RegisterDiceScene(engine);
    world = engine.services().Find<eng::Physics3DWorld>();
    world->SetGravity({0, -60, 0});
    engine.random().Seed(11);
    engine.CreateGameObject("Table").AddComponent<eng::PlaneShape3D>();
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    Dice::ForgetEarlierRolls();
    Dice::matNames.clear();
    Dice::materials.clear();
  }

  // A d6 from the game's template, at rest on the table with `turn`.
  Die& RestingDie(eng::Vec3 turn, eng::Vec3 at = {0, 1.5f, 0}) {
    eng::GameObject* go = Dice::prefab(engine, "d6", "d6-red-dots", at, turn, {3, 3, 3});
    EXPECT_NE(go, nullptr);
    return *go->GetComponent<Die>();
  }

  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  eng::Physics3DWorld* world = nullptr;
};

TEST_F(DiceEngine, ARollQueuesItsCountOfDiceOfItsType) {
  struct Case {
    const char* roll;
    size_t queued;
  };
  const Case cases[] = {{"2d6", 2}, {"d6", 1}, {"0d6", 0}, {"2D6", 2}, {"6", 0}, {"x2d6", 0}, {"-1d6", 0}, {"3d6d8", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roll);
    Dice::Clear();
    Dice::rolling = false;
    Dice::Roll(engine, c.roll, "d6-red-dots", {0, 10, 5}, {0, -90, 0});
    EXPECT_TRUE(Dice::rolling);
    EXPECT_EQ(Dice::rollQueue.size(), c.queued);
    EXPECT_EQ(Dice::allDice.size(), c.queued);
    for (const RollingDie& rd : Dice::allDice) {
      EXPECT_EQ(rd.name, "d6");
      EXPECT_EQ(rd.mat, "d6-red-dots");
      ASSERT_TRUE(rd.gameObject);
      EXPECT_FALSE(rd.gameObject->activeSelf());  // hidden until released
      EXPECT_EQ(rd.gameObject->transform().localScale(), (eng::Vec3{3, 3, 3}));
      EXPECT_EQ(rd.gameObject->transform().position(), rd.spawnPoint);
      EXPECT_TRUE(rd.die);
    }
  }
}

TEST_F(DiceEngine, SpawnOffsetsAddUpOverTheDiceOfOneRoll) {
  Dice::Roll(engine, "4d6", "", {0, 10, 5}, {});
  ASSERT_EQ(Dice::allDice.size(), 4u);
  eng::Vec3 previous{0, 10, 5};
  for (const RollingDie& rd : Dice::allDice) {
    // Each die moves on from where the one before it stood: x by [-1, 1], y by [-2, 2].
    EXPECT_LE(std::fabs(rd.spawnPoint.x - previous.x), 1.0f);
    EXPECT_LE(std::fabs(rd.spawnPoint.y - previous.y), 2.0f);
    EXPECT_EQ(rd.spawnPoint.z, 5.0f);
    EXPECT_NE(rd.spawnPoint, previous);
    previous = rd.spawnPoint;
  }
}

TEST_F(DiceEngine, AMissingTemplateIsLoggedAndItsDiceLeftOut) {
  eng::LogCapture log(engine.log());
  Dice::Roll(engine, "2d7", "", {}, {});
  EXPECT_TRUE(Dice::allDice.empty());
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "Prefab d7 not found!"), 2);
}

TEST_F(DiceEngine, DiceLeaveTheQueueOneEveryQuarterSecondWithTheirImpulse) {
  engine.CreateGameObject("Dice").AddComponent<Dice>();
  run.SetStep(0.04);  // 0.24 s is not yet past the quarter second, 0.28 s is
  Dice::Roll(engine, "2d6", "", {0, 10, 5}, {0, -90, 0});
  eng::GameObject* first = Dice::allDice[0].gameObject.get();
  eng::GameObject* second = Dice::allDice[1].gameObject.get();
  run.RunFrames(6);
  EXPECT_FALSE(first->activeSelf());
  run.RunFrames(1);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(Dice::rollingDice.size(), 1u);
  EXPECT_EQ(Dice::rollQueue.size(), 1u);
  // Its body took the impulse (and gravity) from its first step.
  EXPECT_LT(first->GetComponent<eng::Rigidbody>()->velocity().y, -80.0f);
  run.RunFrames(6);
  EXPECT_FALSE(second->activeSelf());
  run.RunFrames(1);
  EXPECT_TRUE(second->activeSelf());
  EXPECT_TRUE(Dice::rollQueue.empty());
  EXPECT_TRUE(Dice::rolling);
  // Both come to rest on the table and the roll is over.
  run.RunSeconds(6);
  EXPECT_FALSE(Dice::rolling);
  EXPECT_TRUE(Dice::rollingDice.empty());
  for (const RollingDie& rd : Dice::allDice) {
    EXPECT_GE(rd.die->value, 1);
    EXPECT_LE(rd.die->value, 6);
  }
}

TEST_F(DiceEngine, ADieAtRestReadsTheSideFacingUp) {
  struct Case {
    eng::Vec3 turn;
    int32_t up;
  };
  // The turn that brings each side's direction to the top.
  const Case cases[] = {{{-90, 0, 0}, 1}, {{180, 0, 0}, 2}, {{0, 0, -90}, 3},
                        {{0, 0, 90}, 4},  {{0, 0, 0}, 5},    {{90, 0, 0}, 6}};
  float x = -12;
  std::vector<std::pair<Die*, int32_t>> dice;
  for (const Case& c : cases) {
    dice.push_back({&RestingDie(c.turn, {x, 1.5f, 0}), c.up});
    x += 5;
  }
  run.RunSeconds(1);
  for (auto [die, up] : dice) {
    SCOPED_TRACE(up);
    EXPECT_FALSE(die->rolling());
    EXPECT_EQ(die->value, up);
  }
}

TEST_F(DiceEngine, GetValueMatchesASideWithinTheMarginOnEveryAxis) {
  struct Case {
    eng::Vec3 hit;
    int32_t d6, d10;
  };
  const Case cases[] = {
      {{0, 1, 0}, 5, 0},                  // flat on a face
      {{0.3f, 0.9f, 0.3f}, 5, 5},         // a turned face, still within the margin
      {{0.707f, 0.707f, 0}, 0, 0},        // an edge: no side is clearly up
      {{0.577f, 0.577f, 0.577f}, 0, 9},   // a corner of a d6 (near a d10 side)
      {{0.45f, 0.893f, 0}, 0, 0},         // exactly at the margin does not count
      {{0.4f, -0.7f, 0.7f}, 0, 1},        // a d10 side
      {{-0.7f, -0.2f, -0.7f}, 0, 10},
  };
  eng::GameObject& go = engine.CreateGameObject("Dice");
  Die_d6& d6 = go.AddComponent<Die_d6>();
  Die_d10& d10 = go.AddComponent<Die_d10>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hit.x << " " << c.hit.y << " " << c.hit.z);
    d6.localHitNormalized = d10.localHitNormalized = c.hit;
    d6.GetValue();
    d10.GetValue();
    EXPECT_EQ(d6.value, c.d6);
    EXPECT_EQ(d10.value, c.d10);
  }
  EXPECT_EQ(d6.HitVector(7), eng::Vec3{});
  EXPECT_EQ(d10.HitVector(0), eng::Vec3{});
  EXPECT_EQ(Die().HitVector(1), eng::Vec3{});
}

TEST_F(DiceEngine, ADieOnItsEdgeReadsZeroThenHopsUpToThreeTimes) {
  // Leaning on a wall it reads 0; a hop brings it down on a face. (Rough
  // table and wall, so the lean holds until the hop.)
  engine.Find("Table")->GetComponent<eng::PlaneShape3D>()->material.friction = 4;
  eng::GameObject& wall = engine.CreateGameObject("Wall");
  wall.transform().SetPosition({-3.12f, 5, 0});
  auto& face = wall.AddComponent<eng::BoxShape3D>();
  face.size = {2, 10, 10};
  face.material.friction = 4;
  Die& balanced = RestingDie({0, 0, 55}, {0, 2.15f, 0});
  // Wedged in a trough of two slopes it stays on its edge, hop after hop.
  for (float side : {-1.0f, 1.0f}) {
    eng::GameObject& slope = engine.CreateGameObject("Slope");
    slope.transform().SetPosition({20 + side * 2.5f, 2.5f, 0});
    slope.transform().SetEulerAngles({0, 0, -side * 45});
    slope.AddComponent<eng::BoxShape3D>().size = {1, 10, 10};
  }
  Die& wedged = RestingDie({0, 0, 45}, {20, 3.0f, 0});
  run.RunSeconds(1.5);
  for (Die* die : {&balanced, &wedged}) {
    EXPECT_FALSE(die->rolling());
    EXPECT_EQ(die->value, 0);
    Dice::rollingDice.push_back({&die->gameObject(), die, "d6", "", {}, {}});
  }
  EXPECT_TRUE(Dice::IsRolling());  // both hop
  EXPECT_EQ(balanced.nudges, 1);
  EXPECT_EQ(wedged.nudges, 1);
  for (int i = 0; i < 60 * 12 && Dice::IsRolling(); ++i) run.RunFrames(1);
  EXPECT_FALSE(Dice::IsRolling());
  EXPECT_GE(balanced.value, 1);
  EXPECT_EQ(balanced.nudges, 1);
  EXPECT_EQ(wedged.value, 0);  // its 0 stands after the third hop
  EXPECT_EQ(wedged.nudges, Die::kMaxNudges);
}

TEST_F(DiceEngine, ValueIsTheMultipliedSumOfTheDiceOfAType) {
  Dice::Roll(engine, "2d6", "", {}, {});
  ASSERT_EQ(Dice::allDice.size(), 2u);
  Dice::allDice[0].die->value = 3;
  Dice::allDice[1].die->value = 5;
  EXPECT_EQ(Dice::Value(""), 8000);
  EXPECT_EQ(Dice::Value("d6"), 8000);
  EXPECT_EQ(Dice::Value("d10"), 0);
  Dice::allDice[1].die->value = 0;  // on an edge
  EXPECT_EQ(Dice::Value(""), 3000);
  // Clear takes the dice away, and their values with them.
  eng::GameObject* go = Dice::allDice[0].gameObject.get();
  Dice::Clear();
  EXPECT_FALSE(go->alive());
  EXPECT_EQ(Dice::Value(""), 0);
  EXPECT_FALSE(Dice::rolling);
}

TEST_F(DiceEngine, TheMaterialComesFromItsTypesFolderThenFromMaterialsThenFromTheCache) {
  testing_support::TempDir dir("dice_materials");
  auto write = [&](const std::string& path, const std::string& colour) {
    const auto file = dir.path() / "resources" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"({"material": {"name": "m", "color": )" << colour << "}}";
  };
  write("Materials/d6/d6-red-dots.json", "[1, 0, 0, 1]");
  write("Materials/d6-red-dots.json", "[0, 0, 1, 1]");
  write("Materials/x6-blue.json", "[0, 0, 1, 1]");
  write("Materials/d6/d6-bad.json", "[1, 0, 0]");
  engine.resources().SetRoot(dir.path());

  auto m = Dice::material(engine, "d6-red-dots");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->color, (eng::Color{1, 0, 0, 1}));  // the folder d6 first
  std::filesystem::remove(dir.path() / "resources/Materials/d6/d6-red-dots.json");
  std::filesystem::remove(dir.path() / "resources/Materials/d6-red-dots.json");
  m = Dice::material(engine, "d6-red-dots");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->color, (eng::Color{1, 0, 0, 1}));  // from the cache
  EXPECT_EQ(Dice::matNames.size(), 1u);

  // A type not starting with "d" is looked up in Materials/ only.
  m = Dice::material(engine, "x6-blue");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->color, (eng::Color{0, 0, 1, 1}));
  // Found nowhere: nothing, and nothing cached; a broken file is told in the log.
  eng::LogCapture log(engine.log());
  EXPECT_FALSE(Dice::material(engine, "d6-missing"));
  EXPECT_FALSE(Dice::material(engine, "d6-bad"));
  EXPECT_EQ(Dice::matNames.size(), 2u);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines()[0].find("Materials/d6/d6-bad"), std::string::npos) << log.lines()[0];
}

TEST_F(DiceEngine, TheDirectPathServesWhenTheTypesFolderHasNone) {
  testing_support::TempDir dir("dice_materials_direct");
  std::filesystem::create_directories(dir.path() / "resources/Materials");
  std::ofstream(dir.path() / "resources/Materials/d6-red-dots.json")
      << R"({"material": {"name": "m", "color": [0, 1, 0, 1]}})";
  engine.resources().SetRoot(dir.path());
  const auto m = Dice::material(engine, "d6-red-dots");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->color, (eng::Color{0, 1, 0, 1}));
}

TEST_F(DiceEngine, ADieGetsTheMaterialItWasMadeWithOrNoneWhenItIsMissing) {
  eng::GameObject* red = Dice::prefab(engine, "d6", "d6-red-dots", {}, {}, {3, 3, 3});
  eng::GameObject* none = Dice::prefab(engine, "d6", "d6-nowhere", {10, 0, 0}, {}, {3, 3, 3});
  ASSERT_TRUE(red && none);
  const auto& mats = red->GetComponent<eng::MeshRenderer>()->materials;
  ASSERT_EQ(mats.size(), 1u);
  EXPECT_EQ(mats[0].mainTexture.name, "d6_red_dots");
  EXPECT_TRUE(none->GetComponent<eng::MeshRenderer>()->materials.empty());
  EXPECT_EQ(red->name, "Prefabs/d6(Clone)");
}

}  // namespace
}  // namespace slots
