// The big-win and five-of-a-kind banners. They also lengthen the pause
// before the next free spin, so a series keeps its rhythm around them. A
// banner shown again before the earlier show ends stays for the new show's
// full time.
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {

eng::Routine OrventSlots::ShowBigWin(float payout) {
  const uint64_t show = ++bigWinShows_;
  if (auto* t = bigWinText.get()) t->text.assign(1, '0');  // (a literal here trips a GCC 12 false warning)
  if (UserData* u = profile()) u->oldCoins = u->coins - payout;
  if (auto* b = bigWin.get()) b->SetActive(true);
  ScatterTimerAdd(1.9f);
  co_await eng::Wait(static_cast<double>(payout) / 500 + 1.9);
  // A later big win keeps the banner for its own time.
  if (show != bigWinShows_) co_return;
  if (auto* b = bigWin.get()) b->SetActive(false);
}

eng::Routine OrventSlots::ShowFiveOfKind() {
  const uint64_t show = ++fiveOfKindShows_;
  if (auto* f = fiveOfKind.get()) f->SetActive(true);
  ScatterTimerAdd(1.9f);
  co_await eng::Wait(1.9);
  if (show != fiveOfKindShows_) co_return;
  if (auto* f = fiveOfKind.get()) f->SetActive(false);
}

}  // namespace slots
