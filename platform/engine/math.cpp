/*
 * Turns a quaternion back into the Euler angles that Quat::Euler takes.
 */
#include "platform/engine/math.hpp"

namespace eng {

Vec3 Quat::EulerAngles() const {
  // Inverse of q = qy * qx * qz.
  auto wrap = [](float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360.
    if (d >= 360.0f) d -= 360.0f;
    return d;
  };
  float sinx = 2.0f * (w * x - y * z);
  sinx = Clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey, ez;
  // Near x = ±90 degrees, y and z turn about the same axis, so y takes the whole turn.
  if (std::fabs(sinx) > 0.9999f) {
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0.0f;
  } else {
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

}  // namespace eng
