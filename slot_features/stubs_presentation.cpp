// Paylines and the win presentation: named operations still to be built.
#include <string>

#include "platform/engine/log.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {

// --- per-frame steps ---
// Coin shower during a counted-up win and the winning-line blink.
void OrventSlots::UpdateWinEffects() {}
// Line tabs and the chest values in the GUI pass.
void OrventSlots::OnGUI() {}

// --- paylines --------------------------------------------------------------------
// Draws a payline from a tab on the left of the reels.
void OrventSlots::LineVisuals(int) {}
// Draws a payline from a tab on the right of the reels.
void OrventSlots::ReverseLineVisuals(int) {}
// Cuts the presented payline at its framed symbol on reel r.
void OrventSlots::CutLine(int) {}
// Offset from a frame's centre to its edge toward `end`.
eng::Vec3 OrventSlots::CutSize(eng::Vec3, eng::Vec3, float, float) { return {}; }
// Creates the five winning-symbol frames.
void OrventSlots::MakeSquares() {}
// Creates the four sides of frame n.
void OrventSlots::MakeSquareLines(int) {}
// Hides the five frames.
void OrventSlots::HideSquares() {}
// Hides every payline object and every frame.
void OrventSlots::HideAllLines() {}
// Asks for a new payline object on the next frame (authoring aid).
void OrventSlots::CreateLine() {}
// Builds one new payline object under "LineManager" (authoring aid).
void OrventSlots::GenerateNewLine() { generatingLine = false; }

// --- win presentation -----------------------------------------------------------
// Cycles the presentation through the winning lines, one per second.
eng::Routine OrventSlots::ChangeWiningLine() { co_return; }
// Advances winningLineCount, wrapping over all lines.
void OrventSlots::IncWinningLineCount() {}
// Frames and animates the winning symbols of the presented line.
void OrventSlots::AnimateLineIcons() {}
// Frames and animates one winning symbol.
eng::Routine OrventSlots::AnimateIcon(int, int) { co_return; }
// Dims every visible symbol.
void OrventSlots::DarkIcons() {}
// Restores every visible symbol's brightness.
void OrventSlots::LightIcons() {}
// Blinks the double-up button while a double-up offer stands.
eng::Routine OrventSlots::BlinkWinBet() { co_return; }
// The free-spins-awarded banner.
eng::Routine OrventSlots::ShowBigFreeSpin(int) { co_return; }
// Animates a bonus symbol that has just landed on a line.
eng::Routine OrventSlots::BonusAnimatedIcon(int, int) { co_return; }
// The level-up show and its coin reward.
eng::Routine OrventSlots::LevelChange() { co_return; }

}  // namespace slots
