#pragma once
// The wheel's free-spin cooldown: 30 minutes from the stored start
// "TIMER_KEY", shown as "Next Free Spin: H:MM:SS".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/ui_components.hpp"

namespace Rondavix {

inline constexpr const char* kTimerKey = "TIMER_KEY";
inline constexpr std::int64_t kNextFreeTurnSeconds = 30 * 60;

// The countdown label for a remaining time, in whole seconds toward zero:
// hours at least one digit, minutes and seconds two ("Next Free Spin: 0:29:05").
std::string TurnTimerText(double remainingSeconds);

// "TIMER_KEY" as stored: ISO 8601 local date and time, "2026-03-14T12:30:05".
std::string TimerKeyText(const eng::DateTime& when);

// A stored "TIMER_KEY": ISO 8601 ("2026-03-14T12:30:05", a space for the T,
// fractions of a second) or the regional form other versions stored
// ("3/14/2026 12:30:05 PM", "3/14/2026 12:30:05", "14.03.2026 12:30:05").
// Text that is none of these gives the earliest date, so the cooldown is over.
eng::DateTime ParseTimerKey(std::string_view text);

}  // namespace Rondavix

namespace Rondavix {

// The free-spin cooldown on its own object with its label: counts down
// from the stored start and gives the free spin back when it reaches zero.
class SpinTurnTimer final : public eng::Behaviour {
 public:
  static inline double nextFreeTurn = static_cast<double>(kNextFreeTurnSeconds);  // seconds

  eng::Ref<eng::UiText> timerText;
  eng::DateTime timeStamp;
  double remainingTime = 0;  // seconds

  void ActivateFreeSpin();
  void OnEnable() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void StoreStart();
};

}  // namespace Rondavix
