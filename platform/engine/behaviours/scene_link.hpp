#pragma once
// A way from one scene to another as scene data: a button's press runs
// "Open" (`"onClick": [{"target": "Path:SceneLink", "operation": "Open"}]`),
// which leaves for `sceneName` through ExitScene. A scene the game does not
// have is told once in the log and the press does nothing.
#include <string>

#include "platform/engine/behaviour.hpp"

namespace eng {

class SceneLink final : public Behaviour {
 public:
  std::string sceneName;

  void Open();
  const Operations* operations() const override;
};

}  // namespace eng
