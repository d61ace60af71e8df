#pragma once
// A camera in the scene: projection, clear settings and layer culling. The renderer draws from
// the main camera (the enabled one tagged "MainCamera", else the first enabled one).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// The settings' anti-aliasing dropdown gives these numbers: off, the FXAA filter on the final
// picture, or multisampled rendering (4 samples, or the quality level's count when higher).
enum class AntialiasingMode { None = 0, FastApproximate = 1, Multisample = 2 };

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 point(float d) const { return origin + direction * d; }
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  unsigned cullingMask = 0xFFFFFFFFu;
  float depth = 0;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  AntialiasingMode antialiasing = AntialiasingMode::None;
  // Which renderer set draws this camera (0: the full forward renderer, 1: without shadows).
  int rendererIndex = 0;
  bool renderPostProcessing = true;

  // The screen the camera draws to, in pixels; set by the backend (1280 x 720 headless).
  static void setScreenSize(int w, int h);
  static int screenWidth();
  static int screenHeight();
  float aspect() const;

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  // Screen points in pixels with the origin at the bottom left; z is the distance along the
  // camera's forward axis (negative behind the camera).
  Vec3 worldToScreenPoint(const Vec3& p) const;
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  Ray screenPointToRay(const Vec2& screen) const;
  Vec3 worldToViewportPoint(const Vec3& p) const;

  static Camera* main();
};

}  // namespace hv
