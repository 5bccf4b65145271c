#pragma once
// The way back from the memory game to the slot. The back key does the same
// as the button, and only while the button is shown (after the end), so a
// game is never left with its prize unwon.
#include <string>

#include "platform/engine/behaviour.hpp"

namespace slots::Memory {

class LoadLevelButton : public eng::Behaviour {
 public:
  std::string LevelName;  // the scene to load; empty: the slot scene

  void Update() override;
  void Back();

  const eng::Operations* operations() const override;
};

}  // namespace slots::Memory
