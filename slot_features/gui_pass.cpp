// The machine's immediate-mode GUI pass: one call per feature that draws in
// it: the payline tabs, then the chest values while a bonus game runs.
#include "slot_engine/orvent_slots.hpp"

namespace slots {

void OrventSlots::OnGUI() {
  DrawLineTabs();
  DrawChestValues();
}

}  // namespace slots
