// The consent screen "GDPR" and the consent gate in "Plomvale" as their scene
// files lay them out, pressed through their buttons.
#include <gtest/gtest.h>

#include "app/game_session.hpp"
#include "platform/engine/ui_components.hpp"
#include "support/press_button.hpp"
#include "services_fixture.hpp"

using namespace services_test;

namespace {

// Both tests assert the returned value, so a press that reports failure ends the test before later
// checks run.
bool Press(eng::Engine& e, const char* path) { return testing_support::PressButton(e, path); }

}  // namespace

TEST(ConsentScenes, TheConsentScreenStoresTheAnswerAndMovesOn) {
  Device device;
  Launch l(device);
  slots::RegisterGameScenes(l.engine);
  l.engine.LoadSceneNow("GDPR");
  l.run.RunFrames(2);
  eng::GameObject* notice = l.engine.Find("Canvas/MainPanel/Notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_NE(notice->GetComponent<eng::UiText>()->text.find("over the age of 16"), std::string::npos);
  // Answering no still stores 1 under result_gdpr; the 0 under result_gdpr_sdk is what differs
  // from a yes, so result_gdpr alone must not be read as consent.
  ASSERT_TRUE(Press(l.engine, "Canvas/MainPanel/NoButton"));
  EXPECT_EQ(l.settings->GetInt("result_gdpr"), 1);
  EXPECT_EQ(l.settings->GetInt("result_gdpr_sdk"), 0);
  ASSERT_NE(l.engine.Find("Canvas/NoPanel"), nullptr);  // shown now
  // Find reached Notice through this panel before the press, so null here shows that the press
  // took MainPanel away.
  EXPECT_EQ(l.engine.Find("Canvas/MainPanel"), nullptr);
  ASSERT_TRUE(Press(l.engine, "Canvas/NoPanel/ContinueButton"));
  l.run.RunFrames(1);
  EXPECT_EQ(l.engine.activeScene(), "AdsStartup");  // the advertising start-up scene
}

TEST(ConsentScenes, PlomvaleHostsTheGateAndItsTermsPanel) {
  Device device;
  Launch l(device);
  // The country reply has to be scripted before the scene loads, so that it is ready whenever the
  // gate asks during the three frames.
  l.http.Reply(kCountryUrl, "FR|1");
  slots::RegisterGameScenes(l.engine);
  l.engine.LoadSceneNow("Plomvale");
  l.run.RunFrames(3);
  ASSERT_NE(l.engine.Find("PanelCanvas/TermsOfServicePanel"), nullptr);
  EXPECT_FALSE(slots::Consent::windowClosed);
  // Declining must leave the panel usable: the refusal appears in its own message field, and
  // Accept is then pressed on the same panel.
  ASSERT_TRUE(Press(l.engine, "PanelCanvas/TermsOfServicePanel/DeclineButton"));
  auto* message = l.engine.Find("PanelCanvas/TermsOfServicePanel/Message")->GetComponent<eng::UiText>();
  EXPECT_EQ(message->text, slots::kRefusalText);
  EXPECT_EQ(message->color, eng::Color::Yellow());
  ASSERT_TRUE(Press(l.engine, "PanelCanvas/TermsOfServicePanel/AcceptButton"));
  EXPECT_TRUE(slots::Consent::windowClosed);
  EXPECT_EQ(l.settings->GetInt("AgreeBool"), 1);
  EXPECT_EQ(l.engine.Find("PanelCanvas/TermsOfServicePanel"), nullptr);
}
