#pragma once
// The game's behaviours as scene-file component types ("OrventSlots",
// "Paytable", "BackgroundCover", "UserData") with the field tables of the
// records they hold (symbols, paylines, buttons, displays, chest game, sounds).
#include "platform/engine/fields.hpp"

namespace slots {

class OrventSlots;

// Registers the game's types with eng::ComponentTypes::Global(); idempotent.
void RegisterSlotComponentTypes();

// The machine's own fields of OrventSlots (the part a machine file holds;
// of linesInfo only the lines' shapes, of bonusInfo only winningAmounts).
const std::vector<std::string>& MachineFieldNames();

// The cross-field rules of a machine (bet table length, the scatter at entry
// 7, the wild's pieces, 40 different lines, ...), on an object of
// OrventSlots fields whose values have been read.
void CheckMachineFields(const eng::JsonField& m);

}  // namespace slots
