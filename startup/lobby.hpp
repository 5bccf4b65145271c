#pragma once
// The machine-selection lobby: a strip of machine buttons, five to a page,
// each opening its scene once the stored player level reaches its unlock
// level; locked ones carry a lock and show "Level N" under the pointer.
// Entries showing the "ComingSoon Logo" never open and never lock.
#include <string>
#include <vector>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/routine.hpp"

namespace slots {

inline constexpr const char* kLobbySceneName = "Lobby";
inline constexpr const char* kLobbySceneFile = "scenes/lobby.json";
inline constexpr const char* kComingSoonIcon = "ComingSoon Logo";

struct LevelInfo {
  std::string Icon;       // texture name
  std::string sceneName;
  int levelToUnlock = 0;
  bool Locked = false;    // carried, never read
};

class Lobby : public eng::Behaviour {
 public:
  eng::GuiSkin menuSkin;                  // built in code (Awake); not scene data
  const eng::Template* userData = nullptr;
  std::vector<LevelInfo> slotData;
  eng::Vec2 buttonSize{100, 150};
  std::string lockTexture;
  eng::Vec2 lockSize{40, 40};
  eng::Vec2 lockOffset{30, 55};
  int menuNumber = 0;     // carried, never read
  float pageOffset = 0;   // carried, never read
  float pageNumber = 0;

  void Awake() override;
  void Start() override;
  void OnGUI() override;

 private:
  eng::Routine StartRoutine();
};

}  // namespace slots
