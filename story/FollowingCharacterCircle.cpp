/*
 * Runs a countdown from timeToLive, turning the ring to the camera and passing the fill to the
 * sprite on each update, then destroys the root once the timer reaches zero.
 */
#include "story/FollowingCharacterCircle.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "player/ThirdPersonCam.h"

void FollowingCharacterCircle::awake() {
  circleFillMat = hv::MaterialPropertyBlock{};
  if (ThirdPersonCam* controller = ThirdPersonCam::Singleton(engine())) _playerCam = controller->cam;
}

void FollowingCharacterCircle::start() { Init(); }

void FollowingCharacterCircle::Init() {
  timer = timeToLive;
  isInitialized = true;
}

// With 30 seconds to live and 7.5 left, (7.5 - 30) / -30 is 0.75, giving 270 degrees. A zero
// lifetime returns early to avoid dividing by zero.
float FollowingCharacterCircle::ArcFor(float timer, float timeToLive) {
  if (timeToLive == 0) return 0;
  return 360.0f * hv::clamp01((timer - timeToLive) / (0 - timeToLive));
}

void FollowingCharacterCircle::update() {
  if (!isInitialized) return;
  hv::GameObject* root = rootObject.live();
  if (hv::GameObject* c = _playerCam.live(); c && root) root->transform().lookAt(c->transform());
  circleFillMat.setFloat(kArcProperty, ArcFor(timer, timeToLive));
  if (hv::SpriteRenderer* sprite = circleSprite.live()) sprite->setPropertyBlock(circleFillMat);
  timer -= engine().time().deltaTime;
  if (timer <= 0) {
    isInitialized = false;
    if (root) engine().destroy(root);
  }
}
