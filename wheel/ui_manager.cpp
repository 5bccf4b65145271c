/*
 * Runs the wheel screen's buttons and keeps two running totals, the purse in _coins and the
 * visit's winnings in visitWins_. Awake loads the purse and skins, fixes the turn mode and wires
 * the buttons; a click then starts the wheel, ManipulateCoins takes in a result and SpinCompleted
 * readies the buttons again. Prices and wins both change the purse through ShowChange, which also
 * stores it, while the winnings go out through wheelScore and KeepTripResult. Scene references are
 * tested before use, so an unset one skips its own step.
 */
#include "wheel/ui_manager.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "platform/engine/animation.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/settings.hpp"
#include "profile/handoff_trip.hpp"
#include "wheel/spin_turn_timer.hpp"
#include "wheel/spin_wheel.hpp"
#include "wheel/spin_wheel_setup.hpp"

namespace Rondavix {

namespace {

void Show(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// Calls gameObject() on T, so T must be a complete type here: the header only forward-declares
// SpinTurnTimer, and its include above makes the spinTimer calls compile.
template <typename T>
eng::GameObject* ObjectOf(const eng::Ref<T>& ref) {
  T* c = ref.get();
  return c ? &c->gameObject() : nullptr;
}

// The pictures of one skin folder (art/<folder>/*.svg), in the store's order.
std::vector<eng::Sprite> SkinSet(const eng::Resources& resources, const std::string& folder) {
  std::vector<eng::Sprite> out;
  for (const std::string& file : resources.List("art/" + folder)) {
    // The size test comes first because size() - 4 is unsigned and would wrap on a shorter name. A
    // file "a.svg" in "Skins/Chunk" becomes the sprite name "Skins/Chunk/a"; a bare ".svg" is
    // skipped.
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".svg") != 0) continue;
    out.emplace_back(folder + "/" + file.substr(0, file.size() - 4));
  }
  return out;
}

}  // namespace

// freeTurn counts only when paidTurn is set, so with both flags off the result is still FreeOnly.
TurnType TurnTypeFor(bool freeTurn, bool paidTurn) {
  if (!paidTurn) return TurnType::FreeOnly;
  return freeTurn ? TurnType::Both : TurnType::PaidOnly;
}

UIManager* UIManager::Instance(eng::Engine& engine) { return engine.FindObjectOfType<UIManager>(); }

void UIManager::SetCoins(std::int32_t coins) {
  _coins = coins;
  if (eng::UiText* t = coinsText.get()) t->text = std::to_string(coins);
}

void UIManager::Awake() {
  // A purse with no stored value starts at kFirstVisitCoins, 3000. SetCoins changes the field and
  // the label only; nothing is saved until StorePurse runs.
  SetCoins(settings().GetInt(kCoinsKey, kFirstVisitCoins));
  chunkSp = SkinSet(engine().resources(), "Skins/Chunk");
  dotSp = SkinSet(engine().resources(), "Skins/Dot");
  circleBorderSp = SkinSet(engine().resources(), "Skins/Border");
  arrowSp = SkinSet(engine().resources(), "Skins/BgArrow");
  SetTurnType();
  // Widened to 64 bits before the minus, because negating the smallest 32-bit value would
  // overflow. A cost of 300 reads "-300".
  const std::string price = std::to_string(-static_cast<std::int64_t>(
      SpinWheelSetup::Instance(engine().resources(), log()).spinTurnCost));
  switch (spinTurnType) {
    case TurnType::PaidOnly:
      Show(ObjectOf(spinBtnPaid), true);
      if (eng::UiText* t = paidTurnCostText.get()) t->text = price;
      Show(ObjectOf(spinTimer), false);
      Show(ObjectOf(spinBtnFree), false);
      break;
    case TurnType::FreeOnly:
      Show(ObjectOf(spinBtnFree), true);
      Show(ObjectOf(spinTimer), false);
      Show(ObjectOf(spinBtnPaid), false);
      break;
    case TurnType::Both:
      Show(ObjectOf(spinBtnPaid), true);
      Show(ObjectOf(spinTimer), true);
      if (eng::UiText* t = paidTurnCostText.get()) t->text = price;
      Show(ObjectOf(spinBtnFree), false);
      break;
  }
  // The listeners hold a Ref rather than a bare this, and look the manager up again at each click,
  // so a click that finds none does nothing.
  eng::Ref<UIManager> self(this);
  if (eng::Button* b = spinBtnFree.get()) b->onClick.AddListener([self] {
      if (UIManager* ui = self.get()) ui->OnClickFreeSpin();
    });
  if (eng::Button* b = spinBtnPaid.get()) b->onClick.AddListener([self] {
      if (UIManager* ui = self.get()) ui->OnClickPaidSpin();
    });
}

void UIManager::SetTurnType() {
  const SpinWheelSetup& s = SpinWheelSetup::Instance(engine().resources(), log());
  spinTurnType = TurnTypeFor(s.freeTurn, s.paidTurn);
}

void UIManager::OnClickFreeSpin() {
  if (eng::Button* b = spinBtnFree.get()) {
    b->interactable = false;
    Show(&b->gameObject(), false);
  }
  if (SpinWheel* w = SpinWheel::Instance(engine())) w->StartSpin();
}

// A purse equal to the cost is enough: 300 coins buy a turn at 300 and leave 0.
bool UIManager::IsPaidTurnPossible() const {
  return _coins >= SpinWheelSetup::Instance(engine().resources(), log()).spinTurnCost;
}

void UIManager::OnClickPaidSpin() {
  if (!IsPaidTurnPossible()) return;
  // The price comes out of the wheel's purse only: the slot's coins are
  // handed the visit's winnings, never a price.
  ShowChange(-SpinWheelSetup::Instance(engine().resources(), log()).spinTurnCost);
  wheelScore.setCoins(visitWins_);
  slots::KeepTripResult(engine());
  if (eng::Button* b = spinBtnPaid.get()) b->interactable = false;
  if (SpinWheel* w = SpinWheel::Instance(engine())) w->StartSpin();
}

void UIManager::ManipulateCoins(std::int32_t val) {
  // The slot is handed everything this visit won, never less than nothing.
  visitWins_ = std::max(0.0, visitWins_ + static_cast<double>(val));
  wheelScore.setCoins(visitWins_);
  slots::KeepTripResult(engine());  // stored before the change is shown
  ShowChange(val);
  if (val > 0)
    if (eng::AudioSource* a = winSound.get()) a->Play();
}

// For 500 the labels read "+ 500" and " 500 COINS"; for -300 they read " -300" and " -300 COINS",
// the sign coming from the number itself.
void UIManager::ShowChange(std::int32_t val) {
  if (eng::UiText* t = animTextCost.get()) t->text = fmt::format("{0} {1}", val > 0 ? "+" : "", val);
  if (eng::UiText* t = collectText.get()) t->text = fmt::format("{0} {1}", "", val) + " COINS";
  if (eng::GameObject* anim = _animCost.get()) {
    anim->SetActive(true);
    if (auto* a = anim->GetComponent<eng::Animation>()) a->Play();
  }
  // Added in 64 bits and then clamped, so a win near the 32-bit limit stops there instead of
  // wrapping to a negative purse.
  const std::int64_t sum = static_cast<std::int64_t>(_coins) + val;
  SetCoins(static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max())));
  // Written at once: a purse kept only for the pause would be lost when the
  // game is closed without one.
  StorePurse();
}

// The purse is tested afresh because the price and any win have changed it since the click. In
// FreeOnly the button becomes interactable but stays hidden after its click; in Both the paid
// button is shown again, as ActivateFreeSpin may have hidden it.
void UIManager::SpinCompleted() {
  switch (spinTurnType) {
    case TurnType::PaidOnly:
      if (eng::Button* b = spinBtnPaid.get()) b->interactable = IsPaidTurnPossible();
      break;
    case TurnType::FreeOnly:
      if (eng::Button* b = spinBtnFree.get()) b->interactable = true;
      break;
    case TurnType::Both:
      if (eng::Button* b = spinBtnPaid.get()) {
        Show(&b->gameObject(), true);
        b->interactable = IsPaidTurnPossible();
      }
      Show(ObjectOf(spinTimer), true);
      break;
  }
}

void UIManager::ActivateFreeSpin() {
  if (eng::Button* b = spinBtnFree.get()) {
    b->interactable = true;
    Show(&b->gameObject(), true);
  }
  Show(ObjectOf(spinBtnPaid), false);
}

void UIManager::StorePurse() {
  settings().SetInt(kCoinsKey, _coins);
  settings().Save();
}

void UIManager::OnApplicationPause(bool paused) {
  // Only entering a pause stores the purse; resuming changes nothing.
  if (paused) StorePurse();
}

void UIManager::OnApplicationQuit() { StorePurse(); }

}  // namespace Rondavix
