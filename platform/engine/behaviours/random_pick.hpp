#pragma once
// How the start-up looks draw from their lists.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/engine/behaviour.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"

namespace eng {

// An index uniform in [0, count) from the engine's generator, or -1 (and a
// warning) for an empty list: an empty integer range is a bug the generator
// refuses.
inline int PickIndex(Behaviour& b, size_t count, const char* kind, const char* what) {
  if (count == 0) {
    b.log().Warning(std::string(kind) + " on '" + b.gameObject().name + "' has no " + what + " to choose from");
    return -1;
  }
  const int n = static_cast<int>(std::min<size_t>(count, static_cast<size_t>(INT32_MAX)));
  return b.random().Range(0, n);
}

}  // namespace eng
