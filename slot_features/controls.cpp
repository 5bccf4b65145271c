// The slot's own controls: presses on the button sprites (pointer and touch,
// one path for both), the button tints, choosing lines and bet, and the
// displays beside the reels.
#include <cmath>
#include <string>

#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/physics.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

constexpr float kClickReach = 100;  // world units a button press reaches
const eng::Color kDark{0.5f, 0.5f, 0.5f, 1};
const eng::Color kLight{1, 1, 1, 1};

bool Shown(const eng::Ref<eng::GameObject>& panel) {
  const eng::GameObject* go = panel.get();
  return go && go->activeInHierarchy();
}

eng::SpriteRenderer* ImageOf(const ButtonInfo& b) {
  eng::GameObject* go = b.sprite.get();
  return go ? go->GetComponent<eng::SpriteRenderer>() : nullptr;
}

void Tint(const ButtonInfo& b, const eng::Color& c) {
  if (eng::SpriteRenderer* image = ImageOf(b); image && !(image->material.color == c)) image->material.color = c;
}

// A spin asked for by a button. When the balance cannot pay it the player
// is offered coins; a request the double-payout offer took is not refused.
void SpinFromButton(OrventSlots& m, float deduction) {
  const uint64_t before = m.spinsStarted();
  const bool offerWasUp = Shown(m.DoubleWinPanel);
  m.Spin(deduction);
  if (m.spinsStarted() != before) return;
  const UserData* u = m.userData.get();
  if (!u || m.spinning || u->inBonusGame) return;
  if (!offerWasUp && Shown(m.DoubleWinPanel)) return;
  if (static_cast<double>(deduction) > u->coins) {
    // The next press of SPIN is one the balance can pay.
    m.FitBetToBalance();
    if (eng::GameObject* panel = m.isOutofMoney.get()) panel->SetActive(true);
  }
}

eng::TextLabel* InfoLabel(const OrventSlots& m) {
  eng::GameObject* go = m.infoWord.get();
  return go ? go->GetComponent<eng::TextLabel>() : nullptr;
}

}  // namespace

// --- presses ------------------------------------------------------------------------

void OrventSlots::UpdatePointerInput() {
  eng::Input& in = input();
  eng::Engine& e = engine();
  const UserData* u = profile();
  // Panels that wait for an answer keep the slot buttons out of reach.
  const bool gateOpen = !(u && u->inBonusGame) && !Shown(BonusSpinPanel) && !Shown(QuitPanel) &&
                        !Shown(DoubleWinPanel) && !Shown(boostPanel) && !Shown(isOutofMoney);
  auto press = [&](eng::Vec2 at, bool onUi) {
    // A press the screen UI took (a panel, its buttons) stays there.
    if (onUi) return;
    const eng::Vec3 p{at.x, at.y, 0};
    if (PressOnBigWin(at) && SkipBigWin()) return;
    if (gateOpen) Click(p);
    const UserData* now = profile();
    if (now && now->inBonusGame && picks > 0 && !now->inExternalBonusGame) ClickBonus(p);
  };

  if (in.GetMouseButtonDown(0)) {
    mouseButtonDown = true;
    press(in.mousePosition(), e.IsPointerOverUi());
  }
  if (in.GetMouseButtonUp(0)) {
    mouseButtonDown = false;
    ButtonsUp();
  }
  if (in.touchCount() > 0 && !touching && !mouseButtonDown && in.GetTouch(0).phase == eng::TouchPhase::Began) {
    touching = true;
    const eng::Vec2 at = in.GetTouch(0).position;
    press(at, e.UiElementAt(at) != nullptr);
  }
  if (touching) {
    const eng::TouchPhase phase = in.GetTouch(0).phase;  // no touch reads as ended
    if (phase == eng::TouchPhase::Ended || phase == eng::TouchPhase::Canceled) {
      touching = false;
      ButtonsUp();
    }
  }
}

bool OrventSlots::PressOnBigWin(eng::Vec2 at) const {
  const eng::GameObject* banner = bigWin.get();
  if (!banner || !banner->activeInHierarchy()) return false;
  const eng::SpriteRenderer* image = banner->GetComponent<eng::SpriteRenderer>();
  const eng::GameObject* camObject = slotCamera.get();
  if (!camObject) camObject = &gameObject();
  const eng::Camera* cam = camObject->GetComponent<eng::Camera>();
  if (!image || !cam) return false;
  const eng::Vec3 w = cam->ScreenToWorldPoint({at.x, at.y, banner->transform().position().z - camObject->transform().position().z});
  const eng::Bounds b = image->bounds();
  return std::fabs(w.x - b.center.x) <= b.extents.x && std::fabs(w.y - b.center.y) <= b.extents.y;
}

void OrventSlots::Click(eng::Vec3 position) {
  const eng::GameObject* camObject = slotCamera.get();
  if (!camObject) camObject = &gameObject();
  const eng::Camera* cam = camObject->GetComponent<eng::Camera>();
  if (!cam) return;
  eng::RaycastHit hit;
  if (!engine().Raycast(cam->ScreenPointToRay({position.x, position.y}), hit, kClickReach) || !hit.gameObject) return;
  const eng::GameObject* target = hit.gameObject;
  // The list may change under an operation (a scene load); walk it by index.
  for (size_t i = 0; i < buttonInfo.size(); ++i) {
    const ButtonInfo& b = buttonInfo[i];
    if (b.sprite.get() != target) continue;
    if (eng::SpriteRenderer* image = ImageOf(b)) image->sprite = b.buttonDown;
    const ButtonInfo::FunctionType type = b.functionType;
    if (type != ButtonInfo::FunctionType::Spin) {
      Invoke(FunctionTypeName(type));
    } else if (const UserData* u = profile(); u && u->scattersLeft == 0) {
      SpinFromButton(*this, GetTotalBet());
    }
  }
}

void OrventSlots::ButtonsUp() {
  for (const ButtonInfo& b : buttonInfo)
    if (eng::SpriteRenderer* image = ImageOf(b)) image->sprite = b.buttonUp;
}

void OrventSlots::DarkenButtons() {
  using F = ButtonInfo::FunctionType;
  for (const ButtonInfo& b : buttonInfo)
    if (b.functionType != F::PayTable && b.functionType != F::Settings && b.functionType != F::Lobby) Tint(b, kDark);
}

void OrventSlots::LightenButtons() {
  for (const ButtonInfo& b : buttonInfo) Tint(b, kLight);
}

// --- lines and bet ----------------------------------------------------------------------

namespace {

// Lines, bet and max bet wait while the reels turn, a bonus game or free spins run.
bool ControlsLocked(const OrventSlots& m) {
  const UserData* u = m.userData.get();
  return m.spinning || (u && (u->inBonusGame || u->scatterSpinning));
}

}  // namespace

void OrventSlots::IncreaseLines() {
  const int n = static_cast<int>(linesInfo.lineInfo.size());
  if (ControlsLocked(*this) || n == 0) return;
  lineCount = lineCount < n ? lineCount + 1 : 1;
  UpdateText();
  SetVisuals();
}

void OrventSlots::DecreaseLines() {
  const int n = static_cast<int>(linesInfo.lineInfo.size());
  if (ControlsLocked(*this) || n == 0) return;
  lineCount = lineCount < 2 ? n : lineCount - 1;
  UpdateText();
  SetVisuals();
}

void OrventSlots::IncreaseBet() {
  UserData* u = profile();
  if (!u || ControlsLocked(*this)) return;
  const float top = static_cast<float>(maxBet);
  float bet = u->currentBet;
  if (!(bet >= 0)) bet = 0;  // a stored level below the table (or not a number) starts at the bottom
  // At or beyond the top level the bet wraps round, so a stored level out of range never sticks.
  u->currentBet = bet >= top ? 0 : bet + 1;
  UpdateText();
}

void OrventSlots::DecreaseBet() {
  UserData* u = profile();
  if (!u || ControlsLocked(*this)) return;
  const float top = static_cast<float>(maxBet);
  const float bet = u->currentBet;
  u->currentBet = !(bet > 0) || bet > top ? top : bet - 1;
  UpdateText();
}

void OrventSlots::FitBetToBalance() {
  UserData* u = profile();
  if (!u || betAmounts.empty()) return;
  const int now = BetIndex();
  int fits = 0;
  for (int level = now; level > 0; --level)
    if (static_cast<double>(lineCount) * betAmounts[static_cast<size_t>(level)] <= u->coins) {
      fits = level;
      break;
    }
  if (fits == now && static_cast<float>(now) == u->currentBet) return;
  u->currentBet = static_cast<float>(fits);
  UpdateText();
}

void OrventSlots::MaxBet() {
  UserData* u = profile();
  if (!u || ControlsLocked(*this)) return;
  lineCount = static_cast<int>(linesInfo.lineInfo.size());
  u->currentBet = static_cast<float>(maxBet);
  // Shown at once: a spin the balance refuses would leave the old numbers up.
  UpdateText();
  SpinFromButton(*this, GetTotalBet());
}

// --- displays ------------------------------------------------------------------------------

void OrventSlots::UpdateText() {
  using F = DisplayInfo::FunctionType;
  for (size_t i = 0; i < displayInfo.size(); ++i) {
    eng::TextLabel* label = displayInfo[i].textObject.get();
    switch (displayInfo[i].functionType) {
      case F::LineCount: UpdateLineCount(label); break;
      case F::BetAmount: UpdateBetAmount(label); break;
      case F::TotalBet: UpdateTotalBet(label); break;
      case F::TotalWin: UpdateTotalWin(label); break;
    }
  }
}

void OrventSlots::UpdateLineCount(eng::TextLabel* label) {
  if (label) label->text = std::to_string(lineCount);
}

void OrventSlots::UpdateBetAmount(eng::TextLabel* label) {
  if (label) label->text = eng::FormatNumber(LineBet());
}

void OrventSlots::UpdateTotalBet(eng::TextLabel* label) {
  if (label) label->text = eng::FormatNumber(GetTotalBet());
}

void OrventSlots::UpdateTotalWin(eng::TextLabel* label) {
  eng::TextLabel* info = InfoLabel(*this);
  if (totalPayout != 0) {
    const std::string won = eng::FormatNumber(static_cast<float>(totalPayout));
    if (label) label->text = won;
    if (info) info->text = infoWordWin + " " + won;
  } else {
    if (label) label->text.clear();
    if (info) info->text = infoWordDefault;
  }
}

void OrventSlots::SetVisuals() {
  displayWinningLine = false;
  displayWinningEffects = false;
  // The win's coin shower and frames go with it.
  coinShowerEmission.SetEnabled(false);
  HideSquares();
  GenerateLineInfo();
  LightIcons();
  for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i)
    if (eng::GameObject* line = linesInfo.lineInfo[i].lineParent.get())
      line->SetActive(static_cast<int>(i) < lineCount);
}

}  // namespace slots
