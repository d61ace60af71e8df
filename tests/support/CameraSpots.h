#pragma once
// Tight places of the school where the orbit camera has to squeeze in behind the player (backs
// to walls, corners, lockers, a window), and the checks of what the camera shows there: the
// camera stays on the player's side of every wall with its near plane clear of them, and no
// piece of the player's model that is still drawn comes closer to it than the near plane.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "player/PlayerRig.h"

namespace hvtest {

struct CameraSpot {
  const char* name;
  hv::Vec3 feet;
  float facing;       // the player's heading, degrees (0 looks along +z, 90 along +x)
  float orbitTurn;    // the orbit's heading from straight behind the player, degrees
  float orbitHeight;  // 0 bottom orbit, 0.5 middle, 1 top
};

// The ground storey: the corridor runs along z between walls at x 6 and 10; classroom A's
// corner with the hall wall is at (-11.85, -9.9); lockers stand along the hall's west wall.
// The first flight of stairs climbs east from x -10.5 under the upper floor's edge; the upper
// corridor's ceiling is some 4.8 m up.
inline const std::vector<CameraSpot>& schoolCameraSpots() {
  static const std::vector<CameraSpot> spots{
      {"corridor-back-to-wall", {6.45f, 0.02f, 8.0f}, 90, 0, 0.5f},
      {"corridor-back-to-wall-low", {6.45f, 0.02f, 8.0f}, 90, 0, 0.0f},
      {"corridor-back-to-wall-high", {6.45f, 0.02f, 8.0f}, 90, 0, 1.0f},
      {"corridor-across", {8.0f, 0.02f, 8.0f}, 90, 0, 0.5f},
      {"corridor-along-the-wall", {6.45f, 0.02f, 8.0f}, 0, 60, 0.5f},
      {"classroom-corner", {-11.45f, 0.02f, -9.5f}, 45, 0, 0.5f},
      {"classroom-corner-low", {-11.45f, 0.02f, -9.5f}, 45, 0, 0.1f},
      {"corridor-end-corner", {6.45f, 0.02f, 29.45f}, 135, 0, 0.5f},
      {"back-to-the-lockers", {-10.85f, 0.02f, -15.0f}, 90, 0, 0.5f},
      {"back-to-a-window", {-11.45f, 0.02f, -3.5f}, 90, 0, 0.5f},
      {"doorway-looking-sideways", {6.0f, 0.02f, 4.0f}, 90, 90, 0.5f},
      {"stairs-halfway", {-7.95f, 2.7f, 15.6f}, 90, 0, 0.5f},
      {"upper-corridor-high", {8.0f, 5.1f, 0.0f}, 0, 0, 1.0f},
  };
  return spots;
}

// Puts the player at the spot and the orbit behind it as the spot says.
inline void placeAt(hv::Engine& e, const CameraSpot& s) {
  hv::GameObject* player = e.findWithTag("Player");
  player->transform().setPosition(s.feet);
  player->transform().setRotation(hv::Quat::euler(0, s.facing, 0));
  for (hv::FreeLookCamera* orbit : e.findObjectsOfType<hv::FreeLookCamera>()) {
    if (orbit->follow() != &player->transform()) continue;
    orbit->xAxis.value = s.facing + s.orbitTurn;
    orbit->yAxis.value = s.orbitHeight;
    orbit->xAxis.update(0);
  }
}

// How far the corners of a camera's near plane reach from its position.
inline float nearPlaneReach(const hv::Camera& c, float aspect = 16.0f / 9.0f) {
  const float halfHeight = c.nearClipPlane * std::tan(c.fieldOfView * 0.5f * hv::kDeg2Rad);
  const float halfWidth = halfHeight * aspect;
  return std::sqrt(c.nearClipPlane * c.nearClipPlane + halfHeight * halfHeight + halfWidth * halfWidth);
}

inline float distanceToBox(const hv::Bounds& b, const hv::Vec3& p) {
  const hv::Vec3 lo = b.min(), hi = b.max();
  const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
  const float dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
  const float dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Empty when the camera shows the spot as it should; otherwise what is wrong.
inline std::vector<std::string> cameraFaults(hv::Engine& e) {
  std::vector<std::string> faults;
  hv::GameObject* player = e.findWithTag("Player");
  hv::GameObject* main = e.find("Main Camera");
  hv::Camera* cam = main ? main->getComponent<hv::Camera>() : nullptr;
  hv::FreeLookCamera* orbit = nullptr;
  for (hv::FreeLookCamera* o : e.findObjectsOfType<hv::FreeLookCamera>())
    if (player && o->follow() == &player->transform()) orbit = o;
  hv::PhysicsWorld* world = e.system<hv::PhysicsWorld>();
  if (!player || !cam || !orbit || !world) return {"no player, camera, orbit or physics"};
  // Walls, doors, lockers and window panes all count: each hides or cuts what is behind it.
  const hv::LayerMask walls = PlayerRig::kCameraBlockers;

  const hv::Vec3 at = main->transform().position();
  const hv::Vec3 target = (orbit->lookAt() ? orbit->lookAt() : orbit->follow())->position();
  const hv::Vec3 d = at - target;
  if (d.length() > 1e-3f && world->raycast(target, d.normalized(), nullptr, d.length(), walls, hv::QueryTriggerInteraction::Ignore))
    faults.push_back("a wall stands between the player and the camera");
  const float reach = nearPlaneReach(*cam);
  if (world->checkSphere(at, reach, walls, hv::QueryTriggerInteraction::Ignore))
    faults.push_back("the camera's near plane cuts into a wall");
  for (hv::MeshRenderer* r : player->getComponentsInChildren<hv::MeshRenderer>()) {
    if (!r->isActiveAndEnabled() || !r->mesh || r->culledByLod || r->shadowCasting == hv::ShadowCasting::ShadowsOnly) continue;
    if (distanceToBox(r->worldBounds(), at) < reach)
      faults.push_back("the camera is inside the model's '" + r->gameObject().name() + "'");
  }
  return faults;
}

}  // namespace hvtest
