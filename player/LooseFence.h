#pragma once
// The roof fence panel that can be unscrewed with the screwdriver. Once loose, the player leans
// on it to lure a friend who follows along: the friend leans beside, and the panel gives way.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "player/ConditionalInteractableObject.h"

namespace hv {
class AudioSource;
class ClipPlayer;
class Rigidbody;
}  // namespace hv
class ThirdPersonCam;
class NPCLeanOnFenceScript;

class LooseFence : public ConditionalInteractableObject {
 public:
  static constexpr double kUnscrewSeconds = 5.2;
  static inline const std::string kUnscrewState = "UnscrewFence";
  static inline const std::string kLeanState = "LeanOnFence";
  static inline const std::string kIdleState = "Idle";
  static inline const std::string kFallClip = "FenceFall";
  static inline const std::string kFallEndEvent = "ToggleRigidbodyOnAnimationEnd";
  // The player's places, anchors beside the fence in the scene (world poses).
  static inline const std::string kUnscrewAnchor = "UnscrewPlayer";
  static inline const std::string kLeanAnchor = "LeanPlayer";
  static inline const std::string kNpcLeanAnchor = "LeanNpc";

  hv::Ref<ThirdPersonCam> playerScript;
  hv::Ref<hv::Rigidbody> fenceRB;
  hv::Ref<NPCLeanOnFenceScript> npcLeanOnFenceScript;
  hv::Ref<hv::ClipPlayer> fenceAnimator;
  hv::Ref<hv::AudioSource> fenceAudioSource;
  std::string fenceBrokenSound = "Sounds/FenceBroken";
  std::string femaleScream = "Sounds/FemaleScream";
  std::string maleScream = "Sounds/MaleScream";
  // Where the player stands to unscrew and to lean; the scene sets them.
  hv::Ref<hv::GameObject> unscrewPlace;
  hv::Ref<hv::GameObject> leanPlace;
  // Where the lured NPC leans on the panel.
  hv::Ref<hv::GameObject> npcLeanPlace;
  bool isFenceLoose = false;
  bool isPlayerLeaningOnTheFence = false;
  bool hasFenceFallen = false;

  void start() override;
  bool ConditionToInteract() override;
  // Unscrew, lean on, or stop leaning, as the fence stands.
  void OnInteraction() override;
  // The lured NPC leans on the loose panel and it gives way.
  void OnFenceFall();
  // The fall clip's end: the panel drops freely from here.
  void ToggleRigidbodyOnAnimationEnd();
  void StopLeaning();
  bool unscrewing() const { return unscrew_.running(); }

 private:
  hv::Routine UnscrewProcess();
  void PlacePlayer(const hv::Ref<hv::GameObject>& place);
  void PlayOnFence(const std::string& clip);
  hv::RoutineHandle unscrew_;
};
