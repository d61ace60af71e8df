#pragma once
// Vectors, rotations and matrices of the world. The world is Y-up with +Z forward and +X right
// (a left-handed frame); Euler angles are degrees, applied Z, then X, then Y.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hv {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
constexpr float kEpsilon = 1e-6f;

inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }
inline float moveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// Signed shortest difference between two angles in degrees, in (-180, 180].
inline float deltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}
inline float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }
// std::fmod(t, length) for the times a looping clip plays at, exactly: with k the whole
// number of lengths in t, k * length needs at most 29 + 24 bits (length is a float widened),
// so it is exact, and t - k * length is the exact remainder fmod gives, which a double holds,
// so the subtraction rounds nothing. t / length may round up onto the next whole number; the
// remainder then comes out below 0 and one length fewer is the right count. What lies outside
// (no finite t at or above 0, a length that is no positive float, more than 2^29 loops) goes
// to fmod itself.
inline double loopRemainder(double t, float length) {
  const double len = length;
  if (t >= 0 && t < len) return t;
  if (!(t >= 0 && len > 0 && t < len * 536870912.0)) return std::fmod(t, len);
  double k = std::floor(t / len);
  double r = t - k * len;
  if (r < 0) r = t - (k - 1) * len;
  return r;
}
inline bool approximately(float a, float b) { return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-5f); }

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  float sqrLength() const { return x * x + y * y; }
  Vec2 normalized() const { float l = length(); return l > kEpsilon ? *this / l : Vec2{}; }
  static float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
  static Vec2 lerp(Vec2 a, Vec2 b, float t) { t = clamp01(t); return a + (b - a) * t; }
  static Vec2 clampMagnitude(Vec2 v, float maxLen) { float l = v.length(); return l > maxLen && l > 0 ? v * (maxLen / l) : v; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vec3&) const = default;
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  float sqrLength() const { return x * x + y * y + z * z; }
  Vec3 normalized() const { float l = length(); return l > kEpsilon ? *this / l : Vec3{}; }
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }
  static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vec3 cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
  static float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
  static Vec3 scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vec3 lerp(const Vec3& a, const Vec3& b, float t) { t = clamp01(t); return a + (b - a) * t; }
  static Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
  static Vec3 moveTowards(const Vec3& cur, const Vec3& target, float maxDelta) {
    Vec3 d = target - cur;
    float l = d.length();
    if (l <= maxDelta || l < kEpsilon) return target;
    return cur + d / l * maxDelta;
  }
  static Vec3 project(const Vec3& v, const Vec3& n) {
    float s = dot(n, n);
    return s < kEpsilon ? Vec3{} : n * (dot(v, n) / s);
  }
  static Vec3 projectOnPlane(const Vec3& v, const Vec3& n) { return v - project(v, n); }
  // Unsigned angle in degrees.
  static float angle(const Vec3& a, const Vec3& b) {
    float d = std::sqrt(a.sqrLength() * b.sqrLength());
    if (d < 1e-15f) return 0.0f;
    return std::acos(clamp(dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
  }
  static float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = angle(from, to);
    return dot(axis, cross(from, to)) < 0 ? -a : a;
  }
  static Vec3 clampMagnitude(const Vec3& v, float maxLen) { float l = v.length(); return l > maxLen && l > 0 ? v * (maxLen / l) : v; }
  static Vec3 min(const Vec3& a, const Vec3& b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
  static Vec3 max(const Vec3& a, const Vec3& b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
};
inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  static Color lerp(const Color& x, const Color& y, float t) {
    t = clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {0, 0, 0, 1}; }
  bool operator==(const Quat&) const = default;
  Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y,
            w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x,
            w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Vec3 operator*(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::cross(u, v) * 2.0f;
    return v + t * w + Vec3::cross(u, t);
  }
  Quat conjugate() const { return {-x, -y, -z, w}; }
  Quat inverse() const {
    float n = x * x + y * y + z * z + w * w;
    return n > kEpsilon ? Quat{-x / n, -y / n, -z / n, w / n} : identity();
  }
  Quat normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    return n > kEpsilon ? Quat{x / n, y / n, z / n, w / n} : identity();
  }
  static float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static Quat angleAxis(float degrees, const Vec3& axis) {
    Vec3 n = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  static Quat euler(float xDeg, float yDeg, float zDeg) {
    return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) * angleAxis(zDeg, Vec3::forward());
  }
  static Quat euler(const Vec3& e) { return euler(e.x, e.y, e.z); }
  // Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const {
    Quat q = normalized();
    // Rotation matrix terms for the Z-X-Y order.
    float m21 = 2.0f * (q.y * q.z - q.w * q.x);
    float sx = clamp(-m21, -1.0f, 1.0f);
    float ex, ey, ez;
    ex = std::asin(sx);
    if (std::fabs(sx) < 0.9999f) {
      ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
      ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
      ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
      ez = 0.0f;
    }
    auto wrap = [](float r) { float d = r * kRad2Deg; d = std::fmod(d, 360.0f); if (d < 0) d += 360.0f; return d; };
    return {wrap(ex), wrap(ey), wrap(ez)};
  }
  // Rotation whose +Z looks along `forward` with +Y as close to `up` as possible.
  static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up()) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < kEpsilon) return identity();
    Vec3 r = Vec3::cross(up, f);
    if (r.sqrLength() < kEpsilon) r = Vec3::cross(std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::forward(), f);
    r = r.normalized();
    Vec3 u = Vec3::cross(f, r);
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    if (tr > 0) {
      float s = std::sqrt(tr + 1.0f) * 2.0f;
      q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
      float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
      q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
      float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
      q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
      float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
      q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
  }
  static Quat fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = Vec3::dot(a, b);
    if (d > 0.999999f) return identity();
    if (d < -0.999999f) {
      Vec3 axis = Vec3::cross(Vec3::right(), a);
      if (axis.sqrLength() < kEpsilon) axis = Vec3::cross(Vec3::up(), a);
      return angleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::cross(a, b);
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
  }
  // slerp in two halves: what depends on the two ends only, and the blend at t. A pair that is
  // blended again and again (two keyframes of a clip) keeps its span and pays only the second
  // half; slerp() runs the same two halves, so both give the same bits.
  struct SlerpSpan;
  static SlerpSpan slerpSpan(const Quat& a, Quat b);
  static Quat slerp(const SlerpSpan& span, float t);
  static Quat slerp(const Quat& a, Quat b, float t);
  static Quat lerp(const Quat& a, const Quat& b, float t) { return slerp(a, b, t); }
  static float angle(const Quat& a, const Quat& b) {
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
  }
  static Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float a = angle(from, to);
    if (a < kEpsilon) return to;
    return slerp(from, to, std::min(1.0f, maxDegrees / a));
  }
  // A character turning to face `direction` by at most maxDegrees: the upright rotation whose
  // heading is `from`'s heading turned about the vertical toward the direction's. Only headings
  // count, so it stays level whatever height the thing it faces is at, turns as fast toward
  // something above it as toward something level, and takes the short way round (also from
  // straight behind). With no heading to face, it only stands upright.
  static Quat yawTowards(const Quat& from, const Vec3& direction, float maxDegrees);
};

struct Quat::SlerpSpan {
  Quat a, b;  // b turned onto a's side of the sphere
  float th = 0, s = 0;
  bool linear = true;  // ends this close blend linearly and renormalize
};

inline Quat::SlerpSpan Quat::slerpSpan(const Quat& a, Quat b) {
  SlerpSpan sp;
  float d = dot(a, b);
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  sp.a = a;
  sp.b = b;
  sp.linear = d > 0.9995f;
  if (!sp.linear) {
    sp.th = std::acos(d);
    sp.s = std::sin(sp.th);
  }
  return sp;
}

inline Quat Quat::slerp(const SlerpSpan& sp, float t) {
  t = clamp01(t);
  const Quat& a = sp.a;
  const Quat& b = sp.b;
  if (sp.linear) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.normalized();
  }
  float th = sp.th, s = sp.s;
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

inline Quat Quat::slerp(const Quat& a, Quat b, float t) { return slerp(slerpSpan(a, b), t); }

inline Quat Quat::yawTowards(const Quat& from, const Vec3& direction, float maxDegrees) {
  const Vec3 f = from * Vec3::forward();
  const bool hasHeading = f.x * f.x + f.z * f.z > kEpsilon;
  const bool hasTarget = direction.x * direction.x + direction.z * direction.z > kEpsilon;
  if (!hasTarget && !hasHeading) return from;
  const float target = hasTarget ? std::atan2(direction.x, direction.z) * kRad2Deg : 0.0f;
  const float heading = hasHeading ? std::atan2(f.x, f.z) * kRad2Deg : target;
  const float turn = hasTarget ? clamp(deltaAngle(heading, target), -maxDegrees, maxDegrees) : 0.0f;
  return angleAxis(heading + turn, Vec3::up());
}

// Column-major 4x4 matrix (m[col*4+row]), as OpenGL takes it.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 identity() { return Mat4{}; }
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  Vec3 transformPoint(const Vec3& p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    return std::fabs(w) > kEpsilon && w != 1.0f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
  }
  Vec3 transformVector(const Vec3& v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
  }
  static Mat4 trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.at(0, 0) = (1 - 2 * (yy + zz)) * s.x; r.at(0, 1) = 2 * (xy - wz) * s.y; r.at(0, 2) = 2 * (xz + wy) * s.z;
    r.at(1, 0) = 2 * (xy + wz) * s.x; r.at(1, 1) = (1 - 2 * (xx + zz)) * s.y; r.at(1, 2) = 2 * (yz - wx) * s.z;
    r.at(2, 0) = 2 * (xz - wy) * s.x; r.at(2, 1) = 2 * (yz + wx) * s.y; r.at(2, 2) = (1 - 2 * (xx + yy)) * s.z;
    r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
    return r;
  }
  Mat4 inverse() const;
  static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
  static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
  // View matrix of a camera at `eye` looking along +Z of `rot` (the world's left-handed frame).
  static Mat4 view(const Vec3& eye, const Quat& rot);
};

struct Bounds {
  Vec3 center, extents;
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  bool contains(const Vec3& p) const {
    Vec3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
};

}  // namespace hv
