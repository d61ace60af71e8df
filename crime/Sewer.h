#pragma once
// The sewer in the back yard. A crowbar opens and closes its cover; a body pulled to the open
// sewer is dropped in and never found: the police never count it, and its victim joins the dead
// list at the end of the day.
#include <string>
#include <vector>

#include "crime/CorpsePropertiesScript.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "player/ConditionalInteractableObject.h"

namespace hv {
class ClipPlayer;
class GameObject;
}  // namespace hv
class ThirdPersonCam;

class Sewer : public ConditionalBodyHidingSpot {
 public:
  static constexpr int kCrowbarToolId = 5;
  static constexpr float kDropSeconds = 3.5f;
  static inline const std::string kDropState = "DroppingEntityInSewer";

  hv::Ref<ThirdPersonCam> playerScript;
  hv::Ref<hv::ClipPlayer> sewerCoverAnimator;
  bool isSewerOpen = false;
  std::string openCoverAnimName = "Sewer_Open";
  std::string closeCoverAnimName = "Sewer_Close";
  std::vector<HiddenCorpse> hiddenBodies;
  // Where the player stands to drop a body in, and where the camera looks from meanwhile
  // (relative to the player): scene data.
  hv::Ref<hv::GameObject> dropPoint;
  hv::Vec3 cameraLocalPosition{};
  hv::Quat cameraLocalRotation = hv::Quat::identity();

  bool IsPlayerHoldingACrowbar() const;
  bool IsPlayerPullingACharacter() const;
  bool ConditionToInteract() override { return IsPlayerHoldingACrowbar() || IsPlayerPullingACharacter(); }
  void OnInteraction() override;
  void OpenSewerCover(bool state);
  // The pulled body dropped in, with the player's short scene at the hole.
  void HideBody();
  bool DropRunning() const { return drop_.running(); }

  const std::vector<HiddenCorpse>& GetListOfBodiesInside() const { return hiddenBodies; }
  // A loaded day's store joins whatever the sewer holds.
  void SetListOfBodiesFromSave(const std::vector<HiddenCorpse>& list) {
    hiddenBodies.insert(hiddenBodies.end(), list.begin(), list.end());
  }

 private:
  ThirdPersonCam* Player() const;
  bool HidePulledCharacter();
  hv::Routine HideBodyProcess();
  hv::RoutineHandle drop_;
  hv::Ref<hv::GameObject> cameraParent_;
};
