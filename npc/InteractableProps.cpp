// What an NPC is seen with and how it sits: the props it carries, made from their templates the
// first time they are shown and afterwards only shown and hidden, sitting down and standing up,
// and the class animations. None of this runs per frame: the bones are looked up by path only
// when a prop is made.
#include <cmath>

#include "core/DeskScript.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "npc/PlaceToSit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "player/BentoScript.h"

namespace {

// The in-class bag's trigger and looks go on and off together.
void setClassroomBagShown(hv::GameObject& bag, bool shown) {
  for (hv::Collider* c : bag.getComponentsInChildren<hv::Collider>(true)) c->setEnabled(shown);
  for (hv::MeshRenderer* r : bag.getComponentsInChildren<hv::MeshRenderer>(true)) r->setEnabled(shown);
}

}  // namespace

hv::Transform* Interactable::ModelBone(const std::string& path) const {
  hv::GameObject* model = animatedModel.live();
  return model ? model->transform().find(path) : nullptr;
}

bool Interactable::ShowHandProp(hv::Ref<hv::GameObject>& prop, const std::string& templatePath, bool state, bool& flag) {
  if (state == flag) return false;
  if (!state) {
    hv::GameObject* made = prop.live();
    if (!made) return false;
    made->setActive(false);
    flag = false;
    return true;
  }
  if (!prop.alive()) {
    hv::Transform* hand = ModelBone(rightHandHierarchyName);
    if (!hand) return false;
    hv::GameObject* made = engine().resources().instantiate(templatePath, hand);
    if (!made) return false;
    prop = made->ref();
  }
  prop->setActive(true);
  flag = true;
  return true;
}

void Interactable::DrawPhone(bool state) {
  ForgetDestroyedParts();
  if (ShowHandProp(phoneGameObject, kPhoneTemplate, state, usingPhone) && anim) anim->setBool("PhoneEquipped", usingPhone);
}

void Interactable::DrawNotebookInHands(bool state) {
  ShowHandProp(notebookGameObject, kNotebookTemplate, state, usingNotebook);
  notebookInstantiated = notebookGameObject.alive();
}

void Interactable::DrawCigarInHands(bool state) {
  ShowHandProp(cigarGameObject, kCigarTemplate, state, usingCigar);
  cigarInstantiated = cigarGameObject.alive();
}

void Interactable::DrawBento(bool state, bool inHands) {
  if (!state) {
    if (!bentoHeld) return;
    if (hv::GameObject* box = bentoGameObject.live()) box->setActive(false);
    if (hv::GameObject* sticks = bentoSticksGameObject.live()) sticks->setActive(false);
    if (bentoInstantiated) bentoHeld = false;
    return;
  }
  if (!bentoInstantiated || !bentoGameObject.alive()) {
    hv::Transform* right = ModelBone(rightHandHierarchyName);
    hv::Transform* left = ModelBone(leftHandHierarchyName);
    if (!right || !left) return;
    hv::GameObject* box = engine().resources().instantiate(kBentoTemplate, right);
    if (!box) return;
    bentoGameObject = box->ref();
    if (hv::GameObject* sticks = engine().resources().instantiate(kBentoSticksTemplate, left)) bentoSticksGameObject = sticks->ref();
    bentoScript = hv::Ref<BentoScript>(box->getComponent<BentoScript>());
    bentoInstantiated = true;
  }
  bentoGameObject->setActive(true);
  if (hv::GameObject* sticks = bentoSticksGameObject.live()) sticks->setActive(true);
  bentoHeld = true;
  SetBentoParenting(inHands);
}

void Interactable::SetBentoParenting(bool inHands) {
  hv::GameObject* box = bentoGameObject.live();
  if (!box) return;
  BentoScript* script = bentoScript.live();
  if (inHands) {
    hv::Transform* hand = ModelBone(rightHandHierarchyName);
    if (!hand) return;
    box->transform().setParent(hand, false);
    box->transform().setLocalPosition(bentoPosInHands);
    box->transform().setLocalRotation(bentoRotationInHands);
    // A box in hand cannot be poisoned; one poisoned while it lay on the seat is eaten now.
    if (script) {
      script->SetTriggerInteractability(false);
      if (script->isSpoiled) OnGettingPoisoned();
    }
    return;
  }
  hv::GameObject* seat = targetSitPlace.live();
  if (!seat) return;
  hv::Transform& st = seat->transform();
  if (hv::Vec3::distance(transform().position(), st.position()) > kBentoSeatReach) return;
  box->transform().setParent(nullptr, true);
  box->transform().setPosition(st.position());
  // Lying on its side on the seat, turned as the seat is turned about that axis.
  box->transform().setRotation(hv::Quat::euler(-90.0f, 0.0f, st.eulerAngles().z));
  if (script) script->SetTriggerInteractability(true);
}

void Interactable::DrawSchoolBag(bool state) {
  if (state == bagHeld) return;
  if (!state) {
    hv::GameObject* worn = schoolBagGameObject.live();
    if (!worn) return;
    worn->setActive(false);
    bagHeld = false;
    if (hv::GameObject* inClass = classroomBagGameObject.live()) {
      // Put down beside the desk's seat, where the owner sits in class.
      if (hv::GameObject* desk = schoolDesk.live()) {
        hv::Transform& dt = desk->transform();
        inClass->transform().setPosition(dt.position() + dt.rotation() * kClassroomBagBesideDesk);
        inClass->transform().setRotation(dt.rotation());
      }
      setClassroomBagShown(*inClass, true);
    }
    return;
  }
  if (!schoolbagInstantiated || !schoolBagGameObject.alive()) {
    hv::Transform* chest = ModelBone(upperChestHierarchyName);
    if (!chest) return;
    hv::GameObject* worn = engine().resources().instantiate(kWornBagTemplate, chest);
    if (!worn) return;
    schoolBagGameObject = worn->ref();
    if (hv::GameObject* inClass = engine().resources().instantiate(kClassroomBagTemplate)) {
      classroomBagGameObject = inClass->ref();
      classroomBagComponentFound = OnClassroomBagMade(*inClass);
    }
    schoolbagInstantiated = true;
  }
  schoolBagGameObject->setActive(true);
  bagHeld = true;
  if (hv::GameObject* inClass = classroomBagGameObject.live()) setClassroomBagShown(*inClass, false);
}

bool Interactable::OnClassroomBagMade(hv::GameObject&) { return false; }

void Interactable::RefreshBagVisibilityState(bool wearsBag) {
  if (wearsBag && wearsBag != wearingBag) DrawSchoolBag(true);
  wearingBag = wearsBag;
  // In class the bag stays on until the NPC sits down at its desk.
  const bool classTime = currentPath && currentPath->typeOfEvent == Schedule::TypeOfEvent::ClassTime;
  if (!classTime && !wearsBag) DrawSchoolBag(false);
}

std::optional<std::string> Interactable::ClassAnimationFor(int pick) const {
  switch (static_cast<ClassSitAnimationType>(pick)) {
    case ClassSitAnimationType::ListeningLecture: return classAnimations[1];
    case ClassSitAnimationType::Sleeping: return classAnimations[0];
    case ClassSitAnimationType::LookingAtWindow: {
      const auto* desk = dynamic_cast<const DeskScript*>(schoolDeskScript.live());
      if (!desk) return std::nullopt;
      return desk->windowSideToRight ? classAnimations[3] : classAnimations[2];
    }
    case ClassSitAnimationType::ReadingBook: return classAnimations[4];
    case ClassSitAnimationType::WritingInNotebook: return classAnimations[5];
  }
  return std::nullopt;
}

void Interactable::PlayRandomAnimationOnClassAttendance() {
  const int pick = engine().random().range(0, kClassAnimationChoices);
  if (auto state = ClassAnimationFor(pick); state && anim) anim->crossFade(*state, kCrossFadeTime);
  if (pick == static_cast<int>(ClassSitAnimationType::ReadingBook)) DrawNotebookInHands(true);
}

void Interactable::PlayAnimationImmediately(const std::string& animName) {
  ForgetDestroyedParts();
  if (anim) anim->crossFade(animName, 0.0f);
}

void Interactable::SitState(bool state) {
  ForgetDestroyedParts();
  if (thisAI) {
    if (!thisAI->agentEnabled()) thisAI->setAgentEnabled(true);
    isStopped = state;
    thisAI->setStopped(state);
  }
  isSitting = state;
  if (!anim) return;
  const std::string* stateName = &idleAnimState;
  if (state) {
    if (CheckIfActivePathEquals(Schedule::TypeOfEvent::ClassTime) && !isATeacher) {
      PlayRandomAnimationOnClassAttendance();
      DrawSchoolBag(false);
      return;
    }
    DrawBento(usingBento, usingBento);
    // A spoiled lunch taken in hand has just ended this NPC.
    if (hasEnded_ || isBeingKilled) return;
    if (usingBento) {
      anim->crossFade(kEatingBentoState, kCrossFadeTime);
      return;
    }
    stateName = &kSitPhoneState;
  } else {
    // A lunch being eaten goes down on the seat.
    DrawBento(usingBento, false);
  }
  if (usingPhone)
    anim->crossFade(*stateName, kCrossFadeTime);
  else
    anim->setBool("Sit", state);
}

void Interactable::NPCSit(hv::GameObject* seat) {
  SitState(true);
  // Poisoned by its own lunch as it sat down: the poisoning moves it from here.
  if (isBeingKilled) return;
  if (thisAI) thisAI->setAgentEnabled(false);
  if (!seat) return;
  hv::Transform& st = seat->transform();
  const PlaceToSit* place = seat->getComponent<PlaceToSit>();
  const hv::Vec3 at = place ? place->SitPosition() : st.position();
  const float yaw = place ? place->SitYaw() : st.eulerAngles().y;
  transform().setPosition(at - hv::Vec3{0, kDeskSeatDrop, 0});
  // The seat's heading only: a seat that is not upright must not tilt the sitter.
  transform().setLocalRotation(hv::Quat::euler(0, yaw, 0));
}
