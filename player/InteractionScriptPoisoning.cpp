// Mixing rat poison into a lunch box: the player stands still over it for a while, looking armed
// to anyone who sees, and gets its hands back afterwards.
#include "core/GameServices.h"
#include "platform/core/Routine.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"

void InteractionScript::AnimatePlayerPoisoning() { startRoutine(PoisoningProcessIE()); }

hv::Routine InteractionScript::PoisoningProcessIE() {
  if (ThirdPersonCam* c = player.live()) {
    c->halted = true;
    c->isPickingUpItem = true;
    c->PlayAnimation(kPoisoningState);
  }
  isHoldingAVisiblyHarmfulWeapon = true;
  PerformSpecialAction(true, true);
  co_await hv::WaitSeconds(kPoisoningSeconds);
  if (ThirdPersonCam* c = player.live()) c->isPickingUpItem = false;
  PerformSpecialAction(false, false);
  // Selecting the slot again works out the armed flags from what is really in hand.
  HighlightSlot(ActiveSlot);
  if (ThirdPersonCam* c = player.live()) {
    c->halted = GameServices::of(engine()).pauseMenu->isLocked();
    c->PlayAnimation(ThirdPersonCam::kIdleState);
  }
}
