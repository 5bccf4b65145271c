// The big-win and five-of-a-kind banners. They also lengthen the pause
// before the next free spin, so a series keeps its rhythm around them. A
// banner shown again before the earlier show ends stays for the new show's
// full time. A tap on the big-win banner skips its count-up to the final
// amount; after a few seconds the banner says so.
#include <cmath>
#include <string>

#include "platform/engine/numeric.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

constexpr double kSkipHintAfter = 3;
// How long the final amount stays up after a skip.
constexpr double kSkippedHold = 1;
constexpr const char* kSkipHint = "Tap To Skip";
constexpr const char* kFiveOfKindAmount = "Amount";

eng::GameObject* Child(const eng::Ref<eng::GameObject>& parent, const char* name) {
  eng::GameObject* go = parent.get();
  eng::Transform* t = go ? go->transform().Find(name) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

eng::Routine OrventSlots::ShowBigWin(float payout) {
  const uint64_t show = ++bigWinShows_;
  bigWinSkipped_ = false;
  if (auto* t = bigWinText.get()) t->text.assign(1, '0');  // (a literal here trips a GCC 12 false warning)
  if (UserData* u = profile()) u->oldCoins = u->coins - payout;
  if (auto* b = bigWin.get()) b->SetActive(true);
  if (eng::GameObject* hint = Child(bigWin, kSkipHint)) hint->SetActive(false);
  ScatterTimerAdd(1.9f);
  const double start = time().time;
  const double hold = static_cast<double>(payout) / 500 + 1.9;
  co_await eng::Until([this, show, start, hold] {
    if (show != bigWinShows_) return true;
    const double shown = time().time - start;
    if (shown >= kSkipHintAfter)
      if (eng::GameObject* hint = Child(bigWin, kSkipHint); hint && !hint->activeSelf()) hint->SetActive(true);
    return bigWinSkipped_ || shown >= hold;
  });
  // A later big win keeps the banner for its own time.
  if (show != bigWinShows_) co_return;
  if (bigWinSkipped_) {
    if (eng::GameObject* hint = Child(bigWin, kSkipHint)) hint->SetActive(false);
    co_await eng::Wait(kSkippedHold);
    if (show != bigWinShows_) co_return;
  }
  if (auto* b = bigWin.get()) b->SetActive(false);
}

bool OrventSlots::SkipBigWin() {
  const eng::GameObject* banner = bigWin.get();
  if (!banner || !banner->activeSelf() || bigWinSkipped_) return false;
  bigWinSkipped_ = true;
  if (UserData* u = profile()) {
    u->fluxCoins = u->coins;
    u->UpdateUserInfo();
  }
  UpdateBigWinCounter();
  return true;
}

eng::Routine OrventSlots::ShowFiveOfKind() {
  const uint64_t show = ++fiveOfKindShows_;
  if (eng::GameObject* amount = Child(fiveOfKind, kFiveOfKindAmount))
    if (auto* label = amount->GetComponent<eng::TextLabel>())
      label->text = eng::FormatNumber(std::round(fiveOfKindWin_));
  if (auto* f = fiveOfKind.get()) f->SetActive(true);
  ScatterTimerAdd(1.9f);
  co_await eng::Wait(1.9);
  if (show != fiveOfKindShows_) co_return;
  if (auto* f = fiveOfKind.get()) f->SetActive(false);
}

bool OrventSlots::BannerShown() const {
  for (const eng::Ref<eng::GameObject>* banner : {&bigWin, &fiveOfKind, &bigFreeSpins})
    if (const eng::GameObject* go = banner->get(); go && go->activeInHierarchy()) return true;
  return false;
}

}  // namespace slots
