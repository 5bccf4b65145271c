// The field tables of the small behaviours and of the Light, and their
// registration under the names scene files use.
#include "platform/engine/behaviours/behaviour_fields.hpp"

#include "platform/engine/behaviours/click_sound.hpp"
#include "platform/engine/behaviours/destroy_after.hpp"
#include "platform/engine/behaviours/destroy_when_particles_end.hpp"
#include "platform/engine/behaviours/fixed_sorting_order.hpp"
#include "platform/engine/behaviours/flicker_light.hpp"
#include "platform/engine/behaviours/hide_on_animation_end.hpp"
#include "platform/engine/behaviours/ortho_transparency_sort.hpp"
#include "platform/engine/behaviours/pickup_trigger.hpp"
#include "platform/engine/behaviours/random_color.hpp"
#include "platform/engine/behaviours/random_material.hpp"
#include "platform/engine/behaviours/random_texture.hpp"
#include "platform/engine/behaviours/scene_link.hpp"
#include "platform/engine/behaviours/text_outline.hpp"
#include "platform/engine/engine_fields.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/scene_file.hpp"

namespace eng {

// Each table here is a function-local static: it is built on the first call, once even if threads
// race for it, and the returned reference stays valid until the program shuts down. The strings
// are the keys scene files use, kept apart from the C++ names, so a member can be renamed freely
// while changing a string breaks scenes written with the old one.
template <>
const FieldTable& FieldsOf<Light>() {
  using T = Light;
  // Intensity may go well past 1, up to 10000, while color and ambient are declared within 0 to 1.
  static const auto t = Fields<T>()
                            .Add("color", &T::color, Range(0, 1))
                            .Add("intensity", &T::intensity, Range(0, 1e4))
                            .Add("ambient", &T::ambient, Range(0, 1))
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<FlickerLight>() {
  using T = FlickerLight;
  // The range starts at 0.001 and not at 0 because FlickerLight::Update divides by the period, and
  // warns and leaves the light alone when it is not a finite number above 0.
  static const auto t = Fields<T>().Add("light", &T::light).Add("period", &T::period, Range(0.001, 1e6));
  return t;
}

template <>
const FieldTable& FieldsOf<RandomMaterial>() {
  // The drawn index, chosen_, has no entry: it is the outcome of Start, not a setting.
  static const auto t = Fields<RandomMaterial>().Add("materials", &RandomMaterial::materials);
  return t;
}

template <>
const FieldTable& FieldsOf<RandomTexture>() {
  // The draw is uniform over positions, so repeating an entry weights it: a list of a, a, b gives
  // a two times in three.
  static const auto t = Fields<RandomTexture>().Add("textures", &RandomTexture::textures);
  return t;
}

template <>
const FieldTable& FieldsOf<RandomColor>() {
  using T = RandomColor;
  // Nothing here ties min to max. RandomColor::Start orders the two for each channel, so min.r =
  // 0.8 with max.r = 0.2 still draws between 0.2 and 0.8.
  static const auto t = Fields<T>().Add("min", &T::min, Range(0, 1)).Add("max", &T::max, Range(0, 1));
  return t;
}

template <>
const FieldTable& FieldsOf<DestroyAfter>() {
  // In seconds, so the upper bound is about eleven and a half days.
  static const auto t = Fields<DestroyAfter>().Add("delay", &DestroyAfter::delay, Range(0, 1e6));
  return t;
}

template <>
const FieldTable& FieldsOf<DestroyWhenParticlesEnd>() {
  using T = DestroyWhenParticlesEnd;
  static const auto t = Fields<T>().Add("includeChildren", &T::includeChildren);
  return t;
}

template <>
const FieldTable& FieldsOf<TextOutline>() {
  using T = TextOutline;
  // Only depth may be negative: it becomes the local z of the copies, which can lie on either side
  // of the label, while width is a distance from it.
  static const auto t = Fields<T>()
                            .Add("color", &T::color, Range(0, 1))
                            .Add("width", &T::width, Range(0, 1e4))
                            .Add("depth", &T::depth, Range(-1e4, 1e4))
                            .Add("diagonals", &T::diagonals);
  return t;
}

template <>
const FieldTable& FieldsOf<OrthoTransparencySort>() {
  static const auto t = Fields<OrthoTransparencySort>().Add("camera", &OrthoTransparencySort::camera);
  return t;
}

template <>
const FieldTable& FieldsOf<FixedSortingOrder>() {
  using T = FixedSortingOrder;
  // The bounds are those of a signed 16-bit integer, narrower than the int member that holds the
  // value.
  static const auto t = Fields<T>()
                            .Add("sortingOrder", &T::sortingOrder, Range(-32768, 32767))
                            .Add("sortingLayer", &T::sortingLayer)
                            .Add("includeChildren", &T::includeChildren);
  return t;
}

template <>
const FieldTable& FieldsOf<PickupTrigger>() {
  using T = PickupTrigger;
  static const auto t = Fields<T>()
                            .Add("pickerTag", &T::pickerTag)
                            .Add("sound", &T::sound)
                            .Add("message", &T::message)
                            .Add("receiver", &T::receiver)
                            .Add("hideOnPickup", &T::hideOnPickup);
  return t;
}

template <>
const FieldTable& FieldsOf<ClickSound>() {
  using T = ClickSound;
  static const auto t = Fields<T>().Add("source", &T::source).Add("clip", &T::clip);
  return t;
}

template <>
const FieldTable& FieldsOf<HideOnAnimationEnd>() {
  // Compared with a clip name under an Animation, but with a state name under an Animator.
  static const auto t = Fields<HideOnAnimationEnd>().Add("clip", &HideOnAnimationEnd::clip);
  return t;
}

template <>
const FieldTable& FieldsOf<SceneLink>() {
  // The table does not check that the scene exists; SceneLink::Open does, at the press.
  static const auto t = Fields<SceneLink>().Add("sceneName", &SceneLink::sceneName);
  return t;
}

// The names are literals, not derived from the types, so a class can be renamed without touching
// scenes. Each type listed has its FieldsOf specialization above; a new behaviour needs both.
void RegisterEngineBehaviourTypes(ComponentTypes& types) {
  types.Register<Light>("Light");
  types.Register<FlickerLight>("FlickerLight");
  types.Register<RandomMaterial>("RandomMaterial");
  types.Register<RandomTexture>("RandomTexture");
  types.Register<RandomColor>("RandomColor");
  types.Register<DestroyAfter>("DestroyAfter");
  types.Register<DestroyWhenParticlesEnd>("DestroyWhenParticlesEnd");
  types.Register<TextOutline>("TextOutline");
  types.Register<OrthoTransparencySort>("OrthoTransparencySort");
  types.Register<FixedSortingOrder>("FixedSortingOrder");
  types.Register<PickupTrigger>("PickupTrigger");
  types.Register<ClickSound>("ClickSound");
  types.Register<HideOnAnimationEnd>("HideOnAnimationEnd");
  types.Register<SceneLink>("SceneLink");
}

}  // namespace eng
