/*
 * Putting the bag on tells the hands and the controller, whichever of them the scene has, then
 * switches off the bag's collider and renderer.
 */
#include "player/PlayerBag.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"

void PlayerBag::SetInteractability(bool state) {
  if (hv::Collider* c = triggerComponent.live()) c->setEnabled(state);
}

void PlayerBag::SetBagVisibility(bool state) {
  // The collider and the renderer are tested separately, so losing one does not stop the other
  // from switching.
  SetInteractability(state);
  if (hv::MeshRenderer* r = meshRend.live()) r->setEnabled(state);
}

void PlayerBag::OnInteraction() {
  if (InteractionScript* hands = InteractionScript::Singleton(engine())) hands->WearBag(true);
  if (ThirdPersonCam* controller = ThirdPersonCam::Singleton(engine())) controller->DrawBag(true);
  SetBagVisibility(false);
}
