/*
 * Builds the player object, the main camera and the orbit rig, then links them, all within one
 * awake batch that lasts until the function returns. The main camera comes first because the
 * controller and the hider both refer to it. The result holds plain pointers and owns nothing.
 */
#include "player/PlayerRig.h"

#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraCollider.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/camera/NearCameraHider.h"
#include "platform/core/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Layers.h"
#include "platform/render/Camera.h"
#include "player/OrbitLookInput.h"
#include "player/ThirdPersonCam.h"

PlayerRig PlayerRig::assemble(hv::Engine& engine, const hv::Vec3& position) {
  PlayerRig rig;
  hv::Engine::AwakeBatch batch(engine);
  // A camera object found by name is reused as it is; only a missing brain is added to it.
  rig.mainCamera = engine.find("Main Camera");
  if (!rig.mainCamera) {
    rig.mainCamera = engine.createObject("Main Camera");
    rig.mainCamera->addComponent<hv::Camera>();
  }
  // The assignment inside the test is deliberate: it keeps the brain that was found, or falls
  // through to adding one.
  if (!(rig.brain = rig.mainCamera->getComponent<hv::CameraBrain>())) rig.brain = rig.mainCamera->addComponent<hv::CameraBrain>();

  rig.player = engine.createObject("Player");
  rig.player->setTag("Player");
  rig.player->setLayer(hv::Layers::kPlayer);
  rig.player->transform().setPosition(position);
  rig.capsule = rig.player->addComponent<hv::CharacterController>();
  rig.capsule->radius = kCapsuleRadius;
  // At height 1.6 the centre set below is 0.8, so the capsule spans 0 to 1.6 above the origin.
  rig.capsule->height = kCapsuleHeight;
  // The object's origin is at the feet, where the model stands.
  rig.capsule->center = {0, kCapsuleHeight * 0.5f, 0};
  rig.controller = rig.player->addComponent<ThirdPersonCam>();
  rig.controller->cam = rig.mainCamera->ref();

  hv::GameObject* freeLook = engine.createObject("PlayerFreeLook");
  rig.orbit = freeLook->addComponent<hv::FreeLookCamera>();
  // The rig starts out both following and looking at the player's origin, which is at the feet.
  rig.orbit->setFollow(&rig.player->transform());
  rig.orbit->setLookAt(&rig.player->transform());
  freeLook->addComponent<hv::CameraCollider>()->collideAgainst = kCameraBlockers;
  // Made after the main camera's brain, so it sees where the brain put the camera this frame.
  rig.hider = rig.player->addComponent<hv::NearCameraHider>();
  rig.hider->viewer = rig.mainCamera->ref();
  rig.hider->nearDistance = kModelNearDistance;
  rig.controller->SetOrbitCamera(rig.orbit);
  rig.look = freeLook->addComponent<OrbitLookInput>();
  // The feeder writes to this same orbit camera; without the reference its update returns early
  // and the axes get no input.
  rig.look->rig = hv::Ref<hv::FreeLookCamera>(rig.orbit);
  return rig;
}
