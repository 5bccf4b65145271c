#pragma once
// Presses the button on the object at `path` as a click would; false when
// there is no such object, no button on it, or the button takes no press.
#include "platform/engine/engine.hpp"
#include "platform/engine/ui_components.hpp"

namespace testing_support {

inline bool PressButton(eng::Engine& e, const char* path) {
  eng::GameObject* go = e.Find(path);
  eng::Button* b = go ? go->GetComponent<eng::Button>() : nullptr;
  return b && b->Click();
}

}  // namespace testing_support
