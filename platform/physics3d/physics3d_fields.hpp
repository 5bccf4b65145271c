#pragma once
// The 3D bodies and shapes as scene files name them: "Rigidbody",
// "BoxShape3D", "PlaneShape3D" (a shape's surface is its `material`:
// {"friction": 0.6, "restitution": 0.2}).
#include "platform/engine/fields.hpp"
#include "platform/physics3d/physics3d.hpp"

namespace eng {

class ComponentTypes;

template <>
const FieldTable& FieldsOf<PhysicsMaterial3D>();
template <>
const FieldTable& FieldsOf<Rigidbody>();
template <>
const FieldTable& FieldsOf<BoxShape3D>();
template <>
const FieldTable& FieldsOf<PlaneShape3D>();

void RegisterPhysics3DComponentTypes(ComponentTypes& types);

}  // namespace eng
