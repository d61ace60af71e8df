/*
 * Counts a mark down each frame while turning it to the camera, then destroys its object.
 */
#include "npc/QuestionMarkDistractedScript.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "player/ThirdPersonCam.h"

void QuestionMarkDistractedScript::awake() {
  if (ThirdPersonCam* controller = engine().findObjectOfType<ThirdPersonCam>()) playerCam = controller->cam;
}

void QuestionMarkDistractedScript::Init() {
  // Reads timeToLive at this moment; changing it later leaves a running countdown as it is.
  timer = timeToLive;
  isInitialized = true;
}

void QuestionMarkDistractedScript::update() {
  if (!isInitialized) return;
  if (hv::GameObject* cam = playerCam.live()) transform().lookAt(cam->transform());
  timer -= engine().time().deltaTime;
  if (timer <= 0) engine().destroy(&gameObject());
}
