// One profile per run: created from its template once, found by name or tag,
// kept across scene loads; the hand-off values it carries.
#include <string>

#include <gtest/gtest.h>

#include "profile/handoff.hpp"
#include "profile/profile_services.hpp"
#include "profile_fixture.hpp"

namespace {

using profile_test::Launch;

int ProfilesIn(const eng::Engine& engine) {
  int n = 0;
  for (eng::GameObject* go : engine.AllObjects()) n += static_cast<int>(go->GetComponents<slots::UserData>().size());
  return n;
}

TEST(FindProfile, CreatedOnceFromItsTemplateAndFoundByNameThenTag) {
  Launch launch;
  launch.engine.RegisterScene("Plomvale", [](eng::Engine& e) { e.CreateGameObject("SlotCamera"); });
  launch.engine.LoadSceneNow("Plomvale");
  EXPECT_EQ(slots::FindProfile(launch.engine), nullptr);

  slots::UserData& p = launch.Profile();
  eng::GameObject& go = p.gameObject();
  EXPECT_EQ(go.name, "UserData(Clone)");
  EXPECT_EQ(go.tag, "Player");
  EXPECT_EQ(slots::FindProfile(launch.engine), &p);
  // Its displays travel with it, under the names the bonus scenes hide.
  for (const char* child : {"CoinInfo", "ExpInfo", "LevelInfo"}) {
    ASSERT_NE(launch.engine.Find(child), nullptr) << child;
    EXPECT_TRUE(launch.engine.Find(child)->transform().IsChildOf(go.transform())) << child;
  }

  // Scene loads keep it; asking again never makes a second one.
  launch.engine.LoadSceneNow("Plomvale");
  EXPECT_EQ(&launch.Profile(), &p);
  EXPECT_EQ(ProfilesIn(launch.engine), 1);
  EXPECT_EQ(launch.store->cache.GetInt("ReviewCounter", 0), 2);  // created once

  go.name = "Renamed";
  EXPECT_EQ(slots::FindProfile(launch.engine), &p);  // by the tag "Player"
  go.SetActive(false);
  EXPECT_EQ(slots::FindProfile(launch.engine), nullptr);  // lookups see active objects only
  EXPECT_EQ(&launch.Profile(), &p);                       // yet it is still the one profile
  EXPECT_EQ(ProfilesIn(launch.engine), 1);
}

TEST(FindProfile, ASecondInstanceIsRemovedBeforeItTouchesTheStore) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  launch.store->writes.clear();
  slots::UserDataTemplateConfig config;
  config.notifications = &launch.notes;
  launch.engine.Instantiate(slots::UserDataTemplate(config));
  EXPECT_TRUE(launch.capture.Contains("warning: UserData already exists; the duplicate profile is removed"));
  EXPECT_TRUE(launch.store->writes.empty());
  launch.run.RunFrames(1);
  EXPECT_EQ(ProfilesIn(launch.engine), 1);
  EXPECT_EQ(slots::FindProfile(launch.engine), &p);
}

TEST(FindProfile, TheRegisteredAdvertisementBehaviourIsAddedToTheProfile) {
  struct AdsStandIn : eng::Behaviour {};
  slots::profileServices().addAds = [](eng::GameObject& go) -> eng::Behaviour* {
    return &go.AddComponent<AdsStandIn>();
  };
  Launch launch;
  slots::UserData& p = launch.Profile();
  slots::profileServices().addAds = nullptr;
  ASSERT_TRUE(p.ads);
  EXPECT_EQ(p.ads.get(), p.gameObject().GetComponent<AdsStandIn>());
}

TEST(HandOff, ValuesAreSharedByEveryInstance) {
  slots::Score score;
  slots::Score::coins = 1234.99;
  EXPECT_EQ(score.getCoins(), 1234);
  EXPECT_EQ(score.tempCoins, 1234);
  slots::Score::coins = 1e300;  // truncation saturates instead of overflowing
  EXPECT_EQ(score.getCoins(), 2147483647);

  slots::WheelScore writer, reader;
  writer.setCoins(250.5);
  EXPECT_EQ(reader.getCoins(), 250.5);
  EXPECT_EQ(reader.tempCoins, 250.5);

  Launch launch;
  slots::UserData& p = launch.Profile();
  slots::MemoryScore dice;
  dice.setCoins(75);
  EXPECT_EQ(p.memoryScore.getCoins(), 75);
  slots::BetScore::isBetGame = false;
  p.betScore.setCoins(16777217);
  EXPECT_EQ(slots::BetScore::coins, 16777217.0);
  EXPECT_EQ(slots::DefData::mainScene, "Plomvale");

  slots::Score::coins = slots::WheelScore::coins = slots::MemoryScore::coins = slots::BetScore::coins = 0;
}

}  // namespace
