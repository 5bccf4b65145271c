// The consent gate: a stored consent settles it without asking; the country
// reply shows the terms panel or records consent; declining keeps it open;
// a failed or unreadable reply settles it for this run only.
#include <gtest/gtest.h>

#include "profile/find_profile.hpp"
#include "profile/user_data_template.hpp"
#include "services_fixture.hpp"

using namespace services_test;
using slots::Consent;

namespace {

struct Gate {
  Consent* consent;
  eng::GameObject* panel;
  eng::UiText* text;
};

// The gate as a scene carries it: its terms panel (hidden) with the message label.
Gate MakeGate(Launch& l) {
  l.engine.Instantiate(slots::UserDataTemplate());
  auto& panel = l.engine.CreateGameObject("TermsOfServicePanel");
  auto& label = l.engine.CreateGameObject("Text", &panel.transform()).AddComponent<eng::UiText>();
  label.text = "Please accept the privacy policy.";
  panel.SetActive(false);
  auto& c = l.engine.CreateGameObject("Consent").AddComponent<Consent>();
  c.TermsOfServicePanel = panel;
  c.ChangeText = label;
  return {&c, &panel, &label};
}

}  // namespace

TEST(Consent, AStoredConsentClosesTheGateWithoutARequest) {
  Device device;
  device.stored.Set("AgreeBool", 1);
  Launch l(device);
  Gate g = MakeGate(l);
  l.run.RunFrames(2);
  EXPECT_TRUE(Consent::windowClosed);
  EXPECT_TRUE(Consent::AgreeBool);
  EXPECT_TRUE(g.consent->GetValue());
  EXPECT_TRUE(l.http.requested().empty());
  EXPECT_FALSE(g.panel->activeSelf());
}

TEST(Consent, TheCountryReplyDecides) {
  struct Case {
    const char* reply;     // null: the request fails
    bool panel;            // the terms panel shows, the gate stays open
    bool agreed;           // consent recorded and stored
    bool stateError;
  } cases[] = {
      {"DE|1", true, false, false},
      {"US|0", false, true, false},
      {"|0", false, true, false},
      {nullptr, false, false, true},   // failed: settled for this run, nothing stored
      {"no separator", false, false, false},  // unreadable: the same
      {"US|yes", false, false, false},
      {"US|", false, false, false},
  };
  for (const auto& c : cases) {
    const std::string name = c.reply ? c.reply : "(failed)";
    Device device;
    {
      Launch l(device);
      if (c.reply)
        l.http.Reply(kCountryUrl, c.reply);
      else
        l.http.Fail(kCountryUrl, "Could not connect to server");
      Gate g = MakeGate(l);
      l.run.RunFrames(3);
      EXPECT_EQ(l.http.requested(), std::vector<std::string>{kCountryUrl}) << name;
      EXPECT_EQ(g.panel->activeSelf(), c.panel) << name;
      EXPECT_EQ(Consent::windowClosed, !c.panel) << name;
      EXPECT_EQ(Consent::AgreeBool, c.agreed) << name;
      EXPECT_EQ(g.consent->state == slots::State::ERROR, c.stateError) << name;
      EXPECT_EQ(l.settings->GetInt("AgreeBool"), c.agreed ? 1 : 0) << name;
      EXPECT_TRUE(!c.agreed || l.log.Contains("AgreeBool=True")) << name;
      EXPECT_TRUE(!c.reply || l.log.Contains(c.reply)) << name;  // the reply goes to the log
    }
    // Not recorded: the next launch asks again.
    if (!c.agreed) {
      Launch next(device);
      next.http.Reply(kCountryUrl, "US|0");
      MakeGate(next);
      next.run.RunFrames(3);
      EXPECT_EQ(next.http.requested().size(), 1u) << name;
    }
  }
}

TEST(Consent, DecliningKeepsThePanelOpenUntilAccepted) {
  Device device;
  Launch l(device);
  l.http.Reply(kCountryUrl, "FR|1");
  Gate g = MakeGate(l);
  l.run.RunFrames(3);
  ASSERT_TRUE(g.panel->activeSelf());

  g.consent->gameObject().SendMessage("DisAgree");
  l.run.RunSeconds(1);
  EXPECT_EQ(g.text->text, slots::kRefusalText);
  EXPECT_EQ(g.text->color, eng::Color::Yellow());
  EXPECT_TRUE(g.panel->activeSelf());
  EXPECT_FALSE(Consent::windowClosed);
  EXPECT_EQ(l.settings->GetInt("AgreeBool"), 0);

  g.consent->gameObject().SendMessage("Agree");
  EXPECT_FALSE(g.panel->activeSelf());
  EXPECT_TRUE(Consent::windowClosed);
  EXPECT_TRUE(Consent::AgreeBool);
  EXPECT_EQ(l.settings->GetInt("AgreeBool"), 1);
  EXPECT_TRUE(l.log.Contains("AgreeBool=True"));
}

TEST(Consent, OnceSettledInARunALaterLoadDoesNotAskAgain) {
  Device device;
  Launch l(device);
  l.http.Fail(kCountryUrl, "offline");
  MakeGate(l);
  l.run.RunFrames(3);
  ASSERT_TRUE(Consent::windowClosed);
  // The hosting scene loads again (after a bonus game): a new gate, the same run.
  l.http.Reply(kCountryUrl, "DE|1");
  Gate again = MakeGate(l);
  again.panel->SetActive(true);  // as a scene might leave it
  l.run.RunFrames(3);
  EXPECT_EQ(l.http.requested().size(), 1u);
  EXPECT_TRUE(Consent::windowClosed);
  EXPECT_FALSE(again.panel->activeSelf());
}

TEST(Consent, TheAdsWaitForTheGate) {
  Device device;
  Launch l(device);
  l.http.Reply(kSourceAdsUrl, "ad|2|2|2|2");
  l.http.Reply(kCountryUrl, "DE|1");
  Gate g = MakeGate(l);
  l.StartAds();
  l.run.RunSeconds(2);
  EXPECT_FALSE(l.log.Contains("reklama inicializacija"));
  EXPECT_TRUE(l.sdks.calls.empty());
  g.consent->Agree();
  l.run.RunSeconds(0.2);
  EXPECT_TRUE(l.log.Contains("reklama inicializacija"));
  EXPECT_TRUE(l.sdks.Called("mediation.Initialize banner consent"));
}
