#pragma once
// The 2D bodies, shapes and joints as scene-file component types
// ("Rigidbody2D", "CircleShape2D", "PolygonShape2D", "RevoluteJoint2D"),
// so a scene's physics set-up is data like the rest of it.
namespace eng {

// Idempotent; call before a scene file that names them is read.
void RegisterPhysics2DTypes();

}  // namespace eng
