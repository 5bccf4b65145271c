#include "app/autospin.hpp"

#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_features/bonus_trips.hpp"

namespace slots {
namespace {

OrventSlots* FindMachine(eng::Engine& e) {
  for (eng::GameObject* go : e.AllObjects())
    if (auto* m = go->GetComponent<OrventSlots>(); m && m->enabled()) return m;
  return nullptr;
}

bool Shown(const eng::Ref<eng::GameObject>& panel) {
  const eng::GameObject* go = panel.get();
  return go && go->activeSelf();
}

}  // namespace

bool AutospinStep(eng::Engine& e) {
  // What presses SPIN by itself stays in the slot: no trip leads away.
  KeepPlayInTheSlot(e);
  OrventSlots* m = FindMachine(e);
  if (!m || m->spinning) return false;
  UserData* u = m->userData.get();
  if (!u) return false;
  // A chest game waits for its picks: the first closed chest is opened, as a player would.
  if (u->inBonusGame) {
    m->OpenFirstClosedChest();
    return false;
  }
  if (u->scattersLeft > 0 || u->scatterSpinning) return false;
  // The offers a player would answer before the next spin.
  if (Shown(m->DoubleWinPanel)) m->notnow();
  if (Shown(m->BonusSpinPanel)) {
    if (eng::GameObject* p = m->BonusSpinPanel.get()) p->SetActive(false);
    m->LightenButtons();
  }
  const float bet = m->GetTotalBet();
  if (u->coins < static_cast<double>(bet)) {
    m->GetCoin();
    return false;
  }
  const uint64_t before = m->spinsStarted();
  m->Spin(bet);
  return m->spinsStarted() != before;
}

}  // namespace slots
