// The slot scene's panels: the paytable toggle, the modal panels and their
// buttons, the back key that closes them one per press, the sound toggle,
// and the store and privacy pages. The offers' answers live with their
// features (free_bonus.cpp, boosts.cpp).
#include <string>

#include "slot_features/set_shown.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/settings.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "profile/deployment.hpp"
#include "slot_features/paytable.hpp"

namespace slots {
namespace {

bool Shown(const eng::Ref<eng::GameObject>& panel) {
  const eng::GameObject* go = panel.get();
  return go && go->activeInHierarchy();
}


void OpenAddress(eng::Engine& e, const std::string& url, const char* what) {
  if (!IsOpenableAddress(url)) {
    e.log().Warning(std::string(what) + ": no usable address (\"" + url + "\"); nothing opened");
    return;
  }
  e.application().OpenURL(url);
}

}  // namespace

// --- the paytable ------------------------------------------------------------------

void OrventSlots::PayTable() {
  showPayTable = true;
  SetShown(ButtonsMenu, false);
  if (Paytable* p = paytable.get()) p->Show();
}

void OrventSlots::HidePayTable() {
  showPayTable = false;
  SetShown(ButtonsMenu, true);
  if (Paytable* p = paytable.get()) p->Hide();
}

// --- the back key ------------------------------------------------------------------------

void OrventSlots::UpdateBackKey() {
  if (!input().GetKeyDown(eng::Key::Escape)) return;
  UserData* u = profile();
  // One panel per press, the paytable first.
  if (showPayTable) {
    HidePayTable();
  } else if (Shown(DoubleWinPanel)) {
    SetShown(DoubleWinPanel, false);
  } else if (Shown(RateUsPanel)) {
    SetShown(RateUsPanel, false);
    if (u) u->review = false;
  } else if (Shown(boostPanel)) {
    SetShown(boostPanel, false);
  } else if (Shown(InfoPanel)) {
    SetShown(InfoPanel, false);
  } else if (Shown(MenuPanel)) {
    SetShown(MenuPanel, false);
  } else if (Shown(TriplePayoutPanel)) {
    SetShown(TriplePayoutPanel, false);
  } else if (Shown(isOutofMoney)) {
    SetShown(isOutofMoney, false);
  } else if (Shown(BonusSpinPanel)) {
    BonusSpinWin();  // backing out of the offer takes it
  } else if (!(u && u->inBonusGame)) {
    SetShown(QuitPanel, !Shown(QuitPanel));
  }
}

// --- the sound toggle -----------------------------------------------------------------------

void OrventSlots::Mute() {
  eng::AudioListenerState& audio = engine().audio();
  audio.pause = !audio.pause;
}

void OrventSlots::UpdateSoundIndicator() {
  const bool off = engine().audio().pause;
  if (eng::UiText* t = OnOffText.get()) {
    const char* word = off ? "OFF" : "ON";
    if (t->text != word) t->text = word;
  }
  if (eng::Image* image = ONOFF.get()) {
    const eng::Sprite& s = OnOff[off ? 1 : 0];
    if (!(image->sprite == s)) image->sprite = s;
  }
}

// --- panel buttons ----------------------------------------------------------------------------

void OrventSlots::MenuOn() { SetShown(MenuPanel, true); }
void OrventSlots::MenuQuit() { SetShown(MenuPanel, false); }
void OrventSlots::InfoOn() { SetShown(InfoPanel, true); }
void OrventSlots::InfoQuit() { SetShown(InfoPanel, false); }
void OrventSlots::TriplePayoutOn() { SetShown(TriplePayoutPanel, true); }
void OrventSlots::TriplePayoutQuit() { SetShown(TriplePayoutPanel, false); }
void OrventSlots::CloseInternetPanel() { SetShown(NoInternetPanel, false); }
void OrventSlots::quitboostpanel() { SetShown(boostPanel, false); }

void OrventSlots::Boost() {
  if (profile()) SetShown(boostPanel, true);
}

void OrventSlots::No() { SetShown(QuitPanel, false); }
void OrventSlots::Yes() { engine().application().Quit(); }

void OrventSlots::rateusoff() {
  if (UserData* u = profile()) u->review = false;
  SetShown(RateUsPanel, false);
}

void OrventSlots::rateuson() {
  eng::Engine& e = engine();
  SetShown(RateUsPanel, false);
  if (UserData* u = profile()) {
    u->review = false;
    u->counterrateUs += 10;
    u->rateusactive = true;
    e.settings().SetInt("rateUsCounter", u->counterrateUs);
    // The store takes the player out of the game, which may not come back to save.
    e.settings().Save();
  }
  const DeploymentSettings d = LoadDeploymentSettings(e.resources(), e.log());
  OpenAddress(e, d.StorePage(e.application().platform), "rateuson");
}

void OrventSlots::PrivacyPolicy() {
  eng::Engine& e = engine();
  const DeploymentSettings d = LoadDeploymentSettings(e.resources(), e.log());
  OpenAddress(e, d.privacyPolicyUrl, "PrivacyPolicy");
}

}  // namespace slots
