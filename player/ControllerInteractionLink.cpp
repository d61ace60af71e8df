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

  // The hands call the controller directly.
  interaction.player = tpc;
}
