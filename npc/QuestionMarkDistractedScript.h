#pragma once
// The question mark over a puzzled NPC: it keeps facing the player's camera and goes away by
// itself after its time to live.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class GameObject;
}

class QuestionMarkDistractedScript : public hv::Component {
 public:
  // How long a mark stays up; the reactions that raise one usually take it down sooner.
  static constexpr float kDefaultTimeToLive = 5.0f;

  // The camera it faces: the player controller's, as found when the mark is made.
  hv::Ref<hv::GameObject> playerCam;
  float timeToLive = kDefaultTimeToLive;
  float timer = 0;
  bool isInitialized = false;

  void awake() override;
  void start() override { Init(); }
  // Starts the countdown again from the full time to live.
  void Init();
  void update() override;
};
