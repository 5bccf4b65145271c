// Boosts and timed offers: double and triple payout, more bonus and more
// scatter symbols, the double-payout pop-up's answers, free coins for the
// player who ran out, and the boost displays updated every frame.
#include <string>

#include <fmt/format.h>

#include "slot_features/set_shown.hpp"
#include "platform/engine/animation.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

constexpr double kFrequencyBoostSeconds = 120;
constexpr size_t kScatterKind = 7;  // the scatter symbol's place in the symbol table


void SetInteractable(const eng::Ref<eng::Button>& button, bool on) {
  if (eng::Button* b = button.get()) b->interactable = on;
}

// A saved frequency read back from the store; one outside the four kinds
// leaves the symbol as it is.
IconInfo::Frequency Restored(int saved, IconInfo::Frequency current) {
  return saved >= 0 && saved <= 3 ? static_cast<IconInfo::Frequency>(saved) : current;
}

}  // namespace

std::string BoostTimerText(double seconds) {
  // A boost that has run out reads 00:00, never a negative time.
  const double s = seconds > 0 ? seconds : 0;
  const long long minutes = eng::TruncSat<long long>(s / 60);
  const long long rest = eng::TruncSat<long long>(s - static_cast<double>(minutes) * 60);
  return fmt::format("{:02}:{:02}", minutes, rest);
}

// --- the online check ----------------------------------------------------------------

bool OrventSlots::OfflineShown(const eng::Ref<eng::GameObject>& ownPanel) {
  if (engine().application().internetReachability != eng::NetworkReachability::NotReachable) return false;
  SetShown(NoInternetPanel, true);
  SetShown(ownPanel, false);
  return true;
}

// --- boost panel buttons ----------------------------------------------------------------
// Each boost is granted at once; the video follows and its outcome changes nothing.

void OrventSlots::Doublepayout() {
  if (OfflineShown(boostPanel)) return;
  UserData* u = profile();
  if (!u || u->tripleWinPayout) return;  // the triple payout runs: the panel stays open
  u->SetDoubleWinPayout();
  SetShown(boostPanel, false);
  VideoAds();
}

void OrventSlots::Morebonus() {
  if (OfflineShown(boostPanel)) return;
  SetMoreBonus();
  SetShown(boostPanel, false);
  VideoAds();
}

void OrventSlots::MoreScater() {
  if (OfflineShown(boostPanel)) return;
  SetMoreScatter();
  SetShown(boostPanel, false);
  VideoAds();
}

// --- the double-payout pop-up -------------------------------------------------------------

void OrventSlots::watchnow() {
  if (OfflineShown(DoubleWinPanel)) return;
  SetShown(DoubleWinPanel, false);
  if (UserData* u = profile()) u->SetDoubleWinPayout();
  VideoAds();
}

void OrventSlots::notnow() { SetShown(DoubleWinPanel, false); }

// Lasts until the next launch: the profile sets doubleWinEnabled again then.
void OrventSlots::dontofferagain() {
  SetShown(DoubleWinPanel, false);
  if (UserData* u = profile()) u->doubleWinEnabled = false;
}

// --- triple payout ---------------------------------------------------------------------------

void OrventSlots::TriplexButton() {
  UserData* u = profile();
  if (!u) return;
  u->TripleXBr -= 1;
  if (u->TripleXBr < 0) {
    u->TripleXBr = 0;  // no charge was held
  } else {
    u->SetTripleWinPayout();
    u->IsTripleX = true;
    if (eng::Image* image = TripleButtonImage.get()) image->sprite = TriplexTimer[1];
    SetShown(TriplePayoutPanel, false);
    if (eng::Animator* a = animatorTripleX.get()) a->enabled = false;
    if (eng::UiText* t = TripleTimerText.get()) t->gameObject().SetActive(true);
  }
  settings().SetInt("TripleXBr", u->TripleXBr);
  if (eng::UiText* t = TripleBrText.get()) t->text = std::to_string(u->TripleXBr);
}

// The triple boost's display goes back to idle; it stays idle across a
// restart, so the running picture never shows again for a spent boost.
void OrventSlots::ResetTripleTimer() {
  if (eng::UiText* t = TripleTimerText.get()) t->gameObject().SetActive(false);
  if (eng::Image* image = TripleButtonImage.get()) image->sprite = TriplexTimer[0];
  SetInteractable(TripleX, true);
  SetInteractable(TripleXButton, true);
  if (eng::Animator* a = animatorTripleX.get()) a->enabled = true;
  if (UserData* u = profile()) u->IsTripleX = false;
}

// --- out of coins --------------------------------------------------------------------------------

// The coins come at once, without count-up; the video follows.
void OrventSlots::GetCoin() {
  SetShown(isOutofMoney, false);
  if (UserData* u = profile()) u->AddCoins(1000, false, 1, CoinKind::Gift);
  VideoAds();
}

void OrventSlots::OutOfMoneyQuit() { SetShown(isOutofMoney, false); }

// --- frequency boosts --------------------------------------------------------------------------

IconInfo* OrventSlots::BonusKind() {
  return bonusIconID >= 0 && static_cast<size_t>(bonusIconID) < iconInfo.size() ? &iconInfo[static_cast<size_t>(bonusIconID)]
                                                                                  : nullptr;
}

IconInfo* OrventSlots::ScatterKind() { return kScatterKind < iconInfo.size() ? &iconInfo[kScatterKind] : nullptr; }

void OrventSlots::SetMoreBonus() {
  UserData* u = profile();
  if (!u) return;
  // Taken again while it runs: the saved frequency is the scene's, keep it.
  if (!u->isMoreBonus)
    if (const IconInfo* kind = BonusKind()) u->tempBonusFrequency = static_cast<int>(kind->frequency);
  SetBonusFrequency();
  u->isMoreBonus = true;
  SetShown(bonusTimerObject, true);
  u->moreBonusTimer = kFrequencyBoostSeconds;
}

void OrventSlots::SetBonusFrequency() {
  if (IconInfo* kind = BonusKind()) kind->frequency = IconInfo::Frequency::Common;
}

void OrventSlots::ReSetMoreBonus() {
  UserData* u = profile();
  if (!u) return;
  if (IconInfo* kind = BonusKind()) kind->frequency = Restored(u->tempBonusFrequency, kind->frequency);
  u->isMoreBonus = false;
  SetShown(bonusTimerObject, false);
}

void OrventSlots::SetMoreScatter() {
  UserData* u = profile();
  if (!u) return;
  if (!u->isMoreScatter)
    if (const IconInfo* kind = ScatterKind()) u->tempScatterFrequency = static_cast<int>(kind->frequency);
  SetScatterFrequency();
  u->isMoreScatter = true;
  SetShown(scatterTimerObject, true);
  u->moreScatterTimer = kFrequencyBoostSeconds;
}

void OrventSlots::SetScatterFrequency() {
  if (IconInfo* kind = ScatterKind()) kind->frequency = IconInfo::Frequency::Common;
}

void OrventSlots::ReSetMoreScatter() {
  UserData* u = profile();
  if (!u) return;
  if (IconInfo* kind = ScatterKind()) kind->frequency = Restored(u->tempScatterFrequency, kind->frequency);
  u->isMoreScatter = false;
  SetShown(scatterTimerObject, false);
}

// --- timer texts -----------------------------------------------------------------------------------

void OrventSlots::setDisplayedTimer(eng::GameObject* object, float timer) {
  if (!object) return;
  if (auto* label = object->GetComponent<eng::TextLabel>()) label->text = BoostTimerText(timer);
}

void OrventSlots::setDisplayedTimerTriple(eng::UiText* text, float timer) {
  if (text) text->text = BoostTimerText(timer);
}

// --- per frame ---------------------------------------------------------------------------------------

void OrventSlots::UpdatePayoutIndicators() {
  UserData* u = profile();
  if (!u) return;
  // The triple payout holds the double one: its flag off, its time kept.
  SetShown(tripleWinIdicator, u->tripleWinPayout);
  if (u->tripleWinPayout && u->doubleWinPayout) u->ResetDoubleWinPayout();
  if (u->IsTripleX) {
    setDisplayedTimerTriple(TripleTimerText.get(), static_cast<float>(u->tripleWinPayoutTimer));
    if (u->tripleWinPayoutTimer <= 0) {
      ResetTripleTimer();
    } else {
      SetInteractable(TripleX, false);
      SetInteractable(TripleXButton, false);
    }
  }
  SetShown(doubleWinIdicator, u->doubleWinPayout);
}

void OrventSlots::UpdateBoostCountdowns() {
  UserData* u = profile();
  if (!u) return;
  const double dt = deltaTime();
  if (u->isMoreBonus) {
    u->moreBonusTimer -= dt;
    setDisplayedTimer(bonusTimerObject.get(), static_cast<float>(u->moreBonusTimer));
    if (u->moreBonusTimer <= 0) ReSetMoreBonus();
  }
  if (u->isMoreScatter) {
    u->moreScatterTimer -= dt;
    setDisplayedTimer(scatterTimerObject.get(), static_cast<float>(u->moreScatterTimer));
    if (u->moreScatterTimer <= 0) ReSetMoreScatter();
  }
}

}  // namespace slots
