#pragma once
// The school's leaving trigger: an NPC on its way home that walks into it has left the day.
// NPCs that merely pass through are not affected.
#include "platform/core/Component.h"

class GameScript;

class NPCGoHomePanel : public hv::Component {
 public:
  hv::Ref<GameScript> GameCore;

  void onTriggerEnter(hv::Collider& other) override;
};
