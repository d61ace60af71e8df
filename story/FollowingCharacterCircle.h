#pragma once
// The ring that floats over an NPC following the player: it turns to the player's camera and
// fills as the follow time passes, then takes itself away.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/MaterialPropertyBlock.h"

namespace hv {
class GameObject;
class SpriteRenderer;
}  // namespace hv

class FollowingCharacterCircle : public hv::Component {
 public:
  static constexpr const char* kArcProperty = "_Arc1";

  // Turned to the camera, and destroyed at the end.
  hv::Ref<hv::GameObject> rootObject;
  hv::Ref<hv::SpriteRenderer> circleSprite;
  hv::MaterialPropertyBlock circleFillMat;
  // The player controller's camera, taken when each circle is made.
  static inline hv::Ref<hv::GameObject> _playerCam;
  float timeToLive = 30.0f;
  float timer = 0;
  bool isInitialized = false;

  void Init();
  // Degrees of the fill: 0 as the ring appears, 360 as its time runs out.
  static float ArcFor(float timer, float timeToLive);

  void awake() override;
  void start() override;
  void update() override;
};
