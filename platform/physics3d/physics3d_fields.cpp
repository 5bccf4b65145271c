/*
 * Builds the tables that tie field names to the members of the 3D body, shape and surface types,
 * and registers the three component types by name. Each table is a function-local static, built on
 * the first call of its FieldsOf and handed out by reference from then on. A member left out of
 * its table, such as a body's pending impulses, cannot be reached by name through it.
 */
#include "platform/physics3d/physics3d_fields.hpp"

#include "platform/engine/scene_file.hpp"

namespace eng {

template <>
const FieldTable& FieldsOf<PhysicsMaterial3D>() {
  using T = PhysicsMaterial3D;
  static const auto t =
      Fields<T>().Add("friction", &T::friction, Range(0, 10)).Add("restitution", &T::restitution, Range(0, 1));
  return t;
}

template <>
const FieldTable& FieldsOf<Rigidbody>() {
  using T = Rigidbody;
  static const auto t = Fields<T>()
                            .Add("mass", &T::mass, Range(0.0001, 1e6))
                            .Add("drag", &T::drag, Range(0, 1))
                            .Add("angularDrag", &T::angularDrag, Range(0, 1))
                            .Add("isKinematic", &T::isKinematic)
                            .Add("useGravity", &T::useGravity)
                            .Add("maxAngularVelocity", &T::maxAngularVelocity, Range(0, 1e4));
  return t;
}

template <>
const FieldTable& FieldsOf<BoxShape3D>() {
  using T = BoxShape3D;
  static const auto t = Fields<T>()
                            .Add("size", &T::size, Range(0, 1e6))
                            .Add("center", &T::center)
                            .Add("material", &T::material)
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<PlaneShape3D>() {
  using T = PlaneShape3D;
  static const auto t =
      Fields<T>().Add("center", &T::center).Add("material", &T::material).Add("enabled", &T::enabled);
  return t;
}

// A second call changes nothing: "Rigidbody" is registered first, so finding it stands for the
// whole set.
void RegisterPhysics3DComponentTypes(ComponentTypes& types) {
  if (types.Find("Rigidbody")) return;
  types.Register<Rigidbody>("Rigidbody");
  types.Register<BoxShape3D>("BoxShape3D");
  types.Register<PlaneShape3D>("PlaneShape3D");
}

}  // namespace eng
