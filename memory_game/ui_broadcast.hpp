#pragma once
// A message sent by name to an object and every shown object below it.
#include <string_view>

#include "platform/engine/object.hpp"

namespace slots {

void BroadcastMessage(eng::GameObject& root, std::string_view message);

}  // namespace slots
