// Boosts and timed offers through the panels: each boost granted at once
// with its video asked for, the online check, the frequency boosts' timers
// and the frequency they give back, the triple payout holding the double
// one, and the double-payout pop-up's answers.
#include <memory>
#include <string>

#include "bonus_fixture.hpp"
#include "platform/engine/settings.hpp"
#include "platform/store/sqlite_settings.hpp"
#include "profile/find_profile.hpp"
#include "support/temp_dir.hpp"

namespace slots::testing {
namespace {

using Boosts = BonusStage;
using Frequency = IconInfo::Frequency;

// The text is whole minutes and whole seconds with the fraction cut off, so 59.7 gives 00:59 and
// not 01:00. Anything below zero reads as zero, and minutes are not carried into hours: 6000 s is
// 100:00.
TEST(BoostTimerText, MinutesAndSecondsTruncatedNeverNegative) {
  const std::pair<double, const char*> cases[] = {{120, "02:00"},  {59.7, "00:59"}, {61, "01:01"},
                                                  {0, "00:00"},    {-3.5, "00:00"}, {0.99, "00:00"},
                                                  {3599.9, "59:59"}, {6000, "100:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(BoostTimerText(seconds), text) << seconds;
}

// All eight rounds, four buttons offline and then the same four online, run on one slot and one
// profile, so each round first clears what the round before may have left. Offline a tap still
// closes its panel, but it grants nothing and asks for no video.
TEST_F(Boosts, EachBoostIsGrantedAtOnceAndThenAsksForAVideoUnlessOffline) {
  struct Case {
    const char* button;
    bool offerPanel;  // on the double-payout pop-up rather than the boost panel
  };
  const Case cases[] = {{"DoublepayoutButton", false}, {"MorebonusButton", false},
                        {"MoreScaterButton", false},   {"watchnowButton", true}};
  for (const bool online : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.button) + (online ? " online" : " offline"));
      engine.application().internetReachability =
          online ? eng::NetworkReachability::ReachableViaCarrierDataNetwork : eng::NetworkReachability::NotReachable;
      // Without this the double payout granted by one online round would still be running in the
      // next, where MorebonusButton expects it off.
      u->ResetDoubleWinPayout();
      u->isMoreBonus = u->isMoreScatter = false;
      // The last offline round leaves this panel open, and the first online round expects it
      // closed.
      m->NoInternetPanel->SetActive(false);
      const eng::Ref<eng::GameObject>& panel = c.offerPanel ? m->DoubleWinPanel : m->boostPanel;
      panel->SetActive(true);
      // The counter runs on through all the rounds, so only the difference made by this tap is
      // checked.
      const int videos = ads->videos;
      TapUi(c.button);
      EXPECT_FALSE(Shown(panel));
      EXPECT_EQ(Shown(m->NoInternetPanel), !online);
      EXPECT_EQ(ads->videos, videos + (online ? 1 : 0));
      const std::string b = c.button;
      const bool isDouble = b == "DoublepayoutButton" || b == "watchnowButton";
      EXPECT_EQ(u->doubleWinPayout, online && isDouble);
      EXPECT_EQ(u->isMoreBonus, online && b == "MorebonusButton");
      EXPECT_EQ(u->isMoreScatter, online && b == "MoreScaterButton");
      if (online && isDouble) {
        EXPECT_NEAR(u->doubleWinPayoutTimer, 300, 0.1);
        EXPECT_TRUE(Shown(m->doubleWinIdicator));
      }
    }
  }
}

// Both boosts go through the same steps, with member pointers choosing the flag, timer and
// display. The second grant comes with about 30 s left and must set the timer to 120, not add up
// to 150.
TEST_F(Boosts, AFrequencyBoostTakenAgainRestartsAndGivesBackTheScenesFrequency) {
  struct Case {
    const char* button;
    int kind;
    bool UserData::*running;
    double UserData::*timer;
    eng::Ref<eng::GameObject> OrventSlots::*display;
  };
  const Case cases[] = {
      {"MorebonusButton", m->bonusIconID, &UserData::isMoreBonus, &UserData::moreBonusTimer, &OrventSlots::bonusTimerObject},
      {"MoreScaterButton", kScatter, &UserData::isMoreScatter, &UserData::moreScatterTimer, &OrventSlots::scatterTimerObject},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    IconInfo& kind = m->iconInfo[static_cast<size_t>(c.kind)];
    const Frequency configured = kind.frequency;
    // If the scene's own frequency were already Common, the last check of the round could not tell
    // a restored frequency from a boosted one.
    ASSERT_NE(configured, Frequency::Common);
    eng::GameObject& display = *(m->*c.display);
    auto shown = [&] { return display.GetComponent<eng::TextLabel>()->text; };

    m->boostPanel->SetActive(true);
    TapUi(c.button);
    EXPECT_EQ(kind.frequency, Frequency::Common);
    EXPECT_TRUE(display.activeSelf());
    run.RunSeconds(1);
    // Slightly more than a second has passed since the grant, so just under 119 s are left, which
    // truncates to 01:58.
    EXPECT_EQ(shown(), "01:58");
    run.RunSeconds(89);
    EXPECT_NEAR(u->*c.timer, 30, 0.2);

    m->boostPanel->SetActive(true);
    TapUi(c.button);
    EXPECT_NEAR(u->*c.timer, 120, 0.1);
    // About half a second remains: the display already reads 00:00 while the boost still runs, so
    // the text is no sign that it has ended.
    run.RunSeconds(119.5);
    EXPECT_TRUE(u->*c.running);
    EXPECT_EQ(shown(), "00:00");
    run.RunSeconds(1);
    EXPECT_FALSE(u->*c.running);
    EXPECT_FALSE(display.activeSelf());
    // The second grant found the kind already at Common. A boost that noted the current frequency
    // at every grant would give back Common here.
    EXPECT_EQ(kind.frequency, configured);
  }
}

TEST_F(Boosts, ARunningBoostIsRestoredWithTheScene) {
  m->boostPanel->SetActive(true);
  TapUi("MorebonusButton");
  m->boostPanel->SetActive(true);
  TapUi("MoreScaterButton");
  run.RunSeconds(10);
  // The load builds a new machine while the profile and its timers live on, so `m` has to be
  // looked up again and `u` stays valid.
  engine.LoadSceneNow(kPlomvaleSceneName);
  run.RunFrames(2);
  m = engine.FindObjectOfType<OrventSlots>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->iconInfo[static_cast<size_t>(m->bonusIconID)].frequency, Frequency::Common);
  EXPECT_EQ(m->iconInfo[kScatter].frequency, Frequency::Common);
  EXPECT_TRUE(m->bonusTimerObject->activeSelf());
  EXPECT_TRUE(m->scatterTimerObject->activeSelf());
  // With the 10 s before the load this makes 121 s, just past the 120 s of a boost. Timers that
  // restarted with the scene would still be running.
  run.RunSeconds(111);
  EXPECT_FALSE(u->isMoreBonus);
  EXPECT_NE(m->iconInfo[kScatter].frequency, Frequency::Common);
}

TEST_F(Boosts, TheTriplePayoutSpendsAChargeAndHoldsTheDoublePayoutUntilItEnds) {
  // Without a charge nothing starts.
  m->TriplePayoutPanel->SetActive(true);
  TapUi("TripleXButton");
  EXPECT_EQ(u->TripleXBr, 0);
  EXPECT_FALSE(u->tripleWinPayout);
  EXPECT_EQ(m->TripleBrText->text, "0");
  EXPECT_TRUE(Shown(m->TriplePayoutPanel));
  m->TriplePayoutPanel->SetActive(false);

  m->boostPanel->SetActive(true);
  TapUi("DoublepayoutButton");
  // Brings the double payout down to about 290 s, so a timer that was held can be told from one
  // set afresh to 300.
  run.RunSeconds(10);
  ASSERT_TRUE(u->doubleWinPayout);
  const double doubleLeft = u->doubleWinPayoutTimer;

  u->TripleXBr = 2;
  m->TriplePayoutPanel->SetActive(true);
  TapUi("TripleXButton");
  EXPECT_EQ(u->TripleXBr, 1);
  EXPECT_EQ(engine.settings().GetInt("TripleXBr"), 1);
  EXPECT_EQ(m->TripleBrText->text, "1");
  EXPECT_TRUE(u->tripleWinPayout);
  EXPECT_TRUE(u->IsTripleX);
  EXPECT_FALSE(Shown(m->TriplePayoutPanel));
  EXPECT_EQ(m->TripleButtonImage->sprite, m->TriplexTimer[1]);
  EXPECT_FALSE(m->animatorTripleX->enabled);
  EXPECT_TRUE(m->TripleTimerText->gameObject().activeSelf());

  run.RunSeconds(30);
  // Held means the flag is off while the timer stands still; the flag alone does not say whether
  // any double payout is left.
  EXPECT_FALSE(u->doubleWinPayout);  // held, its time kept
  EXPECT_NEAR(u->doubleWinPayoutTimer, doubleLeft, 0.1);
  EXPECT_TRUE(Shown(m->tripleWinIdicator));
  EXPECT_FALSE(Shown(m->doubleWinIdicator));
  EXPECT_FALSE(m->TripleX->interactable);
  EXPECT_FALSE(m->TripleXButton->interactable);
  EXPECT_EQ(m->TripleTimerText->text, "00:29");

  // The double payout asked for now is ignored; the boost panel stays open.
  const int videos = ads->videos;
  m->boostPanel->SetActive(true);
  TapUi("DoublepayoutButton");
  EXPECT_TRUE(Shown(m->boostPanel));
  EXPECT_EQ(ads->videos, videos);
  EXPECT_NEAR(u->doubleWinPayoutTimer, doubleLeft, 0.1);
  m->boostPanel->SetActive(false);

  // 60.5 s after its start the triple payout's minute is over, and the double one has been running
  // again for about half a second. Hence a timer below `doubleLeft`, but by less than 1 s.
  run.RunSeconds(30.5);
  EXPECT_FALSE(u->tripleWinPayout);
  EXPECT_TRUE(u->doubleWinPayout);  // resumed with the time it had
  EXPECT_LT(u->doubleWinPayoutTimer, doubleLeft);
  EXPECT_GT(u->doubleWinPayoutTimer, doubleLeft - 1);
  EXPECT_FALSE(Shown(m->tripleWinIdicator));
  EXPECT_TRUE(Shown(m->doubleWinIdicator));
  EXPECT_FALSE(m->TripleTimerText->gameObject().activeSelf());
  EXPECT_EQ(m->TripleButtonImage->sprite, m->TriplexTimer[0]);
  EXPECT_TRUE(m->TripleX->interactable);
  EXPECT_TRUE(m->TripleXButton->interactable);
  EXPECT_TRUE(m->animatorTripleX->enabled);
  EXPECT_FALSE(u->IsTripleX);
}

TEST_F(Boosts, GetCoinGivesExactlyAThousandAtOnceBeforeTheVideo) {
  const double coins = u->coins;
  m->isOutofMoney->SetActive(true);
  TapUi("GetCoinButton");
  EXPECT_DOUBLE_EQ(u->coins, coins + 1000);
  EXPECT_DOUBLE_EQ(u->fluxCoins, u->coins);
  EXPECT_EQ(ads->videos, 1);
  // Without any advertisement service the coins come all the same.
  u->ads = nullptr;
  m->isOutofMoney->SetActive(true);
  TapUi("GetCoinButton");
  EXPECT_DOUBLE_EQ(u->coins, coins + 2000);
}

// --- the double-payout pop-up across launches -----------------------------------------------

TEST(DoubleWinOffer, DontOfferAgainLastsUntilTheNextLaunch) {
  // The device's store, opened by each launch.
  const testing_support::TempDir device("dravolk-offer");
  // ASSERT_TRUE needs a function returning void and leaves only this lambda, not the test. The
  // store goes in before the scene is registered and loaded, so the profile starts from what the
  // device holds.
  auto open = [&](eng::Engine& e) {
    std::string error;
    auto store = eng::SqliteSettings::Open(device.path(), e.log(), &error);
    ASSERT_TRUE(store) << error;
    e.SetSettings(std::move(store));
  };
  auto popUpAfterNextSpin = [](eng::Engine& e, bool reload) {
    eng::HeadlessRunner run(e);
    if (reload) {
      e.LoadSceneNow(kPlomvaleSceneName);
      run.RunFrames(1);
    }
    OrventSlots* m = e.FindObjectOfType<OrventSlots>();
    UserData* u = m->userData.get();
    // One short of the threshold, so the very next spin is the one that brings the pop-up.
    u->counterDoubleWin = u->nextDoubleWinPopup - 1;
    m->Spin(m->GetTotalBet());
    const bool shown = m->DoubleWinPanel->activeSelf();
    // The panel was read right after the spin began; these seconds let the reels stop, so that the
    // next call can spin again.
    run.RunSeconds(8);
    return shown;
  };
  {
    // The block ends the first launch: its engine, and the store it owns, are gone before the
    // second opens the same directory.
    eng::Engine e;
    open(e);
    RegisterPlomvaleScene(e);
    EXPECT_TRUE(popUpAfterNextSpin(e, true));
    OrventSlots* m = e.FindObjectOfType<OrventSlots>();
    m->dontofferagain();
    EXPECT_FALSE(m->DoubleWinPanel->activeSelf());
    EXPECT_FALSE(popUpAfterNextSpin(e, false));
    EXPECT_FALSE(popUpAfterNextSpin(e, true));  // a new scene, the same launch
    // Writes the profile to the store, so a refusal kept among the saved values would reach the
    // next launch and fail the last check.
    FindProfile(e)->SavePrefs();
  }
  eng::Engine next;
  open(next);
  RegisterPlomvaleScene(next);
  EXPECT_TRUE(popUpAfterNextSpin(next, true));
}

}  // namespace
}  // namespace slots::testing
