/*
 * Exposes Open as a named operation that leaves for another scene if the engine has it.
 */
#include "platform/engine/behaviours/scene_link.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/operations.hpp"

namespace eng {

void SceneLink::Open() {
  if (!engine().HasScene(sceneName)) {
    log().Warning("SceneLink: no scene \"" + sceneName + "\" to open");
    return;
  }
  engine().ExitScene(sceneName);
}

const Operations* SceneLink::operations() const {
  // One table serves every SceneLink, because it holds a member pointer and no object.
  static const Operations ops = Operations().Add("Open", &SceneLink::Open);
  return &ops;
}

}  // namespace eng
