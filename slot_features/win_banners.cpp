// The big-win and five-of-a-kind banners. They also lengthen the pause
// before the next free spin, so a series keeps its rhythm around them.
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {

eng::Routine OrventSlots::ShowBigWin(float payout) {
  if (auto* t = bigWinText.get()) t->text.assign(1, '0');  // (a literal here trips a GCC 12 false warning)
  if (UserData* u = profile()) u->oldCoins = u->coins - payout;
  if (auto* b = bigWin.get()) b->SetActive(true);
  ScatterTimerAdd(1.9f);
  co_await eng::Wait(static_cast<double>(payout) / 500 + 1.9);
  if (auto* b = bigWin.get()) b->SetActive(false);
}

eng::Routine OrventSlots::ShowFiveOfKind() {
  if (auto* f = fiveOfKind.get()) f->SetActive(true);
  ScatterTimerAdd(1.9f);
  co_await eng::Wait(1.9);
  if (auto* f = fiveOfKind.get()) f->SetActive(false);
}

}  // namespace slots
