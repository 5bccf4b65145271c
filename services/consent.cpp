/*
 * Settles whether the player has consented and, through the static windowClosed, lets Ads::SetAds
 * go on. Start reads the stored flag and runs LoadWebSetings, which asks for the country only when
 * consent is lacking. Its outcome is either a visible panel, which waits for the player, or
 * PanelClose.
 */
#include "services/consent.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/settings.hpp"
#include "platform/http/http_service.hpp"
#include "profile/deployment.hpp"
#include "profile/user_data.hpp"
#include "services/reply_fields.hpp"

namespace slots {

void Consent::Start() {
  if (windowClosed) {
    // Settled earlier in this run: the scene is loaded again, the question is not.
    if (auto* panel = TermsOfServicePanel.get()) panel->SetActive(false);
    return;
  }
  // The player's UserData is preferred, with the plain settings as the fallback; Agree writes to
  // the same place that was read here.
  if (!userData.get())
    if (eng::GameObject* p = engine().FindWithTag("Player")) userData = eng::Ref<UserData>(p->GetComponent<UserData>());
  if (UserData* u = userData.get())
    AgreeBool = u->GetBoolPrefs("AgreeBool");
  else
    AgreeBool = settings().GetInt("AgreeBool") == 1;
  StartCoroutine(SetEU(), "SetEU");
}

eng::Routine Consent::SetEU() { co_await LoadWebSetings(); }

eng::Routine Consent::LoadWebSetings() {
  if (!AgreeBool) {
    if (URL.empty()) URL = LoadDeploymentSettings(engine().resources(), log()).CountryCodeUrl();
    eng::HttpService* http = engine().services().Find<eng::HttpService>();
    eng::HttpReply reply;
    if (!http || URL.empty()) {
      reply.error = "no country endpoint";
    } else {
      reply = co_await eng::AwaitReply(http->Get(URL));
    }
    log().Write(LoggableReply(reply.text));
    // Cleared first, so that a failed request cannot be judged by fields of an earlier reply.
    values.clear();
    if (!reply.error.empty())
      state = State::ERROR;
    else if (reply.text.find('|') != std::string::npos)
      values = SplitReply(reply.text);
    // A readable reply says "1" (consent needed) or "0" in its second field;
    // anything else settles nothing beyond this run.
    if (values.size() >= 2 && values[1] == "1") {
      if (auto* panel = TermsOfServicePanel.get()) panel->SetActive(true);
    } else if (values.size() >= 2 && values[1] == "0") {
      Agree();
    } else {
      log().Write("Consent: no usable country reply; asking again at the next launch");
    }
  }
  // Reached on every path. After Agree this closes an already closed gate, which changes nothing.
  // A missing panel counts as not shown, so a "1" reply without one closes the gate without
  // consent instead of holding the advertisements back for good.
  if (!PanelShown()) PanelClose();
}

bool Consent::PanelShown() const {
  const eng::GameObject* panel = TermsOfServicePanel.get();
  return panel && panel->activeSelf();
}

void Consent::Agree() {
  AgreeBool = true;
  bool stored = false;
  if (UserData* u = userData.get()) {
    u->SetBoolPrefs("AgreeBool", true);
    // Reads the flag back, so the log tells whether the write took effect.
    stored = u->GetBoolPrefs("AgreeBool");
  } else {
    settings().SetInt("AgreeBool", 1);
    stored = settings().GetInt("AgreeBool") == 1;
  }
  settings().Save();
  log().Write(std::string("AgreeBool=") + (stored ? "True" : "False"));
  PanelClose();
}

// Leaves the panel open and windowClosed false, so the advertisement start-up keeps waiting until
// the player agrees.
void Consent::DisAgree() {
  if (eng::UiText* t = ChangeText.get()) {
    t->text = kRefusalText;
    t->color = eng::Color::Yellow();
  }
}

void Consent::PanelClose() {
  windowClosed = true;
  if (auto* panel = TermsOfServicePanel.get()) panel->SetActive(false);
}

const eng::Operations* Consent::operations() const {
  static const eng::Operations ops = eng::Operations()
                                    .Add("Agree", &Consent::Agree)
                                    .Add("DisAgree", &Consent::DisAgree)
                                    .Add("PanelClose", &Consent::PanelClose)
                                    .Add("SetEU", &Consent::SetEU)
                                    .Add("LoadWebSetings", &Consent::LoadWebSetings);
  return &ops;
}

}  // namespace slots
