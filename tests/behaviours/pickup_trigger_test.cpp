// PickupTrigger: the tagged object walking in takes it; anything else passes.
#include "behaviour_fixture.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/behaviours/pickup_trigger.hpp"
#include "platform/engine/physics.hpp"

using namespace eng;

namespace {

// Stands in for whatever a pickup pays into. The count goes up only through AddCoin, so coins
// tells how many messages reached this object.
struct Pocket final : Behaviour {
  int coins = 0;
  void AddCoin() { ++coins; }
  // PickupTrigger finds its message by name, so "AddCoin" must be listed here. A name missing from
  // the table gives the warning the last test expects.
  const Operations* operations() const override {
    // Static, so the table is built on the first call and shared by each Pocket. The pointer
    // returned stays valid after the call.
    static const Operations ops = Operations().Add("AddCoin", &Pocket::AddCoin);
    return &ops;
  }
};

struct Pickup : slots_test::BehaviourTest {
  // Starts five units left of where PassOver meets the coin, so the frame run before the first
  // pass finds the two apart.
  GameObject& Walker(const std::string& tag) {
    auto& go = e.CreateGameObject("walker");
    go.tag = tag;
    go.transform().SetPosition({-5, 0, 0});
    go.AddComponent<BoxCollider2D>();
    go.AddComponent<Pocket>();
    return go;
  }
  GameObject& Coin() {
    auto& go = e.CreateGameObject("coin");
    go.AddComponent<BoxCollider2D>().isTrigger = true;
    return go;
  }
  AudioSource& Jingle() {
    auto& s = e.CreateGameObject("sounds").AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = {"coin_jingle", 0.5f};
    return s;
  }
  // Walks in over the coin (one frame there), then out again.
  void PassOver(GameObject& walker) {
    // Each position gets its own frame. Without the one outside, a second pass would not be a new
    // entry, and the last case could not count 2.
    walker.transform().SetPosition({0, 0, 0});
    Frames(1);
    walker.transform().SetPosition({-5, 0, 0});
    Frames(1);
  }
};

}  // namespace

TEST_F(Pickup, TheTaggedObjectTakesItAndNothingElseDoes) {
  struct Case {
    const char* what;
    const char* walkerTag;
    bool toReceiver;
    bool hide;
    int picks;  // after passing over twice
  };
  const Case cases[] = {
      {"the player takes it once and it hides", "Player", false, true, 1},
      {"a wrong tag is ignored", "Enemy", false, true, 0},
      {"an untagged object is ignored", "Untagged", false, true, 0},
      {"the message can go to a receiver", "Player", true, true, 1},
      {"left in place it can be taken at each pass", "Player", false, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& walker = Walker(c.walkerTag);
    GameObject& coin = Coin();
    AudioSource& jingle = Jingle();
    GameObject& bank = e.CreateGameObject("bank");
    Pocket& bankPocket = bank.AddComponent<Pocket>();
    auto& p = coin.AddComponent<PickupTrigger>();
    p.sound = &jingle;
    p.message = "AddCoin";
    if (c.toReceiver) p.receiver = &bank;
    p.hideOnPickup = c.hide;
    Frames(1);
    PassOver(walker);
    // Checked one pass in, while the half-second jingle still plays. The case that counts 2 has
    // already been taken once here.
    const bool taken = c.picks > 0;
    EXPECT_EQ(jingle.isPlaying(), taken);
    EXPECT_EQ(coin.activeSelf(), !(taken && c.hide));
    PassOver(walker);
    EXPECT_EQ(p.pickups(), c.picks);
    EXPECT_EQ(walker.GetComponent<Pocket>()->coins, c.toReceiver ? 0 : c.picks);
    EXPECT_EQ(bankPocket.coins, c.toReceiver ? c.picks : 0);
    // The engine is shared by the cases, so a walker or coin left behind would meet those of the
    // next case.
    for (GameObject* go : {&walker, &coin, &jingle.gameObject(), &bank}) e.DestroyImmediate(go);
    Frames(1);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(Pickup, ADestroyedSoundOrAnUnknownMessageDoesNotStopThePickup) {
  GameObject& walker = Walker("Player");
  GameObject& coin = Coin();
  auto& p = coin.AddComponent<PickupTrigger>();
  AudioSource& jingle = Jingle();
  p.sound = &jingle;
  p.message = "NoSuchThing";
  // Destroyed after it was assigned, so the field refers to a dead object rather than to none.
  e.DestroyImmediate(&jingle.gameObject());
  Frames(1);
  PassOver(walker);
  EXPECT_EQ(p.pickups(), 1);
  EXPECT_FALSE(coin.activeSelf());
  // The whole log is compared, so the dead sound must pass without a warning of its own.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning: PickupTrigger on 'coin': 'walker' has no operation 'NoSuchThing'"});
}
