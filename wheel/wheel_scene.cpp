// Field tables of the wheel's behaviours and their names in scene files.
#include "wheel/wheel_scene.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/engine_fields.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/physics2d/physics2d.hpp"
#include "platform/physics2d/physics2d_fields.hpp"
#include "wheel/chunk_slice.hpp"
#include "wheel/point_collider.hpp"
#include "wheel/spin_turn_timer.hpp"
#include "wheel/spin_wheel.hpp"
#include "wheel/ui_manager.hpp"

namespace eng {

using namespace Rondavix;

// Each table pairs a name with a member pointer. The text is the name scene files use, so renaming
// a member in C++ is harmless while its string stays the same, but changing the string cuts off
// existing scenes. The Range on vracanjetajmera starts at 0.01, which leaves out zero and negative
// values.
template <>
const FieldTable& FieldsOf<SpinWheel>() {
  using T = SpinWheel;
  // Built on the first call and kept for the life of the program, which is what makes returning a
  // reference to it valid. The other tables rely on the same thing.
  static const auto t = Fields<T>()
                            .Add("chunksParent", &T::chunksParent)
                            .Add("chunkSp", &T::chunkSp)
                            .Add("pointSp", &T::pointSp)
                            .Add("circleBorderSpRend", &T::circleBorderSpRend)
                            .Add("arrowBgSpRend", &T::arrowBgSpRend)
                            .Add("pointHitSound", &T::pointHitSound)
                            .Add("animationCurve", &T::animationCurve, Range(-1e3, 1e3))
                            .Add("dropDown", &T::dropDown)
                            .Add("starttext", &T::starttext)
                            .Add("ExitText", &T::ExitText)
                            .Add("scoreimage", &T::scoreimage)
                            .Add("scoretext", &T::scoretext)
                            .Add("buttoncollect", &T::buttoncollect)
                            .Add("vracanjetajmera", &T::vracanjetajmera, Range(0.01, 60));
  return t;
}

template <>
const FieldTable& FieldsOf<ChunkSlice>() {
  using T = ChunkSlice;
  // A slice's own parts, its renderers, text and collider, are listed here; a new Ref member of
  // ChunkSlice needs its own Add line to be settable from a scene.
  static const auto t = Fields<T>()
                            .Add("spRend", &T::spRend)
                            .Add("iconSpRend", &T::iconSpRend)
                            .Add("valueText", &T::valueText)
                            .Add("pointCollider", &T::pointCollider);
  return t;
}

template <>
const FieldTable& FieldsOf<PointCollider>() {
  static const auto t = Fields<PointCollider>().Add("pointSprite", &PointCollider::pointSprite);
  return t;
}

// Holds just the references set in the scene. The turn mode, the skin lists, the purse and the
// winnings are left out because UIManager works them out at run time, in Awake and after it.
template <>
const FieldTable& FieldsOf<UIManager>() {
  using T = UIManager;
  static const auto t = Fields<T>()
                            .Add("spinBtnFree", &T::spinBtnFree)
                            .Add("spinBtnPaid", &T::spinBtnPaid)
                            .Add("spinTimer", &T::spinTimer)
                            .Add("coinsText", &T::coinsText)
                            .Add("paidTurnCostText", &T::paidTurnCostText)
                            .Add("animTextCost", &T::animTextCost)
                            .Add("collectText", &T::collectText)
                            .Add("_animCost", &T::_animCost)
                            .Add("winSound", &T::winSound);
  return t;
}

template <>
const FieldTable& FieldsOf<SpinTurnTimer>() {
  // The label is the timer's one scene field, so any other state it has does not come from the
  // scene file through this table.
  static const auto t = Fields<SpinTurnTimer>().Add("timerText", &SpinTurnTimer::timerText);
  return t;
}

}  // namespace eng

namespace Rondavix {

// Must run before the scene file is loaded, since the file refers to these types by name. Repeated
// calls are harmless: the types are registered once, and a physics world already among the
// services is kept with the gravity it has.
void RegisterWheelScene(eng::Engine& engine) {
  // The type registry is global, so a static initialised by the lambda fills it once per process.
  // The physics world belongs to an engine, so that check stays outside: a second engine skips the
  // registration but still gets its own world.
  static const bool once = [] {
    eng::RegisterPhysics2DTypes();
    auto& types = eng::ComponentTypes::Global();
    types.Register<SpinWheel>("SpinWheel");
    types.Register<ChunkSlice>("ChunkSlice");
    types.Register<PointCollider>("PointCollider");
    types.Register<UIManager>("UIManager");
    types.Register<SpinTurnTimer>("SpinTurnTimer");
    return true;
  }();
  (void)once;
  // The wheel stands upright on the screen: its pointer hangs on a spring,
  // so the world needs no gravity.
  if (!engine.services().Find<eng::Physics2DWorld>()) engine.services().Add<eng::Physics2DWorld>(eng::Vec2{0, 0});
}

}  // namespace Rondavix
