#pragma once
// The dice scene's controller: one tap on the table throws two dice, their
// pips pay 1000 coins each, and the back control hands the win to the slot.
#include <cstdint>
#include <string>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/gui.hpp"
#include "profile/handoff.hpp"

namespace eng {
class AudioSource;
class UiText;
}  // namespace eng

namespace slots {

class AppDemo : public eng::Behaviour {
 public:
  std::string DieType = "d6-red-dots";  // the dice's material
  eng::Rect GameAreaRect;               // screen pixels where a tap throws
  float native_width = 480;             // the prompt's virtual canvas
  float native_height = 800;
  bool diceRolledFlag = false;  // thrown in this visit
  bool canPlayWinAudio = false;

  // Set in the scene.
  eng::GuiSkin guiSkin;  // holds the style "startBtn"
  eng::Ref<eng::GameObject> startText, endText, TapHereText;
  eng::Ref<eng::UiText> scoreText;
  eng::Ref<eng::AudioSource> RollAudio, WinAudio;
  // Found by name when the scene starts.
  eng::Ref<eng::GameObject> Cameraa, spawnPoint;

  MemoryScore memoryScore;

  void Start() override;
  void Update() override { UpdateRoll(); }
  void OnGUI() override;
  const eng::Operations* operations() const override;

  void UpdateRoll();
  // The throw's impulse, shared by the dice of one roll.
  eng::Vec3 Force();
  // The pointer in GUI pixels (origin top-left); hides the tap hint.
  eng::Vec2 GuiMousePosition();
  // All four edges count as inside.
  static bool PointInRect(eng::Vec2 p, eng::Rect r);
  // Hands the win to the slot and goes back to it.
  void Back();
};

}  // namespace slots
