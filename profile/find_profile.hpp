#pragma once
// The one way every scene reaches the player profile.
#include "platform/engine/engine.hpp"
#include "profile/user_data.hpp"

namespace slots {

inline constexpr const char* kProfileObjectName = "UserData(Clone)";

// The profile on the object named "UserData(Clone)", else on the object
// tagged "Player"; null when neither carries one.
UserData* FindProfile(const eng::Engine& engine);

// The existing profile (also a hidden one), or a new one from `prefab` at the
// given place: only one profile ever exists. Null only when there is none
// and `prefab` is empty.
UserData* FindOrCreateProfile(eng::Engine& engine, const eng::Template& prefab, eng::Vec3 position = {},
                              eng::Quat rotation = {});

}  // namespace slots
