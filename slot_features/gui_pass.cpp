// The machine's immediate-mode GUI pass: one call per feature that draws in
// it (the payline tabs now; the chest values come with the chest game).
#include "slot_engine/orvent_slots.hpp"

namespace slots {

void OrventSlots::OnGUI() { DrawLineTabs(); }

}  // namespace slots
