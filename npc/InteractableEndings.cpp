// The five endings of an NPC, the two slow ways to them (burning, poison) and the NPC's voice.
#include <algorithm>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/StaticFunctions.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Text.h"
#include "player/Corpse.h"
#include "ui/ReputationBarScript.h"

namespace {

using BodyState = CorpsePropertiesScript::BodyState;

struct EndingRow {
  BodyState state;
  bool death;      // isDead, capsule gone, the hub's lists
  bool burned;     // the ragdoll turns black
  bool draggable;  // the player can pull the body
  bool sleeping;   // the sleeping effect over the head
};

constexpr EndingRow kDie{BodyState::Dead, true, false, true, false};
constexpr EndingRow kPoisoned{BodyState::Poisoned, true, false, true, false};
constexpr EndingRow kBurnDown{BodyState::Burned, true, true, true, false};
constexpr EndingRow kIncapacitate{BodyState::Tranquilized, false, false, true, true};
constexpr EndingRow kApprehended{BodyState::Apprehended, false, false, false, true};

// A poisoned NPC's stagger keeps its body this far short of a wall, so it never ends inside one.
constexpr float kStaggerWallClearance = 0.3f;
// The stagger's line runs at the middle of the body, above kerbs and steps.
constexpr float kStaggerLineHeight = 1.0f;

}  // namespace

// One ending of the table above. Everything that reads the NPC (the door lists, the corpse
// record, the hub) runs before the NPC object goes at the end of the frame.
static void endAs(Interactable& n, const EndingRow& row) {
  hv::Engine& e = n.engine();
  GameScript* hub = n.GameCore.live();
  StaticFunctions::RemoveInteractableFromDoorColList(n.transform().position(), &n.gameObject());

  if (CorpsePropertiesScript* body = n.corpsePropertiesScript.live()) {
    body->bodyState = row.state;
    body->victimName = n.npc ? n.npc->npcName : n.gameObject().name();
    if (auto* registry = PoliceInvestigationScript::Singleton(e)) registry->AddCorpse(*body);
  }
  if (auto* reputation = ReputationBarScript::Singleton(e)) reputation->RaiseDynamicReputation(n.reputationToSubtract);
  n.reputationToSubtract = 0;
  if (auto* label = n.passiveText.live()) label->setText("");
  n.stopAllRoutines();

  if (row.death) {
    n.isDead = true;
    if (auto* capsule = n.getComponent<hv::CapsuleCollider>()) e.destroy(capsule);
  }
  n.currentPath.reset();
  n.activePath = nullptr;
  if (row.death && hub) hub->NPCDied(n);

  hv::GameObject* model = n.animatedModel.live();
  if (hv::GameObject* ragdoll = n.ragdollModel.live()) {
    if (row.burned && hub) hub->SetBurnedMaterial(ragdoll);
    const hv::Vec3 velocity = n.thisAI ? n.thisAI->velocity() : hv::Vec3::zero();
    if (model) Interactable::EnableRagdoll(model->transform(), ragdoll->transform(), velocity);
    ragdoll->setActive(true);
    n.ApplyPropertiesToTheRagdoll(row.draggable);
    if (row.sleeping && hub) hub->TryToAddSleepingEffect(*ragdoll);
  }
  if (model) model->setActive(false);
  if (n.thisAI) n.thisAI->setAgentEnabled(false);
  e.destroy(&n.gameObject());
}

// The rampage, the player and the console can all end the same NPC in one frame: the first
// ending wins and the others find a body already made.
bool Interactable::BeginEnding() {
  if (hasEnded_) return false;
  hasEnded_ = true;
  ForgetDestroyedParts();
  // A hunter's weapon stays in the game however the hunter ends.
  DropHeldToolBloody();
  return true;
}

void Interactable::Die() { if (BeginEnding()) endAs(*this, kDie); }
void Interactable::Poisoned() { if (BeginEnding()) endAs(*this, kPoisoned); }
void Interactable::BurnDown() { if (BeginEnding()) endAs(*this, kBurnDown); }
void Interactable::Incapacitate() { if (BeginEnding()) endAs(*this, kIncapacitate); }
void Interactable::Apprehended() { if (BeginEnding()) endAs(*this, kApprehended); }

void Interactable::EnableRagdoll(hv::Transform& source, hv::Transform& destination, const hv::Vec3& velocity) {
  destination.gameObject().setLayer(kRagdollLayer);
  const int n = std::min(source.childCount(), destination.childCount());
  for (int i = 0; i < n; ++i) {
    hv::Transform* from = source.child(i);
    hv::Transform* to = destination.child(i);
    if (!from || !to) return;
    to->setPositionAndRotation(from->position(), from->rotation());
    if (auto* body = to->gameObject().getComponent<hv::Rigidbody>()) body->setVelocity(velocity);
    EnableRagdoll(*from, *to, velocity);
  }
}

void Interactable::ApplyPropertiesToTheRagdoll(bool draggable) {
  hv::GameObject* ragdoll = ragdollModel.live();
  if (!ragdoll) return;
  if (draggable) {
    if (hv::Transform* hips = ragdoll->transform().find(hv::humanoid::kHipsPath)) {
      hv::GameObject& h = hips->gameObject();
      h.setTag(Corpse::kTag);
      h.setLayer(kDraggableHipsLayer);
      if (!h.getComponent<Corpse>()) h.addComponent<Corpse>();
    } else {
      hv::Log::warning("The ragdoll of {} has no hips to pull it by.", npc ? npc->npcName : gameObject().name());
    }
  }
  for (auto* skin : ragdoll->getComponentsInChildren<hv::SkinnedMeshRenderer>(true)) skin->updateWhenOffscreen = true;
}

void Interactable::OnGettingPouredWithGasoline() {
  if (hasEnded_ || isSpooked || isBeingKilled) return;
  GameServices& services = GameServices::of(engine());
  if (!isSmoking) {
    isSpooked = true;
    services.witnesses->onCrimeWitness(*this);
    return;
  }
  gameObject().setTag(Corpse::kTag);
  gameObject().setLayer(kBurningLayer);
  isBeingKilled = true;
  DisableNPC();
  ResetNPC();
  if (thisAI) {
    thisAI->setStopped(true);
    thisAI->setAgentEnabled(false);
  }
  // A model without an upper chest still burns: the fire stands on the NPC itself.
  hv::Transform* chest = nullptr;
  if (hv::GameObject* model = animatedModel.live()) chest = model->transform().find(upperChestHierarchyName);
  if (!chest) chest = &transform();
  auto& res = engine().resources();
  if (res.hasTemplate(kFireTemplate))
    if (hv::GameObject* fire = res.instantiate(kFireTemplate, chest)) fire->transform().setLocalPosition(hv::Vec3::zero());
  Scream();
  services.noise->alertNPCsAroundOfCrime(*this);
  startRoutine(BurnDownProcess());
  services.achievements->addAchievement(kBurnedAchievement);
}

hv::Routine Interactable::BurnDownProcess() {
  if (anim) anim->crossFade(kDeathFromCurseState, kCrossFadeTime);
  co_await hv::WaitSeconds(kBurnSeconds);
  BurnDown();
}

void Interactable::OnGettingPoisoned() {
  if (hasEnded_) return;
  gameObject().setTag(Corpse::kTag);
  gameObject().setLayer(kBurningLayer);
  isBeingKilled = true;
  isDisabled = true;
  disableVision = true;
  stopAllRoutines();
  ForgetDestroyedParts();
  if (thisAI) {
    thisAI->setStopped(true);
    thisAI->setAgentEnabled(false);
  }
  startRoutine(PoisonProcess());
  GameServices::of(engine()).achievements->addAchievement(kPoisonedAchievement);
}

hv::Routine Interactable::PoisonProcess() {
  co_await hv::WaitSeconds(kPoisonStaggerWait);
  {
    hv::Transform& t = transform();
    const hv::Vec3 forward = t.forward();
    float distance = kPoisonStaggerDistance;
    // The stagger stops short of the first wall on its line instead of walking through it.
    if (hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine())) {
      hv::RaycastHit hit;
      const hv::Vec3 from = t.position() + hv::Vec3{0, kStaggerLineHeight, 0};
      if (world->raycast(from, forward, &hit, kPoisonStaggerDistance + kStaggerWallClearance,
                         hv::LayerMask::ofLayer(hv::Layers::kStructure), hv::QueryTriggerInteraction::Collide))
        distance = std::clamp(hit.distance - kStaggerWallClearance, 0.0f, kPoisonStaggerDistance);
    }
    t.setPosition(t.position() + forward * distance);
    ForgetDestroyedParts();
    if (anim) anim->crossFade(kDeathFromCurseState, kCrossFadeTime);
  }
  co_await hv::WaitSeconds(kPoisonSoundWait);
  GameServices::of(engine()).noise->make("StrangeSound", kPoisonSoundRadius, transform().position());
  co_await hv::WaitSeconds(kPoisonCollapseWait);
  Poisoned();
}

namespace {
void playVoice(Interactable& n, const std::shared_ptr<hv::AudioClip>& clip) {
  hv::AudioSource* source = n.soundSource.live();
  if (!source || !clip) return;
  source->clip = clip;
  source->play();
}
bool isFemale(const Interactable& n) { return n.npc && n.npc->gender == NPCScript::Gender::Female; }
}  // namespace

void Interactable::Scream() { playVoice(*this, isFemale(*this) ? screamFemale : screamMale); }
void Interactable::Gasp() { playVoice(*this, isFemale(*this) ? gaspFemale : gaspMale); }
