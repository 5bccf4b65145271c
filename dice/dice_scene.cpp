/*
 * Connects the dice components to scene files: the field tables pair names with members and
 * ranges, and RegisterDiceScene enters the component types and supplies the physics world. The
 * types go into a registry shared by the process, the world into the engine passed in.
 * SimulateDicePayout calls it before it registers and loads the scene.
 */
#include "dice/dice_scene.hpp"

#include "dice/app_demo.hpp"
#include "dice/dice.hpp"
#include "dice/die.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/engine_fields.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/engine/ui_components.hpp"
#include "platform/physics3d/physics3d.hpp"
#include "platform/physics3d/physics3d_fields.hpp"

namespace eng {

template <>
const FieldTable& FieldsOf<slots::Dice>() {
  using T = slots::Dice;
  static const auto t = Fields<T>().Add("rollSpeed", &T::rollSpeed, Range(0, 60));
  return t;
}

template <>
const FieldTable& FieldsOf<slots::Die_d6>() {
  using T = slots::Die_d6;
  // validMargin belongs to the base Die but is listed for each concrete die type. Values above 1
  // change nothing, because GetValue also wants the three differences to sum to less than 1.
  static const auto t = Fields<T>().Add("validMargin", &T::validMargin, Range(0, 2));
  return t;
}

template <>
const FieldTable& FieldsOf<slots::Die_d10>() {
  using T = slots::Die_d10;
  static const auto t = Fields<T>().Add("validMargin", &T::validMargin, Range(0, 2));
  return t;
}

template <>
const FieldTable& FieldsOf<slots::AppDemo>() {
  using T = slots::AppDemo;
  static const auto t = Fields<T>()
                            .Add("DieType", &T::DieType)
                            .Add("native_width", &T::native_width, Range(1, 1e5))
                            .Add("native_height", &T::native_height, Range(1, 1e5))
                            .Add("guiSkin", &T::guiSkin)
                            .Add("startText", &T::startText)
                            .Add("endText", &T::endText)
                            .Add("TapHereText", &T::TapHereText)
                            .Add("scoreText", &T::scoreText)
                            .Add("RollAudio", &T::RollAudio)
                            .Add("WinAudio", &T::WinAudio);
  return t;
}

}  // namespace eng

namespace slots {

void RegisterDiceScene(eng::Engine& engine) {
  // A local static runs its initialiser once per process, so a second engine does not register the
  // types again.
  static const bool once = [] {
    auto& types = eng::ComponentTypes::Global();
    eng::RegisterPhysics3DComponentTypes(types);
    types.Register<Dice>("Dice");
    types.Register<Die_d6>("Die_d6");
    types.Register<Die_d10>("Die_d10");
    types.Register<AppDemo>("AppDemo");
    return true;
  }();
  (void)once;
  // Outside the once-block because every engine needs its own world; the lookup keeps a repeated
  // call from adding another.
  if (!engine.services().Find<eng::Physics3DWorld>()) engine.services().Add<eng::Physics3DWorld>();
}

}  // namespace slots
