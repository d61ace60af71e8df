#pragma once
// The conversations as the other subsystems reach them: served by the scene's conversation
// component (`DialogueScript`) while the scene has one. Whether a teacher the player led to a
// crime saw the body is kept for the scene it happened in, so the police of a later day never
// read it; a scene without the component still keeps that record.
#include <cstdint>

#include "core/GameServices.h"

namespace hv {
class Engine;
}
class DialogueScript;

class SceneConversation : public Conversation {
 public:
  explicit SceneConversation(hv::Engine& e) : engine_(e) {}
  hv::GameObject* addCircleOnNpcFollow(Interactable& npc, bool isInvestigating) override;
  void removeCircleOnNpcFollow(Interactable& npc) override;
  Interactable* currentNpc() override;
  void npcHasToGo(bool investigateFollow) override;
  void reportedACrimeSuccessfully() override;
  bool hasReportedACrimeSuccessfully() override;
  bool isTalking() override;
  void forceStopTalk() override;

 private:
  DialogueScript* dialogue() const;
  hv::Engine& engine_;
  bool reported_ = false;
  std::uint64_t reportedInScene_ = 0;
};
