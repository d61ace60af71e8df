// The senpai's side of the hub: the player's relationships with the NPCs, and the end of the
// day when he sees the player's crime.
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/ui/Image.h"
#include "player/ThirdPersonCam.h"
#include "ui/TipScript.h"

// Searches the hub's saved records by NPC name, and the first match decides. Neutral is the answer
// whenever nothing can be found: no live info handler, an NPC without its script, or a name with
// no record. A stored 2 is cast to its enum value, while 3 or -1 gives Neutral.
Interactable::Relationship GameScript::GetRelationship(const Interactable& activeNPC) const {
  const InfoHandlerScript* h = infoHandler.live();
  if (!h || !activeNPC.npc) return Interactable::Relationship::Neutral;
  for (const RelationshipData& r : h->relationshipDatas)
    if (r.npcName == activeNPC.npc->npcName) {
      // A value no relationship has (an old or edited save) is no relationship at all.
      if (r.relationship < 0 || r.relationship > 2) return Interactable::Relationship::Neutral;
      return static_cast<Interactable::Relationship>(r.relationship);
    }
  return Interactable::Relationship::Neutral;
}

// An NPC without a record counts as not good, because the lookup falls back to Neutral.
bool GameScript::isPlayersRelationshipWithThisNPCGood(const Interactable& activeNPC) const {
  return GetRelationship(activeNPC) == Interactable::Relationship::Positive;
}

hv::Routine GameScript::OnSenpaiDetection() {
  Interactable* him = senpai.live();
  hv::GameObject* model = him ? him->animatedModel.live() : nullptr;
  // Leaving here changes nothing, so a call made while the senpai has no live model doesn't use up
  // the one detection.
  if (!model || heartbroken) co_return;
  GameServices& s = GameServices::of(engine());
  s.achievements->addAchievement(kSenpaiSawCrimeAchievement);
  // Set before the wait below, so a second call during the delay stops at the guard and can't open
  // another tip.
  heartbroken = true;
  s.pauseMenu->showGUI(false);
  s.pauseMenu->setCutsceneMode(true);
  ThirdPersonCam* controller = playerscript.live();
  if (controller) {
    controller->MutePlayer(true);
    if (hv::Image* overlay = controller->loveSickBackground.live()) overlay->gameObject().setActive(false);
  }
  if (hv::GameObject* c = cam.live())
    if (auto* brain = c->getComponent<hv::CameraBrain>()) brain->defaultBlendTime = kSenpaiCameraBlend;
  hv::Transform* head = model->transform().find(hv::humanoid::kHeadPath);
  // A model without a bone at the head path is looked at by its root instead.
  if (controller && controller->cameraa) controller->cameraa->setLookAt(head ? head : &model->transform());
  // Requested ahead of the wait, so loading can begin before the tip window opens.
  s.ads->loadRewardedAd();
  co_await hv::WaitSeconds(kSenpaiTipDelay);
  // Looked up only after the wait, since a reference taken earlier could have died meanwhile. The
  // scene is searched only when the hub's own reference is dead.
  TipScript* tip = tipScript.live() ? tipScript.live() : engine().findObjectOfType<TipScript>(true);
  if (!tip) {
    hv::Log::error("the senpai saw the crime but the scene has no tip window to say so");
    co_return;
  }
  tip->OpenTipWindow(LocString("SenpaiSawPlayerCrime", {playerName}), TipScript::ButtonTask::RestartGame);
}
