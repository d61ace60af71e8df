#include "player/ControllerInteractionLink.h"

#include "platform/core/Object.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"

namespace {

template <class Hook, class Fn>
void fill(Hook& hook, Fn fn) {
  if (!hook) hook = std::move(fn);
}

}  // namespace

void ControllerInteractionLink::connect(ThirdPersonCam& controller, InteractionScript& interaction) {
  hv::Ref<ThirdPersonCam> tpc(&controller);
  hv::Ref<InteractionScript> hands(&interaction);

  // ---- what the controller asks of the hands ----
  auto& r = controller.scriptRefs;
  fill(r.interactionBusy, [hands] { return hands.alive() && hands->IsBusy(); });
  fill(r.killing, [hands] { return hands.alive() && hands->isKillingAPerson; });
  fill(r.pullingCorpse, [hands] { return hands.alive() && hands->isPullingACorpse; });
  fill(r.cleaningFloor, [hands] { return hands.alive() && hands->isCleaningTheFloor; });
  fill(r.secondaryContinuousActivity, [hands] { return hands.alive() && hands->secondaryContiniousActivity; });
  fill(r.giggling, [hands] { return hands.alive() && hands->isGiggling; });
  fill(r.setInteractionAllowed, [hands](bool allowed) {
    if (hands.alive()) hands->CanInteract = allowed;
  });

  // ---- what the hands ask of the controller ----
  auto& s = interaction.services;
  fill(s.isCrouching, [tpc] { return tpc.alive() && tpc->isCrouching; });
  fill(s.standUp, [tpc] { if (tpc.alive()) tpc->DisableCrouchIfCrouching(); });
  fill(s.playPickUp, [tpc](const hv::Vec3& at) { if (tpc.alive()) tpc->PlayPickUpAnimation(at); });
  fill(s.setEquipWeight, [tpc](float w) { if (tpc.alive()) tpc->SetEquipToolWeight(w); });
  fill(s.bloodLevel, [tpc] { return tpc.alive() ? static_cast<int>(tpc->bloodSplatterlevel) : 0; });
  fill(s.setBloodLevel, [tpc](int level) {
    if (tpc.alive()) tpc->SetBloodSplatter(static_cast<ThirdPersonCam::BloodSplatterlevel>(level));
  });
  fill(s.isInsane, [tpc] { return tpc.alive() && tpc->IsInsane(); });
  fill(s.setHalted, [tpc](bool h) { if (tpc.alive()) tpc->halted = h; });
  fill(s.setGravity, [tpc](bool g) { if (tpc.alive()) tpc->gravity = g; });
  fill(s.playClassSit, [tpc] { if (tpc.alive()) tpc->PlaySitAnimation(true); });
  fill(s.playStandUp, [tpc] { if (tpc.alive()) tpc->PlaySitAnimation(false); });
  fill(s.knockOut, [tpc] { if (tpc.alive()) tpc->KnockedOut(); });
  fill(s.playApprehended, [tpc] { if (tpc.alive()) tpc->PlayApprehendedAnimation(); });
  fill(s.setLayerWeight, [tpc](int layer, float w) { if (tpc.alive()) tpc->SetAnimationWeight(layer, w); });
  fill(s.setTrigger, [tpc](const std::string& t) { if (tpc.alive()) tpc->SetTriggerInAnimator(t); });
  fill(s.setBool, [tpc](const std::string& name, bool v) {
    if (tpc.alive() && tpc->GetAnim()) tpc->GetAnim()->setBool(name, v);
  });
}
