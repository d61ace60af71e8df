// The player's side of bodies: pulling one by the head, letting go of it, and putting it into a
// hiding spot, whose own rules decide what becomes of it.
#include <algorithm>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "crime/BodyHidingSpotScript.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/KidnappingBoxScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "player/ConditionalInteractableObject.h"
#include "player/InteractionPhysics.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "player/WeaponEquipScript.h"

namespace {

void setKinematic(hv::GameObject* bone, bool kinematic) {
  if (!bone) return;
  // A missing bone or body is skipped, so a release still works when the head has already gone.
  if (auto* body = bone->getComponent<hv::Rigidbody>()) {
    body->isKinematic = kinematic;
    // A sleeping body is not simulated, so a head let go without this could stay hanging where it
    // was.
    if (!kinematic) body->wakeUp();
  }
}

}  // namespace

hv::GameObject* InteractionScript::PlayerModel() const {
  GameScript* hub = GameScript::Singleton(engine());
  return hub ? hub->instantiatedPlayerModel.live() : nullptr;
}

// Null unless a body is held at this moment, even if the reference itself is still set.
CorpsePropertiesScript* InteractionScript::GetCurrentPulledCorpse() const {
  return isPullingACorpse ? pulledCorpseProperties.live() : nullptr;
}

void InteractionScript::SetPullingAnimator(bool state) {
  if (ThirdPersonCam* c = player.live(); c && c->GetAnim()) c->GetAnim()->setBool("IsPullingACorpse", state);
}

// Accepts any transform within the body: it climbs to the root and finds the head from there.
// Everything needed is checked before the first change to the body, so a refused pull leaves it as
// it was.
void InteractionScript::PullCorpse(hv::Transform& corpseTransform) {
  WeaponEquipScript* equip = weaponEquipScript.live();
  hv::GameObject* hand = equip ? equip->hand.live() : nullptr;
  // A second pull while one is held would overwrite the remembered head parent, and the first head
  // could not be put back.
  if (!hand || !PlayerModel() || isPullingACorpse) return;
  hv::Transform* root = corpseTransform.root();
  auto* properties = root ? root->gameObject().getComponent<CorpsePropertiesScript>() : nullptr;
  hv::Transform* head = root ? root->find(corpseTransformHeadString) : nullptr;
  if (!properties || !head || !head->parent()) {
    pulledCorpseRoot.reset();
    return;
  }
  pulledCorpseRoot = root->gameObject().ref();
  pulledCorpseProperties = properties->self<CorpsePropertiesScript>();
  // Has to be stored before the head is attached to the hand; afterwards its parent would be the
  // hand itself.
  pulledCorpseHeadParent = head->parent()->gameObject().ref();
  pulledCorpse = head->gameObject().ref();
  // A body taken out of a locker no longer counts as hidden.
  properties->lockerStruct.isHidden = false;
  // A kinematic head follows the hand instead of being moved by forces and gravity.
  setKinematic(&head->gameObject(), true);
  isPullingACorpse = true;
  head->setParent(&hand->transform(), false);
  head->setLocalPosition(hv::Vec3::zero());
  head->setLocalEulerAngles(kPulledHeadLocalEuler);
  SetPullingAnimator(true);
  // The hold that took the body is spent: the drop needs a hold of its own.
  holdTimer = 0;
}

void InteractionScript::PullCorpseRemotely(hv::GameObject* usedCorpseTransform) {
  if (usedCorpseTransform) PullCorpse(usedCorpseTransform->transform());
}

// The shared end of dropping and hiding. It clears every reference to the body, so a caller that
// still needs the root or the properties must take them first.
void InteractionScript::ReleasePulledHead(bool kinematicAfter) {
  hv::GameObject* head = pulledCorpse.live();
  hv::GameObject* parent = pulledCorpseHeadParent.live();
  // Passing true keeps the head's place in the world, so it does not jump when it goes back to its
  // own skeleton.
  if (head && parent) head->transform().setParent(&parent->transform(), true);
  setKinematic(head, kinematicAfter);
  isPullingACorpse = false;
  pulledCorpse.reset();
  pulledCorpseHeadParent.reset();
  pulledCorpseRoot.reset();
  pulledCorpseProperties.reset();
  bodyHidingSpot.reset();
  SetPullingAnimator(false);
}

void InteractionScript::DropCorpse() {
  // The phone, the police, a knock-out and an arrest all let go of a body whether one is held
  // or not; with none held there is nothing to let go of.
  if (!isPullingACorpse) return;
  ReleasePulledHead(false);
  holdTimer = 0;
}

// Hiding needs the head, its old parent and the root all alive. The hide methods check this first
// and change nothing if it fails.
bool InteractionScript::CanReleasePulledCorpse() const {
  return isPullingACorpse && PlayerModel() && pulledCorpse.alive() && pulledCorpseRoot.alive() && pulledCorpseHeadParent.alive();
}

bool InteractionScript::HideCorpse() {
  if (!CanReleasePulledCorpse()) return false;
  hv::GameObject* root = pulledCorpseRoot.live();
  // The head hangs under the player's hand while pulled. It must rejoin the body first, or
  // destroying the root would leave it behind in the hand.
  ReleasePulledHead(false);
  engine().destroy(root);
  InteractPopup(false, popUpText);
  holdTimer = 0;
  return true;
}

bool InteractionScript::HideCorpseInLocker(int lockerID) {
  if (!CanReleasePulledCorpse()) return false;
  hv::GameObject* root = pulledCorpseRoot.live();
  // Written before the release, which clears the reference to the properties.
  if (CorpsePropertiesScript* body = pulledCorpseProperties.live()) body->lockerStruct = {true, lockerID};
  ReleasePulledHead(false);
  // The body is switched off, not destroyed, and keeps its locker number.
  root->setActive(false);
  InteractPopup(false, popUpText);
  holdTimer = 0;
  return true;
}

void InteractionScript::RemoveCorpseFromPoliceInvestigationScript() {
  // Works through the pulled body's reference, so it has an effect only before ReleasePulledHead
  // has cleared it.
  if (CorpsePropertiesScript* body = pulledCorpseProperties.live()) body->OnGettingHidden();
}

void InteractionScript::RemoveCorpseFromPoliceInvestigationScriptIncinerator() {
  if (CorpsePropertiesScript* body = pulledCorpseProperties.live()) body->OnGettingHiddenUnreachablePlace();
}

// A kidnapping box is tested first, because the same object may also carry a hiding spot and the
// box adds rules of its own: the body must be tranquilized, the spot must have room and the box
// must be able to take a victim.
void InteractionScript::HideCorpseProcess(hv::GameObject& spot) {
  CorpsePropertiesScript* body = GetCurrentPulledCorpse();
  if (!body) return;
  auto* hidingSpot = spot.getComponent<BodyHidingSpotScript>();
  if (auto* box = spot.getComponent<KidnappingBoxScript>()) {
    if (body->bodyState != CorpsePropertiesScript::BodyState::Tranquilized) {
      game().hint(HintText::CantKidnapCorpse);
      return;
    }
    if (!hidingSpot) return;
    if (!hidingSpot->CanHideABody()) {
      game().hint(HintText::BodyHideSpotIsFull);
      return;
    }
    // The prisoner is taken only once the student is really in the box, so a hide that cannot
    // complete leaves the box and the day's prisoner as they were.
    if (!box->CanTakeVictim()) {
      game().hint(HintText::AlreadyHasPrisoner);
      return;
    }
    // Copied as a string because a successful hide may do away with the body that holds the name.
    const std::string name = body->victimName;
    if (hidingSpot->TryToHideBody()) box->SetVictim(name);
    return;
  }
  if (hidingSpot) {
    if (!hidingSpot->CanHideABody()) {
      game().hint(HintText::BodyHideSpotIsFull);
      return;
    }
    hidingSpot->TryToHideBody();
    return;
  }
  // Reached only by objects with neither a box nor a hiding spot.
  if (auto* conditional = spot.getComponent<ConditionalBodyHidingSpot>(); conditional && conditional->ConditionToInteract())
    conditional->OnInteraction();
}

void InteractionScript::HidingSpotSearch() {
  // Nothing in the hand to offer a hide or a drop for.
  if (!pulledCorpse.alive()) {
    NoInteractablesAround();
    return;
  }
  const hv::Vec3 here = transform().position();
  // At least 1, since a frequency of 0 would make the modulo below divide by zero.
  const int frequency = std::max(1, interactionCheckFrequency);
  // With a frequency of 5, the physics query runs on frames 0, 5, 10 and so on; the frames between
  // reuse the stored hits.
  if (engine().time().frameCount % static_cast<std::uint64_t>(frequency) == 0) {
    // Cleared first so that a smaller result does not leave old hits in the buffer.
    for (auto& r : hidingSpotBuffer_) r.reset();
    hidingSpotCount_ = std::clamp(
        physics->overlapSphere(here, detectRadius, kHidingSpotSearchMask, hidingSpotBuffer_.data(), kHidingSpotBufferSize), 0,
        kHidingSpotBufferSize);
    searchesRun_++;
  }
  hv::GameObject* best = nullptr;
  // Starting from the squared reach makes it the limit as well: a spot at exactly that distance or
  // beyond is never chosen, and of two equally near spots the first found stays.
  float bestSqr = kReachSqr;
  for (int i = 0; i < hidingSpotCount_; ++i) {
    hv::Component* c = hidingSpotBuffer_[static_cast<std::size_t>(i)].live();
    if (!c) continue;
    hv::GameObject& g = c->gameObject();
    // Checked on every frame because a stored hit may have been switched off or marked for
    // destruction since the query.
    if (g.destroyPending() || !g.activeInHierarchy()) continue;
    if (g.tag() != kCorpseHidingSpotTag && g.tag() != kConditionalBodyHidingSpotTag) continue;
    const float sqr = (g.transform().position() - here).sqrLength();
    if (!(sqr < bestSqr)) continue;
    best = &g;
    bestSqr = sqr;
  }
  currentInteractable.reset();
  hv::GameObject* target = nullptr;
  ButtonType type = ButtonType::CorpseInteract;
  if (best) {
    bodyHidingSpot = best->ref();
    target = best;
    type = ButtonType::HideCorpse;
    Offer(type, hideCorpseLStr, *best);
  } else {
    bodyHidingSpot.reset();
    // Not null here: the method has already returned if the pulled head was gone.
    target = pulledCorpse.live();
    Offer(type, dropLStr, *target);
  }
  // The hold is tied to the target, either the spot or the body itself, which decides between
  // hiding and dropping.
  if (HoldCompletedOn(target)) {
    StandUpIfCrouching();
    if (type == ButtonType::HideCorpse) HideCorpseProcess(*best);
    else DropCorpse();
  }
  // Hiding and dropping reset the timer, so the bar is already empty on the frame that completes
  // them.
  interactProgressFill = std::clamp(holdTimer / timeToInteract, 0.0f, 1.0f);
}
