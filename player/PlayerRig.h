#pragma once
// Puts together the player as a scene holds it: the capsule and the controller on the player
// object, the orbit rig following it with the Look feeder, and the brain on the main camera.
// Scene builders call it once; the model comes later from the player preparation.
#include "platform/core/Math.h"

namespace hv {
class CameraBrain;
class CharacterController;
class Engine;
class FreeLookCamera;
class GameObject;
}  // namespace hv
class ThirdPersonCam;
class OrbitLookInput;

class PlayerRig {
 public:
  static constexpr float kCapsuleRadius = 0.3f;
  static constexpr float kCapsuleHeight = 1.6f;

  hv::GameObject* player = nullptr;
  hv::GameObject* mainCamera = nullptr;
  hv::CharacterController* capsule = nullptr;
  ThirdPersonCam* controller = nullptr;
  hv::FreeLookCamera* orbit = nullptr;
  OrbitLookInput* look = nullptr;
  hv::CameraBrain* brain = nullptr;

  // "Player" (tagged and layered as the player) at `position`, and "Main Camera" unless the
  // scene already has one of that name.
  static PlayerRig assemble(hv::Engine& engine, const hv::Vec3& position);
};
