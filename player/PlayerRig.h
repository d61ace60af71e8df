#pragma once
// Puts together the player as a scene holds it: the capsule and the controller on the player
// object, the orbit rig following it with the Look feeder and its wall collider, the brain on
// the main camera, and the hider that keeps the camera from looking out of the player's head.
// Scene builders call it once; the model comes later from the player preparation.
#include "platform/core/Math.h"
#include "platform/physics/Layers.h"

namespace hv {
class CameraBrain;
class NearCameraHider;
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
  // What the orbit camera does not pass through: walls and floors, doors, and the furniture
  // and window panes on the default layer. It passes people.
  static constexpr hv::LayerMask kCameraBlockers =
      hv::LayerMask::ofLayers({hv::Layers::kStructure, hv::Layers::kDefault, hv::Layers::kDoor});
  // Pieces of the player (model, props in hand) that the camera comes closer to than this are
  // hidden: in a corner the camera is pulled right up to the player's head.
  static constexpr float kModelNearDistance = 0.3f;

  hv::GameObject* player = nullptr;
  hv::GameObject* mainCamera = nullptr;
  hv::CharacterController* capsule = nullptr;
  ThirdPersonCam* controller = nullptr;
  hv::FreeLookCamera* orbit = nullptr;
  OrbitLookInput* look = nullptr;
  hv::CameraBrain* brain = nullptr;
  hv::NearCameraHider* hider = nullptr;

  // "Player" (tagged and layered as the player) at `position`, and "Main Camera" unless the
  // scene already has one of that name.
  static PlayerRig assemble(hv::Engine& engine, const hv::Vec3& position);
};
