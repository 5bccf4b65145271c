#pragma once
// Shows or hides an object the scene may not have (a missing panel is simply not shown).
#include "platform/engine/object.hpp"

namespace slots {

inline void SetShown(const eng::Ref<eng::GameObject>& object, bool on) {
  if (eng::GameObject* go = object.get()) go->SetActive(on);
}

}  // namespace slots
