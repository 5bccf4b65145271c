/*
 * Shows the advertising notice and records the player's answer in two settings, which
 * PersonalisedAdsAgreed reads for later ad requests. The click handlers are reached by name
 * through operations(); both answers go through Answer, while the link and close handlers check
 * their target before leaving the screen.
 */
#include "services/gdpr.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/operations.hpp"
#include "platform/engine/settings.hpp"
#include "profile/deployment.hpp"

namespace slots {

void GDPR::Start() {
  if (eng::UiText* t = mainText.get())
    t->text = notice.empty() ? LoadDeploymentSettings(engine().resources(), log()).consentNotice : notice;
}

// Both keys are written and saved before the panels change. The first marks that an answer exists,
// which tells a stored no from no answer at all.
void GDPR::Answer(bool yes) {
  eng::Settings& s = settings();
  s.SetInt("result_gdpr", 1);
  s.SetInt("result_gdpr_sdk", yes ? 1 : 0);
  s.Save();
  if (eng::GameObject* p = mainPanel.get()) p->SetActive(false);
  if (eng::GameObject* p = (yes ? yesPanel : noPanel).get()) p->SetActive(true);
}

void GDPR::onYesClick() { Answer(true); }
void GDPR::onNoClick() { Answer(false); }

void GDPR::onPLClick() {
  const std::string url = LoadDeploymentSettings(engine().resources(), log()).adVendorPrivacyUrl;
  // Only secure web pages and store links go to the browser.
  if (url.rfind("https://", 0) != 0 && url.rfind("market://", 0) != 0) {
    log().Warning("GDPR: the privacy-policy address is not an https address; not opened");
    return;
  }
  if (!IsOpenableAddress(url)) {
    log().Warning("GDPR: the privacy-policy address has spaces or control characters; not opened");
    return;
  }
  engine().application().OpenURL(url);
}

void GDPR::onCloseClick() {
  if (nextScene.empty() || !engine().HasScene(nextScene)) {
    log().Warning("GDPR: no scene \"" + nextScene + "\" to move on to");
    return;
  }
  engine().LoadScene(nextScene);
}

const eng::Operations* GDPR::operations() const {
  static const eng::Operations ops = eng::Operations()
                                         .Add("onYesClick", &GDPR::onYesClick)
                                         .Add("onNoClick", &GDPR::onNoClick)
                                         .Add("onPLClick", &GDPR::onPLClick)
                                         .Add("onCloseClick", &GDPR::onCloseClick);
  return &ops;
}

}  // namespace slots
