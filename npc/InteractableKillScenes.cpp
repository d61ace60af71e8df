// NPCs that kill NPCs: the puppet sent after the rival with the player's weapon, and the katana
// rampage through the school's girls. Both hunts end with the hunter's death from the curse and
// its weapon left bloody on the floor.
#include <string>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/MathExtension.h"
#include "crime/PoliceInvestigationScript.h"
#include "frontend/GoreManager.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "player/ToolInteractable.h"

namespace {

GameScript* hubOf(Interactable& n) { return n.GameCore.live() ? n.GameCore.live() : GameScript::Singleton(n.engine()); }

// Still among the living: its object there, not dead, not already ended.
Interactable* living(const hv::Ref<Interactable>& npc) {
  Interactable* n = npc.live();
  return n && !n->isDead && !n->hasEnded() && !n->destroyPending() ? n : nullptr;
}


// The blood on the model's own material instances: the shared ones (the player's hand model of
// the same tool among them) stay as they are.
void bloodyOwnMaterials(hv::GameObject* model, float dirtiness) {
  if (!model) return;
  for (hv::MeshRenderer* r : model->getComponentsInChildren<hv::MeshRenderer>(true))
    for (const std::shared_ptr<hv::Material>& m : r->materials())
      if (m) m->setFloat(ToolScript::kDirtiness, dirtiness);
}

void bleedOn(hv::Engine& e, hv::GameObject* ragdoll) {
  if (!ragdoll) return;
  hv::Transform* chest = ragdoll->transform().find(hv::humanoid::kUpperChestPath);
  GoreManager* gore = GoreManager::Singleton(e);
  if (!chest || !gore) return;
  if (auto generator = gore->GenerateBloodDependingOnGoreLevel()) e.resources().instantiate(*generator, chest);
}

// The player cannot stay in a conversation while a kill scene plays next to them.
void endConversation(hv::Engine& e) {
  Conversation* talk = GameServices::of(e).conversation.get();
  if (talk && talk->isTalking()) talk->forceStopTalk();
}

std::string lastSegment(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- the starts ---------------------------------------------------------------------------------

void Interactable::EliminateTarget(Interactable& target) {
  if (hasEnded_ || isDead || &target == this) return;
  ForgetDestroyedParts();
  // The weapon was put into the right hand by whoever armed the puppet; it is found there by the
  // template's name, as the hand or the lying model.
  if (!heldToolModel.alive() && heldTool)
    if (hv::GameObject* model = animatedModel.live())
      if (hv::Transform* hand = model->transform().find(rightHandHierarchyName)) {
        const std::string lying = lastSegment(heldTool->toolModel);
        for (int i = hand->childCount() - 1; i >= 0; --i) {
          hv::GameObject& g = hand->child(i)->gameObject();
          if (g.name() == lying || g.name() == lying + ToolScript::kInHandSuffix) {
            heldToolModel = g.ref();
            break;
          }
        }
      }
  // The hunt alone drives the puppet from now on, not a follow the conversation had begun.
  stopAllRoutines();
  StopFollowingPlayer();
  startRoutine(EliminateTargetProcess(target.self<Interactable>()));
}

void Interactable::DrawKatanaAndAttack() {
  if (hasEnded_ || isDead) return;
  ForgetDestroyedParts();
  stopAllRoutines();
  StopFollowingPlayer();
  isSpooked = true;
  GameScript* hub = hubOf(*this);
  hv::GameObject* model = animatedModel.live();
  hv::Transform* hand = model ? model->transform().find(rightHandHierarchyName) : nullptr;
  auto& res = engine().resources();
  if (hub && hand && !heldToolModel.alive() && res.hasTemplate(hub->katanaInHand))
    if (hv::GameObject* katana = res.instantiate(hub->katanaInHand, hand)) {
      katana->transform().setLocalPosition(hv::Vec3::zero());
      katana->transform().setLocalRotation(hv::Quat::identity());
      heldToolModel = katana->ref();
    }
  PlayAnimationImmediately(idleAnimState);
  startRoutine(KatanaRampage());
}

// ---- the hunts ----------------------------------------------------------------------------------

hv::Routine Interactable::EliminateTargetProcess(hv::Ref<Interactable> target) {
  isOnWayToEliminateTarget = true;
  gameObject().setTag(kUntaggedTag);
  AIStop(false);
  for (;;) {
    Interactable* t = living(target);
    if (!isOnWayToEliminateTarget || !t || t->isBeingKilled) break;
    if (engine().time().frameCount % kHuntRefreshFrames == 0) {
      const hv::Vec3 at = t->transform().position();
      if (thisAI) thisAI->setDestination(at);
      if (hv::Vec3::distance(transform().position(), at) < kKillSceneReach) {
        hv::RoutineHandle scene = startRoutine(TargetEliminationScene(target));
        co_await scene;
        isOnWayToEliminateTarget = false;
      }
    }
    co_await hv::NextFrame{};
  }
  isOnWayToEliminateTarget = false;
  hv::RoutineHandle death = startRoutine(DeathFromCurse(true));
  co_await death;
}

hv::Routine Interactable::KatanaRampage() {
  for (int attempt = 1; attempt <= kRampageAttempts; ++attempt) {
    GameScript* hub = hubOf(*this);
    Interactable* pick = nullptr;
    if (hub)
      if (auto i = MathExtension::PickRandomValue(engine(), static_cast<int>(hub->aliveFemaleStudents.size())))
        pick = living(hub->aliveFemaleStudents[static_cast<std::size_t>(*i)]);
    // A student no longer there, the rampaging NPC itself and the rival each use up the attempt.
    if (!pick || pick == this || pick == hub->GetRivalInteractable()) continue;

    const hv::Ref<Interactable> target = pick->self<Interactable>();
    isOnWayToEliminateTarget = true;
    AIStop(false);
    for (;;) {
      Interactable* t = living(target);
      if (!isOnWayToEliminateTarget || !t || t->isBeingKilled) break;
      if (engine().time().frameCount % kHuntRefreshFrames == 0) {
        const hv::Vec3 at = t->transform().position();
        if (thisAI) thisAI->setDestination(at);
        if (Noise* noise = GameServices::of(engine()).noise.get()) noise->scareAround(*this);
        if (hv::Vec3::distance(transform().position(), at) < kKillSceneReach) {
          const auto sound = heldTool ? heldTool->equipSoundType : ToolScript::EquipSoundType::Default;
          hv::RoutineHandle scene = startRoutine(DefaultAttackScene(sound, target));
          co_await scene;
          break;
        }
      }
      co_await hv::NextFrame{};
    }
    isOnWayToEliminateTarget = false;
  }
  hv::RoutineHandle death = startRoutine(DeathFromCurse(false));
  co_await death;
}

hv::Routine Interactable::DeathFromCurse(bool puppet) {
  ForgetDestroyedParts();
  if (anim) anim->crossFade(kDeathFromCurseState, kCrossFadeTime);
  StopAgentWhereItStands();
  co_await hv::WaitSeconds(kCurseSeconds);
  DropHeldToolBloody();
  if (puppet)
    if (auto* registry = PoliceInvestigationScript::Singleton(engine())) registry->controlledPuppetCharacterEliminated = true;
  // The ending stops this routine only at its next wait, so the award below still comes.
  Die();
  if (puppet) GameServices::of(engine()).achievements->addAchievement(kPuppetEliminatedAchievement);
}

// ---- the paired scenes ----------------------------------------------------------------------------

namespace {

// Both scenes freeze the pair face to face, the killer a step in front of the victim; none when
// the victim is already gone.
Interactable* standPairFaceToFace(Interactable& killer, const hv::Ref<Interactable>& npcApi) {
  endConversation(killer.engine());
  Interactable* victim = living(npcApi);
  if (!victim) return nullptr;
  victim->isBeingKilled = true;
  victim->DisableNPC();
  victim->StopAgentWhereItStands();
  killer.ResetNPC();
  killer.StopAgentWhereItStands();

  hv::Transform& v = victim->transform();
  MathExtension::FaceOnTheGround(killer.transform(), v.position());
  MathExtension::FaceOnTheGround(v, killer.transform().position());
  const hv::Vec3 ahead = MathExtension::Flat(v.forward()).length() > 1e-5f ? MathExtension::Flat(v.forward()).normalized() : hv::Vec3::forward();
  killer.transform().setPosition(v.position() + ahead * Interactable::kKillerInFrontOfVictim);
  return victim;
}

// A victim another ending took meanwhile is neither ended twice nor bled on.
bool landTheBlow(Interactable& killer, const hv::Ref<Interactable>& npcApi, const hv::Ref<hv::GameObject>& ragdoll) {
  Interactable* still = living(npcApi);
  if (!still) return false;
  bloodyOwnMaterials(killer.heldToolModel.live(), Interactable::kBloodyToolDirtiness);
  still->Die();
  bleedOn(killer.engine(), ragdoll.live());
  return true;
}

}  // namespace

hv::Routine Interactable::TargetEliminationScene(hv::Ref<Interactable> npcApi) {
  hv::Ref<hv::GameObject> ragdoll = living(npcApi) ? living(npcApi)->ragdollModel : hv::Ref<hv::GameObject>{};
  Interactable* victim = standPairFaceToFace(*this, npcApi);
  if (!victim) co_return;
  if (thisAI) thisAI->setAgentEnabled(false);
  PlayAnimationImmediately(kStabFromFrontState);
  victim->PlayAnimationImmediately(kStabbedFromFrontState);

  co_await hv::WaitSeconds(kStabOutcomeSeconds);
  landTheBlow(*this, npcApi, ragdoll);
}

hv::Routine Interactable::DefaultAttackScene(ToolScript::EquipSoundType equipSoundType, hv::Ref<Interactable> npcApi) {
  hv::Ref<hv::GameObject> ragdoll = living(npcApi) ? living(npcApi)->ragdollModel : hv::Ref<hv::GameObject>{};
  Interactable* victim = standPairFaceToFace(*this, npcApi);
  if (!victim) co_return;
  const bool katana = equipSoundType == ToolScript::EquipSoundType::Katana;
  PlayAnimationImmediately(katana ? kAttackKatanaState : kStabFromFrontState);
  victim->PlayAnimationImmediately(katana ? kKatanaFromFrontState : kStabbedFromFrontState);

  co_await hv::WaitSeconds(katana ? kKatanaOutcomeSeconds : kStabOutcomeSeconds);
  if (landTheBlow(*this, npcApi, ragdoll)) rampageVictims++;
  co_await hv::WaitSeconds(kAfterAttackSeconds);
  PlayAnimationImmediately(idleAnimState);
  AIStop(false);
}

// ---- the weapon left behind -------------------------------------------------------------------------

bool Interactable::DropHeldToolBloody() {
  if (!heldTool) return false;
  const ToolRef tool = std::move(heldTool);
  heldTool.reset();
  if (hv::GameObject* model = heldToolModel.live()) engine().destroy(model);
  heldToolModel.reset();
  GameScript* hub = hubOf(*this);
  ToolInteractable* lying = hub ? hub->InstantiateTool(tool, transform().position() + hv::Vec3{0, kDroppedToolLift, 0}) : nullptr;
  if (!lying) {
    hv::Log::warning("{} could not leave the {} behind", npc ? npc->npcName : gameObject().name(), tool->toolName);
    return false;
  }
  lying->isBloody = true;
  lying->dirtiness = kBloodyToolDirtiness;
  bloodyOwnMaterials(&lying->gameObject(), kBloodyToolDirtiness);
  return true;
}
