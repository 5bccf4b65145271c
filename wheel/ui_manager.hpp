#pragma once
// The wheel scene's screen: the wheel's own coin purse ("COINS_COUNT"), the
// free and paid spin buttons, the free-spin cooldown, the win or price shown
// on each change of the purse, the five themes' skins, and the hand-off
// value through which the visit's coin wins reach the slot.
#include <cstdint>
#include <vector>

#include "platform/engine/audio.hpp"
#include "platform/engine/behaviour.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/handoff.hpp"

namespace slots {

// Which spin buttons the wheel offers.
enum class TurnType : std::int32_t { PaidOnly = 0, FreeOnly = 1, Both = 2 };

}  // namespace slots

namespace Rondavix {

using slots::TurnType;
class SpinTurnTimer;

inline constexpr const char* kCoinsKey = "COINS_COUNT";
inline constexpr std::int32_t kFirstVisitCoins = 3000;

// The mode the setup's two flags ask for: no paid spin means one free spin.
TurnType TurnTypeFor(bool freeTurn, bool paidTurn);

class UIManager final : public eng::Behaviour {
 public:
  // --- set in the scene ---
  eng::Ref<eng::Button> spinBtnFree;
  eng::Ref<eng::Button> spinBtnPaid;
  eng::Ref<SpinTurnTimer> spinTimer;
  eng::Ref<eng::UiText> coinsText;
  eng::Ref<eng::UiText> paidTurnCostText;
  eng::Ref<eng::UiText> animTextCost;
  eng::Ref<eng::UiText> collectText;
  eng::Ref<eng::GameObject> _animCost;
  eng::Ref<eng::AudioSource> winSound;  // plays with every coin win

  // --- the screen's state ---
  TurnType spinTurnType = TurnType::FreeOnly;
  std::vector<eng::Sprite> chunkSp, dotSp, circleBorderSp, arrowSp;  // by theme
  slots::WheelScore wheelScore;

  static UIManager* Instance(eng::Engine& engine);

  std::int32_t Coins() const { return _coins; }
  void SetCoins(std::int32_t coins);

  void SetTurnType();
  void OnClickFreeSpin();
  void OnClickPaidSpin();
  bool IsPaidTurnPossible() const;
  // A coin win of `val` from the wheel: shown, added to the purse and to
  // the visit's winnings that go to the slot.
  void ManipulateCoins(std::int32_t val);
  void SpinCompleted();
  void ActivateFreeSpin();
  // The coins this visit has won so far (what the slot is handed).
  double visitWinnings() const { return visitWins_; }

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  // Shows a change of the purse and makes it.
  void ShowChange(std::int32_t val);
  void StorePurse();
  std::int32_t _coins = 0;
  double visitWins_ = 0;
};

}  // namespace Rondavix
