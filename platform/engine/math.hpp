/*
 * Supplies the value types and scalar helpers that the transform code builds on. Euler rotations
 * are composed from single-axis quaternions, and a quaternion multiplies either another
 * quaternion, to chain turns, or a vector, to rotate it. The rotation code assumes unit
 * quaternions and does not renormalise them. Equality is exact throughout, with no tolerance for
 * rounding.
 */
#pragma once
// Small value types for positions, rotations, colours and rays, plus the
// helpers gameplay code reaches for every frame (move-towards, lerp, clamp).
#include <algorithm>
#include <cmath>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// NaN fails both comparisons and comes back unchanged, so clamping does not remove it.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Clamping t keeps the result from running past either end: Lerp(10, 20, 1.5) gives 20, where
// LerpUnclamped gives 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Moves current toward target by at most maxDelta, never past it.
inline float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself lets callers test for arrival with ==. From 9.5 toward 10 with a
  // step of 1 the result is 10, not 10.5. A negative maxDelta moves away from the target.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline double MoveTowards(double current, double target, double maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 can be passed wherever a Vec3 is expected, with z = 0.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 Normalized() const {
    float l = Length();
    // A vector too short to have a usable direction gives zero instead of a division by almost
    // nothing, so the result is not always unit length.
    return l > 1e-12f ? *this / l : Vec3{};
  }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
};
inline constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments sets the sign: x cross y is +z, y cross x is -z.
inline constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = d.Length();
  // The zero test matters when maxDelta is negative: the first test then fails even at the target,
  // and the division below would be 0 / 0.
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

// Unit quaternion. Euler angles are in degrees, applied Z, then X, then Y
// (the usual game-engine convention), so a 2D sprite turns with Euler(0,0,a).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  static constexpr Quat Identity() { return {}; }
  // The axis may have any length but must not be zero, or the result is not a unit quaternion. The
  // half angle is used because rotating a vector applies the quaternion twice: 90 degrees about z
  // gives z = w = 0.707.
  static Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.Normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  static Quat Euler(float xDeg, float yDeg, float zDeg) {
    // q = qy * qx * qz
    return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
  }
  static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
  // In a * b the turn b is applied first, then a, so swapping the factors generally gives another
  // rotation.
  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Rotates v without building a matrix; this holds for unit quaternions. For 90 degrees about z
  // and v = (1, 0, 0), t is (0, 1.414, 0), t * w adds (0, 1, 0) and the last cross adds (-1, 0,
  // 0), which leaves (0, 1, 0).
  constexpr Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
  }
  // Negating the vector part inverts a unit quaternion only; another length would also need a
  // division by the squared length.
  constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
  bool operator==(const Quat&) const = default;
  // Euler angles in degrees, each in [0, 360).
  Vec3 EulerAngles() const;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  // Tints channel by channel, alpha included, so white leaves a colour as it is.
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  // The left and top-of-range edges differ: x and y are inside, x + width and y + height are not,
  // so a point on the border of two adjoining rectangles belongs to one of them.
  constexpr bool Contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr bool operator==(const Rect&) const = default;
  // The overlap of two rectangles (empty when they do not meet).
  Rect Intersect(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    // The clamp stops a gap from giving a negative size. For x spans 0 to 4 and 6 to 10, x0 is 6
    // and x1 is 4, so the width is 0. The position is still filled in, so test the size for
    // emptiness.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
};

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  // Since the direction has unit length, d is a distance in world units.
  constexpr Vec3 GetPoint(float d) const { return origin + direction * d; }
};

// Axis-aligned bounds: centre and half-size.
struct Bounds {
  Vec3 center;
  Vec3 extents;
  // Full edge lengths, twice the extents: extents (1, 2, 3) span (2, 4, 6).
  constexpr Vec3 size() const { return extents * 2.0f; }
  constexpr Vec3 min() const { return center - extents; }
  constexpr Vec3 max() const { return center + extents; }
};

}  // namespace eng
