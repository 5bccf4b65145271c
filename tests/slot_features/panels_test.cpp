// The panels as a player uses them: screen buttons bound to their
// operations, the back key's order, the sound toggle, and the store and
// privacy pages opened from the deployment settings.
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/engine/audio.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"
#include "slot_controls_fixture.hpp"

namespace slots::testing {
namespace {

using Panels = SlotControls;
using PanelField = eng::Ref<eng::GameObject> OrventSlots::*;

// Runs each row from the panel it needs to the one it leaves. Only the fields a row names are
// checked: the row for InfoOnButton, for example, says nothing about the menu behind it.
TEST_F(Panels, PanelButtonsRunTheirOperations) {
  struct Case {
    PanelField open;   // shown before the tap (null: none)
    const char* button;
    PanelField shown;  // shown after the tap (null: none)
    PanelField hidden;
  };
  const Case cases[] = {
      {nullptr, "MenuButton", &OrventSlots::MenuPanel, nullptr},
      {&OrventSlots::MenuPanel, "MenuQuitButton", nullptr, &OrventSlots::MenuPanel},
      {&OrventSlots::MenuPanel, "InfoOnButton", &OrventSlots::InfoPanel, nullptr},
      {&OrventSlots::InfoPanel, "InfoQuitButton", nullptr, &OrventSlots::InfoPanel},
      {nullptr, "TripleX", &OrventSlots::TriplePayoutPanel, nullptr},
      {&OrventSlots::TriplePayoutPanel, "TriplePayoutQuitButton", nullptr, &OrventSlots::TriplePayoutPanel},
      {&OrventSlots::boostPanel, "quitboostpanelButton", nullptr, &OrventSlots::boostPanel},
      {&OrventSlots::NoInternetPanel, "CloseInternetPanelButton", nullptr, &OrventSlots::NoInternetPanel},
      {&OrventSlots::QuitPanel, "NoButton", nullptr, &OrventSlots::QuitPanel},
      {&OrventSlots::RateUsPanel, "rateusoffButton", nullptr, &OrventSlots::RateUsPanel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // A null pointer to member counts as false, so rows without a panel to open skip this step;
    // the two checks below work the same way.
    if (c.open) (m->*c.open)->SetActive(true);
    TapUi(c.button);
    if (c.shown) {
      EXPECT_TRUE(Shown(m->*c.shown));
    }
    if (c.hidden) {
      EXPECT_FALSE(Shown(m->*c.hidden));
    }
    // Clears what a row may have left open, such as the menu and the information panel after
    // InfoOnButton, so that the next tap is not covered.
    for (PanelField p : {&OrventSlots::MenuPanel, &OrventSlots::InfoPanel, &OrventSlots::TriplePayoutPanel})
      (m->*p)->SetActive(false);
  }
  // Quitting comes last. First it is made sure that no earlier button, NoButton included, has
  // asked for it.
  EXPECT_FALSE(engine.application().quitRequested());
  m->QuitPanel->SetActive(true);
  TapUi("YesButton");
  EXPECT_TRUE(engine.application().quitRequested());
}

TEST_F(Panels, APressOnAPanelButtonNeverReachesTheSlotButtonBehindIt) {
  // The menu leaves the slot buttons working; put one right under its info button.
  m->MenuPanel->SetActive(true);
  // This screen point is used for both taps, so the only difference between them is whether the
  // panels are open.
  const eng::Vec2 at = UiPoint("InfoOnButton");
  const eng::Camera* cam = m->slotCamera->GetComponent<eng::Camera>();
  eng::Transform& lines = Button(F::IncreaseLines).sprite->transform();
  // The third value is a distance in front of the camera. 10 + z fits a camera at z = -10 looking
  // along +z; if the scene's camera moves, this sum has to change too.
  const eng::Vec3 behind = cam->ScreenToWorldPoint({at.x, at.y, 10 + lines.position().z});
  lines.SetPosition({behind.x, behind.y, lines.position().z});
  m->lineCount = 10;
  Tap(at);
  EXPECT_TRUE(Shown(m->InfoPanel));
  EXPECT_EQ(m->lineCount, 10);
  // Beside the panel the same button still works.
  m->MenuPanel->SetActive(false);
  // The first tap opened this panel, so hiding the menu alone would not clear the screen.
  m->InfoPanel->SetActive(false);
  Tap(at);
  EXPECT_EQ(m->lineCount, 11);
}

TEST_F(Panels, TheBackKeyClosesThePaytableFirstThenOnePanelPerPress) {
  // Both values are set so that a back press which answers an offer leaves a trace: review must
  // turn false and the counter must return to 0.
  u->review = true;
  u->counterBonus = 40;
  // The order is the rule under test: each press closes the first panel of this list that is still
  // open. A new panel belongs at the place where the back key reaches it.
  const PanelField order[] = {&OrventSlots::DoubleWinPanel, &OrventSlots::RateUsPanel,     &OrventSlots::boostPanel,
                              &OrventSlots::InfoPanel,      &OrventSlots::MenuPanel,       &OrventSlots::TriplePayoutPanel,
                              &OrventSlots::isOutofMoney,   &OrventSlots::BonusSpinPanel};
  // The rotation runs from 1 to 5 and starts over: 3 is followed by 4, and 5 by 5 % 5 + 1 = 1.
  const int rotation = u->bonusGame;
  Tap(F::PayTable);
  ASSERT_TRUE(m->showPayTable);
  ASSERT_FALSE(Shown(m->ButtonsMenu));
  for (PanelField p : order) (m->*p)->SetActive(true);

  Back();
  EXPECT_FALSE(m->showPayTable);
  EXPECT_TRUE(Shown(m->ButtonsMenu));
  for (PanelField p : order) EXPECT_TRUE(Shown(m->*p)) << (m->*p)->name << " closed with the paytable";

  for (size_t i = 0; i < std::size(order); ++i) {
    Back();
    // All panels are checked after each press, so closing two at once fails as well. After the
    // third press, entries 0 to 2 are closed and 3 to 7 are still open.
    for (size_t j = 0; j < std::size(order); ++j)
      EXPECT_EQ(Shown(m->*order[j]), j > i) << "press " << i + 1 << ", " << (m->*order[j])->name;
  }
  EXPECT_FALSE(u->review);  // backing out of the rate-us request answers it
  // Backing out of the bonus-spin offer takes it: the rotation moves on.
  EXPECT_EQ(u->bonusGame, rotation % 5 + 1);
  EXPECT_EQ(u->counterBonus, 0);
  // One press went to the paytable and eight to the panels, so none was left over to open the quit
  // panel.
  EXPECT_FALSE(Shown(m->QuitPanel));
}

// Each answer must have its own effect and no other: the same values are checked after every
// button, with the wanted value chosen by its name.
TEST_F(Panels, EveryOfferAnswerThatNeedsNoServiceClosesItsPanel) {
  struct Case {
    PanelField panel;
    const char* button;
  };
  const Case cases[] = {
      {&OrventSlots::BonusSpinPanel, "BonusSpinWinButton"},
      {&OrventSlots::DoubleWinPanel, "notnowButton"},
      {&OrventSlots::DoubleWinPanel, "dontofferagainButton"},
      {&OrventSlots::isOutofMoney, "GetCoinButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Set again for each row, since one answer resets the counter and another turns the
    // double-payout offer off for good.
    u->counterBonus = 40;
    u->doubleWinEnabled = true;
    const double coins = u->coins;
    // Greys the buttons first, so that the white spin button checked at the end proves that the
    // answer lit them again.
    m->DarkenButtons();
    (m->*c.panel)->SetActive(true);
    const int rotation = u->bonusGame;
    TapUi(c.button);
    EXPECT_FALSE(Shown(m->*c.panel));
    const std::string b = c.button;
    EXPECT_EQ(u->counterBonus, b == "BonusSpinWinButton" ? 0 : 40);
    EXPECT_EQ(u->bonusGame, b == "BonusSpinWinButton" ? rotation % 5 + 1 : rotation);
    // Declining once with notnowButton leaves the offer enabled; only dontofferagainButton
    // switches it off.
    EXPECT_EQ(u->doubleWinEnabled, b != "dontofferagainButton");
    // The coins are there at once, without a count-up.
    EXPECT_DOUBLE_EQ(u->coins, coins + (b == "GetCoinButton" ? 1000 : 0));
    EXPECT_DOUBLE_EQ(u->fluxCoins, u->coins);
    // With the offer answered the slot buttons take presses again.
    m->lineCount = 10;
    // A gating panel that stayed open would swallow this tap and leave the count at 10.
    Tap(F::IncreaseLines);
    EXPECT_EQ(m->lineCount, 11);
    if (b == "BonusSpinWinButton") {
      EXPECT_EQ(Button(F::Spin).sprite->GetComponent<eng::SpriteRenderer>()->material.color, eng::Color::White());
    }
  }
}

// With nothing else open the back key opens the quit panel, and a second press closes it. In a
// bonus game the same press opens nothing.
TEST_F(Panels, TheBackKeyTogglesTheQuitPanelExceptInABonusGame) {
  Back();
  EXPECT_TRUE(Shown(m->QuitPanel));
  Back();
  EXPECT_FALSE(Shown(m->QuitPanel));
  u->inBonusGame = true;
  Back();
  EXPECT_FALSE(Shown(m->QuitPanel));
}

TEST_F(Panels, TheSoundToggleFlipsTheGlobalPauseAndItsIndicator) {
  m->MenuPanel->SetActive(true);
  // The indicator is read only after a frame has run, here and after each tap, so that the scene
  // has had the chance to refresh it.
  run.RunFrames(1);
  auto* text = m->OnOffText.get();
  auto* image = m->ONOFF.get();
  // Both are plain pointers taken out of references and are used directly below, so an empty one
  // has to end the test here.
  ASSERT_TRUE(text && image);
  EXPECT_EQ(text->text, "ON");
  EXPECT_EQ(image->sprite, m->OnOff[0]);
  TapUi("ONOFF");
  run.RunFrames(1);
  EXPECT_TRUE(engine.audio().pause);
  EXPECT_EQ(text->text, "OFF");
  EXPECT_EQ(image->sprite, m->OnOff[1]);
  TapUi("ONOFF");
  run.RunFrames(1);
  EXPECT_FALSE(engine.audio().pause);
  EXPECT_EQ(text->text, "ON");
}

// Deployment values from the environment, put back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable changes. had_ keeps a variable that was set but empty apart from one
    // that was not set.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value, 1);
  }
  // Puts the old value back, or removes the variable if there was none. The environment belongs to
  // the whole process, so a value left behind would reach later tests.
  ~ScopedEnv() { had_ ? (void)::setenv(name_, old_.c_str(), 1) : (void)::unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive this object; a string literal does.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST_F(Panels, RatingOpensTheStorePageAndCountsTheRequest) {
  struct Case {
    const char* platform;
    const char* appId;  // null: the deployment file's
    const char* url;    // null: nothing opened
  };
  // The platform chooses the form of the address: a web page on Linux, a market address on
  // Android. An id with a space and an ampersand gives no address at all.
  const Case cases[] = {
      {"Linux", nullptr, "https://play.google.com/store/apps/details?id=com.dravolk.slots"},
      {"Android", nullptr, "market://details?id=com.dravolk.slots"},
      {"Android", "org.example.other", "market://details?id=org.example.other"},
      {"Linux", "bad id&x=1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + (c.appId ? c.appId : "file"));
    // Built only for rows that bring their own id, and destroyed at the end of each pass, so the
    // following row sees the former environment again.
    std::optional<ScopedEnv> env;
    if (c.appId) env.emplace("SLOTS_APP_ID", c.appId);
    engine.application().platform = c.platform;
    // The list of opened addresses grows over the rows, so each row compares with the length it
    // found.
    const size_t opened = engine.application().openedUrls().size();
    const int counter = u->counterrateUs;
    u->review = true;
    m->RateUsPanel->SetActive(true);
    // The capture has to be in place before the tap, or the message about the address would be
    // missed.
    eng::LogCapture cap(engine.log());
    TapUi("rateusonButton");
    EXPECT_FALSE(Shown(m->RateUsPanel));
    EXPECT_FALSE(u->review);
    EXPECT_TRUE(u->rateusactive);
    // The answer counts even when no page could be opened: the counter goes up by 10 in each row,
    // and the stored setting must match it.
    EXPECT_EQ(u->counterrateUs, counter + 10);
    EXPECT_EQ(engine.settings().GetInt("rateUsCounter"), counter + 10);
    const auto& urls = engine.application().openedUrls();
    if (c.url) {
      ASSERT_EQ(urls.size(), opened + 1);
      EXPECT_EQ(urls.back(), c.url);
    } else {
      EXPECT_EQ(urls.size(), opened);
      EXPECT_TRUE(cap.ContainsSubstring("no usable address"));
    }
  }
}

TEST_F(Panels, ThePrivacyPolicyOpensItsPage) {
  m->MenuPanel->SetActive(true);
  TapUi("PrivacyPolicyButton");
  ASSERT_EQ(engine.application().openedUrls().size(), 1u);
  EXPECT_EQ(engine.application().openedUrls().back(), "https://dravolk.example.com/slots/privacy-policy.html");
  // Set while the scene is already running, so the second tap shows that the address is looked up
  // at each press and not kept from the start.
  ScopedEnv env("SLOTS_PRIVACY_URL", "https://example.org/privacy");
  TapUi("PrivacyPolicyButton");
  EXPECT_EQ(engine.application().openedUrls().back(), "https://example.org/privacy");
}

TEST_F(Panels, BoostOpensItsPanelOnlyWithAProfile) {
  Tap(F::Boost);
  EXPECT_TRUE(Shown(m->boostPanel));
  // Closed before the second tap for two reasons: an open boost panel gates the slot buttons, and
  // the last check must see the result of that tap alone.
  m->boostPanel->SetActive(false);
  // An empty reference stands for a player without a profile; the press must then leave the panel
  // closed.
  m->userData = eng::Ref<UserData>();
  Tap(F::Boost);
  EXPECT_FALSE(Shown(m->boostPanel));
}

}  // namespace
}  // namespace slots::testing
