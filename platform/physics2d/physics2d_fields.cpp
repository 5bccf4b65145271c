// Field tables of the 2D physics components.
#include "platform/physics2d/physics2d_fields.hpp"

#include <string>

#include "platform/engine/fields.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/physics2d/physics2d.hpp"

namespace eng {

// The numbers are paired with the names by hand and match the declaration order of BodyType2D,
// with Static as 0 and Dynamic as 2. Inserting or reordering an enumerator means editing this list
// too, or a name in a scene would select another body type.
template <>
const EnumNameList& EnumNames<BodyType2D>() {
  static const EnumNameList n = {{"Static", 0}, {"Kinematic", 1}, {"Dynamic", 2}};
  return n;
}

// The table is a function-local static, built on the first call and handed out by reference
// afterwards. It holds configuration only; the private body pointer is run-time state and stays
// out.
template <>
const FieldTable& FieldsOf<Rigidbody2D>() {
  using T = Rigidbody2D;
  static const auto t = Fields<T>()
                            .Add("bodyType", &T::bodyType)
                            .Add("gravityScale", &T::gravityScale, Range(-100, 100))
                            .Add("linearDamping", &T::linearDamping, Range(0, 1000))
                            .Add("angularDamping", &T::angularDamping, Range(0, 1000))
                            .Add("fixedRotation", &T::fixedRotation)
                            .Add("bullet", &T::bullet);
  return t;
}

template <>
const FieldTable& FieldsOf<CircleShape2D>() {
  using T = CircleShape2D;
  // The lower bound of 0.001 keeps a zero radius out of scene data. `offset` and `enabled` are
  // inherited members, which the alias T reaches like the circle's own.
  static const auto t = Fields<T>()
                            .Add("radius", &T::radius, Range(0.001, 1e4))
                            .Add("offset", &T::offset)
                            .Add("density", &T::density, Range(0, 1e6))
                            .Add("friction", &T::friction, Range(0, 100))
                            .Add("restitution", &T::restitution, Range(0, 10))
                            .Add("isSensor", &T::isSensor)
                            .Add("enabled", &T::enabled);
  return t;
}

template <>
const FieldTable& FieldsOf<PolygonShape2D>() {
  using T = PolygonShape2D;
  static const auto t = Fields<T>()
                            .Add("points", &T::points, Range(-1e4, 1e4))
                            .Add("density", &T::density, Range(0, 1e6))
                            .Add("friction", &T::friction, Range(0, 100))
                            .Add("restitution", &T::restitution, Range(0, 10))
                            .Add("isSensor", &T::isSensor)
                            .Add("enabled", &T::enabled)
                            // Box2D takes convex outlines of 3 to 8 corners.
                            .Check([](const JsonField& obj) {
                              // The check applies only when the scene gives `points`; without them
                              // the component keeps its default four-corner square. Lists of 3 and
                              // 8 points pass, while 2 or 9 are rejected with the count in the
                              // message.
                              if (auto p = obj.Optional("points"); p && (p->Size() < 3 || p->Size() > 8))
                                p->Reject("a polygon has 3 to 8 points, not " + std::to_string(p->Size()));
                            });
  return t;
}

template <>
const FieldTable& FieldsOf<RevoluteJoint2D>() {
  using T = RevoluteJoint2D;
  // Stiffness, damping and motor torque start at zero because they are magnitudes; the motor speed
  // and the limit angles are signed, in degrees.
  static const auto t = Fields<T>()
                            .Add("connectedBody", &T::connectedBody)
                            .Add("anchor", &T::anchor)
                            .Add("enableSpring", &T::enableSpring)
                            .Add("springStiffness", &T::springStiffness, Range(0, 1e6))
                            .Add("springDamping", &T::springDamping, Range(0, 1e6))
                            .Add("enableMotor", &T::enableMotor)
                            .Add("motorSpeed", &T::motorSpeed, Range(-1e6, 1e6))
                            .Add("maxMotorTorque", &T::maxMotorTorque, Range(0, 1e9))
                            .Add("enableLimit", &T::enableLimit)
                            .Add("lowerAngle", &T::lowerAngle, Range(-360, 360))
                            .Add("upperAngle", &T::upperAngle, Range(-360, 360));
  return t;
}

void RegisterPhysics2DTypes() {
  // The initialiser of a local static runs once, so later calls skip the registration. The strings
  // are the type names scene files use, and renaming one breaks the scenes that contain it.
  static const bool once = [] {
    auto& types = ComponentTypes::Global();
    types.Register<Rigidbody2D>("Rigidbody2D");
    types.Register<CircleShape2D>("CircleShape2D");
    types.Register<PolygonShape2D>("PolygonShape2D");
    types.Register<RevoluteJoint2D>("RevoluteJoint2D");
    return true;
  }();
  (void)once;
}

}  // namespace eng
