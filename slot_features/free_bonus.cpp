// The two bonus games the player is given rather than wins on a line: the
// free coin bonus, collectable every few hours from its blinking button,
// and the bonus-spin offer after a run of spins. Both grant three picks.
#include "platform/engine/render_components.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

constexpr size_t kCollectBonusButton = 9;
constexpr double kBlink = 0.3;

}  // namespace

eng::Routine OrventSlots::ShowCollectBonus() {
  if (buttonInfo.size() <= kCollectBonusButton) co_return;
  if (eng::GameObject* go = buttonInfo[kCollectBonusButton].sprite.get()) go->SetActive(true);
  while (true) {
    const UserData* u = profile();
    if (!u || !u->freeBonusActive) co_return;
    // The table may have changed while the routine waited: look the button up again.
    if (buttonInfo.size() <= kCollectBonusButton) co_return;
    const ButtonInfo& b = buttonInfo[kCollectBonusButton];
    if (eng::GameObject* go = b.sprite.get())
      if (auto* image = go->GetComponent<eng::SpriteRenderer>())
        image->sprite = collectBonusButtonLight ? collectBonusButtonUpLight : b.buttonUp;
    collectBonusButtonLight = !collectBonusButtonLight;
    co_await eng::Wait(kBlink);
  }
}

void OrventSlots::CollectBonus() {
  UserData* u = profile();
  // Only a bonus that is due can be collected: the button alone grants nothing.
  if (!u || !u->freeBonusActive || spinning || u->inBonusGame || u->scatterSpinning || u->scattersLeft > 0) return;
  u->setLastFreeBonus();
  tempBonusState = 3;
  u->freeBonusActive = false;
  CallBonus();
  if (buttonInfo.size() > kCollectBonusButton)
    if (eng::GameObject* go = buttonInfo[kCollectBonusButton].sprite.get()) go->SetActive(false);
}

// Taken by the offer's button or the back key. While the reels turn or a
// bonus game runs it waits: the offer stays up until it can be taken.
void OrventSlots::BonusSpinWin() {
  UserData* u = profile();
  if (!u || spinning || u->inBonusGame) return;
  tempBonusState = 3;
  CallBonus();
  if (eng::GameObject* panel = BonusSpinPanel.get()) panel->SetActive(false);
  u->counterBonus = 0;
  LightenButtons();
}

}  // namespace slots
