/*
 * Converts points between world, viewport and screen space, and builds the view and projection
 * matrices. All cameras share one screen size, which gives the aspect ratio and pixel scale, so a
 * resize affects every later conversion. World to screen goes through the viewport, where 0 to 1
 * spans the picture; screen to world goes through a ray.
 */
#include "platform/render/Camera.h"

#include "platform/core/Engine.h"

namespace hv {
namespace {
int gScreenW = 1280, gScreenH = 720;
}

void Camera::setScreenSize(int w, int h) {
  // Sizes of zero or less become 1, which keeps aspect() and the pixel divisions from dividing by
  // zero.
  gScreenW = w > 0 ? w : 1;
  gScreenH = h > 0 ? h : 1;
}
int Camera::screenWidth() { return gScreenW; }
int Camera::screenHeight() { return gScreenH; }
float Camera::aspect() const { return static_cast<float>(gScreenW) / static_cast<float>(gScreenH); }

Mat4 Camera::viewMatrix() const { return Mat4::view(transform().position(), transform().rotation()); }

Mat4 Camera::projectionMatrix() const {
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return Mat4::orthographic(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Mat4::perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::worldToViewportPoint(const Vec3& p) const {
  Vec3 local = transform().inverseTransformDirection(p - transform().position());
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return {0.5f + local.x / (2 * w), 0.5f + local.y / (2 * h), local.z};
  }
  float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  // A point level with the camera would divide by zero, so tiny depths become 1e-6. The returned z
  // is still the real depth.
  float z = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
  // With a 90 degree view and aspect 1, a local point (1, 0, 2) lands at x = 0.5 + 0.5 * 0.5 =
  // 0.75.
  return {0.5f + local.x / (z * t * aspect()) * 0.5f, 0.5f + local.y / (z * t) * 0.5f, local.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& p) const {
  Vec3 v = worldToViewportPoint(p);
  return {v.x * static_cast<float>(gScreenW), v.y * static_cast<float>(gScreenH), v.z};
}

Ray Camera::screenPointToRay(const Vec2& s) const {
  float vx = s.x / static_cast<float>(gScreenW) * 2.0f - 1.0f;
  float vy = s.y / static_cast<float>(gScreenH) * 2.0f - 1.0f;
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    Vec3 o = transform().transformPoint({0, 0, 0}) + transform().right() * (vx * w) + transform().up() * (vy * h);
    return {o, transform().forward()};
  }
  float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  Vec3 dirLocal{vx * t * aspect(), vy * t, 1.0f};
  return {transform().position(), transform().transformDirection(dirLocal).normalized()};
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const {
  Ray r = screenPointToRay({s.x, s.y});
  Vec3 fwd = transform().forward();
  float cosA = Vec3::dot(r.direction, fwd);
  // s.z is depth along the forward axis, but the ray is measured along its own slanted direction.
  // At 60 degrees off axis the cosine is 0.5, so depth 5 needs 10 units of ray.
  return r.point(cosA > 1e-6f ? s.z / cosA : s.z);
}

Camera* Camera::main() {
  Engine* e = Engine::currentOrNull();
  if (!e) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : e->findObjectsOfType<Camera>()) {
    // The first tagged camera ends the search; the first camera found is only the fallback.
    if (c->gameObject().compareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

}  // namespace hv
