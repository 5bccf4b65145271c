#include "wheel/spin_turn_timer.hpp"

#include <cmath>
#include <cstdio>
#include <fmt/format.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "wheel/ui_manager.hpp"

namespace Rondavix {

std::string TurnTimerText(double remainingSeconds) {
  // Components as a time span has them: each takes the sign of the whole.
  const std::int64_t total = eng::TruncSat<std::int64_t>(remainingSeconds);
  const std::int64_t hours = total / 3600;
  const std::int64_t minutes = (total / 60) % 60;
  const std::int64_t seconds = total % 60;
  auto two = [](std::int64_t v) { return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v); };
  return fmt::format("Next Free Spin: {}:{}:{}", hours, two(minutes), two(seconds));
}

std::string TimerKeyText(const eng::DateTime& when) {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", when.Year(), when.Month(), when.Day(), when.Hour(),
                     when.Minute(), when.Second());
}

namespace {

// Reads exactly the whole text with sscanf's pattern, nothing left over.
template <typename... Args>
bool ScanAll(const std::string& text, const char* pattern, Args*... args) {
  int used = -1;
  const std::string withEnd = std::string(pattern) + "%n";
  const int got = std::sscanf(text.c_str(), withEnd.c_str(), args..., &used);
  return got == static_cast<int>(sizeof...(Args)) && used == static_cast<int>(text.size());
}

std::optional<eng::DateTime> Make(int y, int mo, int d, int h, int mi, int s) {
  return eng::DateTime::Make(y, mo, d, h, mi, s, 0, eng::DateTimeKind::Local);
}

}  // namespace

eng::DateTime ParseTimerKey(std::string_view view) {
  const std::string text(view.substr(0, 64));
  if (text.size() != view.size()) return {};
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char sep = 0;
  // ISO 8601, with T or a space, seconds optionally with a fraction.
  if (text.size() >= 19 && text[4] == '-' && (text[10] == 'T' || text[10] == ' ')) {
    std::string head = text.substr(0, 19);
    const std::string tail = text.substr(19);
    bool tailOk = tail.empty() || (tail[0] == '.' && tail.size() > 1 &&
                                   tail.find_first_not_of("0123456789", 1) == std::string::npos);
    if (tailOk && ScanAll(head, "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &s))
      if (auto t = Make(y, mo, d, h, mi, s)) return *t;
    return {};
  }
  // The regional forms: month/day/year with an optional AM/PM, or day.month.year.
  char ampm[3] = {};
  if (ScanAll(text, "%d/%d/%4d %d:%2d:%2d %2[APM]", &mo, &d, &y, &h, &mi, &s, ampm)) {
    const std::string m(ampm);
    if ((m != "AM" && m != "PM") || h < 1 || h > 12) return {};
    h = (h % 12) + (m == "PM" ? 12 : 0);
    if (auto t = Make(y, mo, d, h, mi, s)) return *t;
    return {};
  }
  if (ScanAll(text, "%d/%d/%4d %d:%2d:%2d", &mo, &d, &y, &h, &mi, &s) ||
      ScanAll(text, "%d.%d.%4d %d:%2d:%2d", &d, &mo, &y, &h, &mi, &s))
    if (auto t = Make(y, mo, d, h, mi, s)) return *t;
  return {};
}

}  // namespace Rondavix

namespace Rondavix {

void SpinTurnTimer::OnEnable() {
  eng::Settings& s = settings();
  const std::string text = s.HasKey(kTimerKey) ? s.GetString(kTimerKey) : TimerKeyText(engine().clock().Now());
  timeStamp = ParseTimerKey(text);
}

void SpinTurnTimer::Update() {
  remainingTime = nextFreeTurn - engine().clock().SecondsBetween(timeStamp, engine().clock().Now());
  if (eng::UiText* t = timerText.get()) t->text = TurnTimerText(remainingTime);
  if (remainingTime / 60.0 <= 0) ActivateFreeSpin();
}

void SpinTurnTimer::ActivateFreeSpin() {
  timeStamp = engine().clock().Now();
  // Kept at once: the timer shows again after the free spin and reads the
  // stored start, which must be this one, not the cooldown that just ended.
  StoreStart();
  if (UIManager* ui = UIManager::Instance(engine())) ui->ActivateFreeSpin();
  gameObject().SetActive(false);
}

void SpinTurnTimer::StoreStart() {
  settings().SetString(kTimerKey, TimerKeyText(timeStamp));
  settings().Save();
}

void SpinTurnTimer::OnApplicationPause(bool paused) {
  if (paused && gameObject().activeInHierarchy()) StoreStart();
}

void SpinTurnTimer::OnApplicationQuit() {
  if (gameObject().activeInHierarchy()) StoreStart();
}

}  // namespace Rondavix
