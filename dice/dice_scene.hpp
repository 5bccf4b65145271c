#pragma once
// The dice scene "demoDice": its component types, and the 3D physics world
// the dice fall in (one for the whole game, added once).
#include "platform/engine/fields.hpp"

namespace eng {
class Engine;
}

namespace slots {

class Dice;
class Die_d6;
class Die_d10;
class AppDemo;

inline constexpr const char* kDiceSceneName = "demoDice";
inline constexpr const char* kDiceSceneFile = "scenes/demoDice.json";

void RegisterDiceScene(eng::Engine& engine);

}  // namespace slots

namespace eng {
template <>
const FieldTable& FieldsOf<slots::Dice>();
template <>
const FieldTable& FieldsOf<slots::Die_d6>();
template <>
const FieldTable& FieldsOf<slots::Die_d10>();
template <>
const FieldTable& FieldsOf<slots::AppDemo>();
}  // namespace eng
