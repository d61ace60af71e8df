// The player's attacks: the hold on an NPC, the wall check, the direction of the attack, the
// victims that overpower the player, and the paired kill and knock-out scenes with their blood.
// Also the developer console's rooftop push.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameScript.h"
#include "core/MathExtension.h"
#include "core/GameServices.h"
#include "frontend/GoreManager.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "player/WeaponEquipScript.h"

namespace {

using AttackKind = InteractionScript::AttackKind;
using Direction = InteractionScript::AttackingDirection;

// The victim still among the living: its object there and neither dead nor knocked out.
Interactable* living(const hv::Ref<Interactable>& npc) {
  // The pointer is good only until the next wait. A scene that suspends keeps the Ref and calls
  // this again when it resumes.
  Interactable* n = npc.live();
  return n && !n->isDead && !n->destroyPending() ? n : nullptr;
}


// The rooftop push's stage on the school's roof.
const hv::Vec3 kRooftopVictimPosition{0, 10.15f, -20.8f};
// The player's place in the scene is worked out from the forward this rotation gives, so a change
// here moves both figures.
const hv::Vec3 kRooftopVictimEuler{0, 180, 0};
// Both offsets are taken from the victim's position: 0.9 back along its flat forward and 0.98 up,
// which puts the player at height 10.15 + 0.98 = 11.13.
constexpr float kRooftopPlayerBehind = 0.9f;
constexpr float kRooftopPlayerLift = 0.98f;
const hv::Vec3 kRooftopCameraPosition{0.448f, 0.4629f, 1.4049f};
const hv::Quat kRooftopCameraRotation{0.0097f, -0.978f, 0.0469f, 0.2028f};
constexpr float kRooftopCameraFov = 40.0f;
// The three delays run one after another, not from a common start: the push clip begins at 0.4 s,
// the victim dies at 0.4 + 0.89 = 1.29 s, and the cutscene ends 2.5 s later, at 3.79 s.
constexpr double kRooftopPushDelay = 0.4;
constexpr double kRooftopFallDelay = 0.89;
constexpr double kRooftopCutsceneEnd = 2.5;

}  // namespace

// ---- the tables -------------------------------------------------------------------------------

InteractionScript::PairedScene InteractionScript::SceneFor(AttackKind kind, AttackingDirection dir, bool knockOut) {
  // A row holds the player's clip, the victim's clip, the signed distance along the victim's
  // forward, whether the two are turned towards each other, the seconds until the outcome and the
  // seconds held after it. A stab from behind puts the player 0.55 behind the victim, facing the
  // same way, and ends the victim after 2.62 s with no wait afterwards.
  const bool front = dir == AttackingDirection::FromFront;
  switch (kind) {
    case AttackKind::Stab:
      return front ? PairedScene{"StabFromFront", "Death_StabbedFromTheFront", 0.85f, true, 2.137f, 0}
                   : PairedScene{"StabFromBehind", "Death_StabbedFromTheBack", -0.55f, false, 2.62f, 0};
    case AttackKind::Smash: {
      // The knock-out flag changes only the player's swing. The victim plays the same clip either
      // way, and PlayPairedScene decides between death and incapacitation.
      const char* swing = knockOut ? "BashOneHand" : "SmashFromBehind";
      return front ? PairedScene{swing, "Death_SmashedFromTheFront", 1, true, 1.68f, 2.5f}
                   : PairedScene{swing, "Death_SmashedFromTheBack", -1, false, 1.18f, 2.5f};
    }
    case AttackKind::TwoHanded:
      // Clips and timings equal those of a Smash without knock-out. The kind stays separate
      // because PlayPairedScene sheds blood for this one and not for Smash.
      return front ? PairedScene{"SmashFromBehind", "Death_SmashedFromTheFront", 1, true, 1.68f, 2.5f}
                   : PairedScene{"SmashFromBehind", "Death_SmashedFromTheBack", -1, false, 1.18f, 2.5f};
    case AttackKind::Katana:
      // Spacing and time to the outcome match the smash, but the tail is shorter: from the front
      // the scene lasts 1.68 + 0.7 = 2.38 s instead of 4.18 s.
      return front ? PairedScene{"AttackKatana", "Death_KatanaFromFront", 1, true, 1.68f, 0.7f}
                   : PairedScene{"AttackKatana", "Death_KatanaFromBack", -1, false, 1.18f, 0.7f};
  }
  return {};
}

InteractionScript::AttackChoice InteractionScript::ChooseAttack(const ToolScript& tool, const Slot& equipped) {
  // The katana is recognised by the id of the tool in the slot, before the tool type is looked at,
  // so its type has no say in the choice.
  if (equipped.tool && equipped.tool->toolID == kKatanaToolId) return {AttackKind::Katana, false};
  switch (tool.toolType) {
    // The tool type and the attack kind of the same name do not pair up: a TwoHanded tool gives
    // the bloodless Smash, while TwoHandedSplatterable gives AttackKind::TwoHanded, which bleeds.
    case ToolScript::ToolType::TwoHanded: return {AttackKind::Smash, false};
    case ToolScript::ToolType::DestroyableIncapacitator: return {AttackKind::Smash, true};
    case ToolScript::ToolType::TwoHandedSplatterable: return {AttackKind::TwoHanded, false};
    // Every remaining tool type stabs. A syringe sets the knock-out flag, so its victim is
    // incapacitated without blood.
    default: return {AttackKind::Stab, equipped.tool && equipped.tool->isSyringe()};
  }
}

// Measures the angle between where the victim looks and where the player stands. With forward
// (0,0,1), a player at offset (0,0,2) gives a cosine of 2 / (1 * 2) = 1 and 0 degrees; at (0,0,-2)
// it gives -1 and 180 degrees. An angle of exactly kFromBehindAngle counts as behind.
InteractionScript::AttackingDirection InteractionScript::AttackingDirectionFor(const hv::Vec3& victimForward,
                                                                               const hv::Vec3& victimToPlayer) {
  const float a = victimForward.length(), b = victimToPlayer.length();
  // A zero vector has no direction and would divide by zero below, so it counts as the front.
  if (a <= 0 || b <= 0) return AttackingDirection::FromFront;
  // Rounding can push the quotient slightly past 1, where acos returns NaN. NaN fails the
  // comparison below, and a head-on attack would then count as one from behind.
  const float cosine = std::clamp(hv::Vec3::dot(victimForward, victimToPlayer) / (a * b), -1.0f, 1.0f);
  const float degrees = std::acos(cosine) * kRadToDeg;
  return degrees < kFromBehindAngle ? AttackingDirection::FromFront : AttackingDirection::FromBehind;
}

// The offset keeps its height, so a difference in level widens the angle: a player 1 ahead and 1
// above a level-looking victim is at 45 degrees, not 0.
InteractionScript::AttackingDirection InteractionScript::GetAttackingPosition(const hv::Transform& preyTransform) const {
  return AttackingDirectionFor(preyTransform.forward(), transform().position() - preyTransform.position());
}

// From the front, Invincible and Strong victims both resist. From behind, an Invincible one gives
// in only if it is distracted, has seen no murder by the player and the police have not been
// called; a Strong one gives in unless it is spooked or has seen such a murder. A victim without
// NPC data counts as Weak.
bool InteractionScript::FightsBack(const Interactable& victim, AttackingDirection dir, bool policeCalled) {
  const bool front = dir == AttackingDirection::FromFront;
  switch (victim.npc ? victim.npc->selfDefense : NPCScript::SelfDefense::Weak) {
    case NPCScript::SelfDefense::Invincible:
      return front || !victim.isDistracted || victim.hasSeenPlayerCommittingAMurder || policeCalled;
    case NPCScript::SelfDefense::Strong:
      return front || victim.isSpooked || victim.hasSeenPlayerCommittingAMurder;
    case NPCScript::SelfDefense::Weak:
      return false;
  }
  return false;
}

// An entity that is not an Interactable passes here; StartAttack and PushFromRooftop turn those
// away with their own cast.
bool InteractionScript::MayBeAttacked(const InteractableEntity& npc) {
  const auto* n = dynamic_cast<const Interactable*>(&npc);
  return !n || (!n->isBeingKilled && !n->isDead);
}

// ---- the hold ---------------------------------------------------------------------------------

void InteractionScript::KillProgress(InteractableEntity& npci) {
  // Adds up frame time while the hold lasts. With timeToInteract at 0.5 and frames of 0.2 s, the
  // hold completes on the third frame, at 0.6.
  holdTimer += engine().time().deltaTime;
  if (!(holdTimer > timeToInteract)) return;
  // The timer is cleared before the wall check, so a hold that ends against a wall is spent and
  // has to be made again in full.
  holdTimer = 0;
  if (DoesCollideAgainstLayer(npci.gameObject())) return;
  StandUpIfCrouching();
  if (MayBeAttacked(npci)) game().actions->attack(npci);
}

// The rooftop push uses the same attackRoutine_, so neither scene can start while the other runs.
// False means that nothing was started.
bool InteractionScript::StartAttack(InteractableEntity& npc) {
  auto* victim = dynamic_cast<Interactable*>(&npc);
  if (!victim || !MayBeAttacked(*victim) || attackRoutine_.running()) return false;
  // The routine gets a Ref, not the raw pointer, because it outlives this call and the victim may
  // not outlive the routine.
  attackRoutine_ = startRoutine(AttackScene(victim->self<Interactable>()));
  return true;
}

// ---- the scene --------------------------------------------------------------------------------

GoreManager* InteractionScript::gore() {
  // The manager is looked up again whenever the cached one is gone. The result can still be null,
  // so callers have to test it.
  if (!goreManager.alive())
    if (GoreManager* g = GoreManager::Singleton(engine())) goreManager = g->self<GoreManager>();
  return goreManager.live();
}

// Undoes the state that AttackScene and RooftopPushScene set on the player. It runs from their
// Release guards, possibly after the camera component has gone, hence the fresh lookup.
void InteractionScript::ReleasePlayerAfterScene() {
  isKillingAPerson = false;
  CanInteract = true;
  if (ThirdPersonCam* c = player.live()) {
    c->SetCameraLookAtPlayerBase();
    c->halted = false;
    c->gravity = true;
  }
}

hv::Routine InteractionScript::AttackScene(hv::Ref<Interactable> npc) {
  if (!toolInform) co_return;
  Interactable* victim = living(npc);
  if (!victim) co_return;
  StandUpIfCrouching();
  ThirdPersonCam* me = player.live();
  // Gravity is off from here, but the Release guard is built only further down. A new early exit
  // between the two would have to restore the player itself.
  if (me) me->gravity = false;
  prey = victim->gameObject().ref();
  // The side is read before anyone is moved or turned. The paired scene repositions the player, so
  // it receives this value instead of measuring again.
  const AttackingDirection dir = GetAttackingPosition(victim->transform());

  GameScript* hub = GameScript::Singleton(engine());
  if (FightsBack(*victim, dir, hub && hub->policeCalled)) {
    victim->isSpooked = true;
    victim->isDistracted = true;
    CanInteract = false;
    victim->StopAgentWhereItStands();
    if (me) me->halted = true;
    game().hud->speedLines(false);
    MathExtension::FaceOnTheGround(transform(), victim->transform().position());
    MathExtension::FaceOnTheGround(victim->transform(), transform().position());
    // The apprehension that follows ends the game, so the player is not released here.
    game().witnesses->apprehendPlayer(*victim);
    prey.reset();
    co_return;
  }

  if (me) me->SetCameraLookAtSpine();
  // From now on MayBeAttacked refuses this victim, which keeps a second attack off it while the
  // scene plays.
  victim->isBeingKilled = true;
  victim->DisableNPC();
  CanInteract = false;
  victim->StopAgentWhereItStands();
  if (me) me->halted = true;
  isKillingAPerson = true;
  // However the scene ends (its victim gone, the routine stopped), the player gets moving again.
  struct Release {
    InteractionScript* hands;
    ~Release() { hands->ReleasePlayerAfterScene(); }
  } release{this};

  hv::RoutineHandle scene = startRoutine(IdentifyAttackingAnimation(npc, dir));
  co_await scene;

  // The cost falls after the scene, so the sanity test for bloody clothes in PlayPairedScene sees
  // the value from before this charge.
  if (ThirdPersonCam* c = player.live()) c->LowerSanity(kAttackSanityCost);
}

hv::Routine InteractionScript::IdentifyAttackingAnimation(hv::Ref<Interactable> npc, AttackingDirection dir) {
  const Slot& equipped = slots[static_cast<std::size_t>(ActiveSlot)];
  if (!toolInform) co_return;
  const AttackChoice choice = ChooseAttack(*toolInform, equipped);
  // Only a victim that sees the blow coming screams, and the katana is exempt. A frontal syringe
  // attack does cause the scream, and the noise spreads from the victim's position, not the
  // player's.
  if (choice.kind != AttackKind::Katana && dir == AttackingDirection::FromFront)
    if (Interactable* victim = living(npc)) {
      victim->Scream();
      game().noise->make(kScreamNoise, kScreamRadius, victim->transform().position());
    }
  hv::RoutineHandle scene = startRoutine(PlayPairedScene(npc, choice.kind, dir, choice.knockOut));
  co_await scene;
}

hv::Routine InteractionScript::PlayPairedScene(hv::Ref<Interactable> npc, AttackKind kind, AttackingDirection dir, bool knockOut) {
  Interactable* victim = living(npc);
  if (!victim) co_return;
  const PairedScene scene = SceneFor(kind, dir, knockOut);
  // The living NPC is gone after the outcome; its ragdoll is what the blood follows.
  hv::Ref<hv::GameObject> ragdoll = victim->ragdollModel;

  hv::Transform& v = victim->transform();
  // Flattening a forward that points almost straight up or down leaves next to nothing to
  // normalise, so the world's forward stands in for it.
  const hv::Vec3 victimForward = MathExtension::Flat(v.forward()).length() > 1e-5f ? MathExtension::Flat(v.forward()).normalized() : hv::Vec3::forward();
  hv::Transform& me = transform();
  // With the victim at the origin looking along (0,0,1), a frontal stab puts the player at z =
  // 0.85 and one from behind at z = -0.55, both raised by kPlayerSceneLift.
  me.setPosition(v.position() + victimForward * scene.ahead + hv::Vec3{0, kPlayerSceneLift, 0});
  // The turns come after the move because each is aimed at the other's final position.
  if (scene.facing) {
    MathExtension::FaceOnTheGround(me, v.position());
    MathExtension::FaceOnTheGround(v, me.position());
  } else {
    me.setRotation(v.rotation());
  }
  if (ThirdPersonCam* c = player.live()) c->PlayAnimation(scene.playerAnimation);
  // A blend time of 0 starts the clip at once, which keeps it in step with timeToOutcome.
  if (victim->anim) victim->anim->crossFade(scene.victimAnimation, 0);

  co_await hv::WaitSeconds(scene.timeToOutcome);

  prey.reset();
  // The pointer from before the wait may be stale, so the victim is looked up again through the
  // Ref.
  victim = living(npc);
  // A victim that left the living during the scene (another ending got there first) is not
  // ended twice, nor bled on.
  if (victim) {
    // A knife stab, the TwoHanded kind and the katana bleed; Smash and the syringe do not.
    const bool bleeds = kind != AttackKind::Smash && !(kind == AttackKind::Stab && knockOut);
    if (knockOut) victim->Incapacitate();
    else victim->Die();
    if (bleeds) {
      InstantiateBloodParticlesToTheVictim(ragdoll.live());
      SetWeaponBloody();
      ThirdPersonCam* c = player.live();
      // A stab that bleeds always dirties the player. The other bleeding kinds do so only when
      // sanity is below the threshold.
      if (kind == AttackKind::Stab || (c && c->Sanity() < kClothesBloodySanityBelow)) RaisePlayerBloodLevel();
    }
  }
  if (scene.afterOutcome > 0) co_await hv::WaitSeconds(scene.afterOutcome);
}

void InteractionScript::InstantiateBloodParticlesToTheVictim(hv::GameObject* ragdoll) {
  // Without the ragdoll or its chest there is nowhere for the blood to come from.
  if (!ragdoll) return;
  // The chest becomes the parent of the blood effect, so the effect moves with the falling
  // ragdoll.
  hv::Transform* chest = ragdoll->transform().find(hv::humanoid::kUpperChestPath);
  if (!chest) return;
  GoreManager* g = gore();
  if (!g) return;
  if (auto generator = g->GenerateBloodDependingOnGoreLevel()) engine().resources().instantiate(*generator, chest);
}

// ---- the strike of an attack animation ------------------------------------------------------------

void InteractionScript::TakeActionOnAttackAnimation() {
  // The sound is chosen from the tool in the active slot, so this has to run while that tool is
  // still there.
  MakeAttackSound();
  CheckIfWeaponHasSpecialProperties();
}

void InteractionScript::MakeAttackSound() {
  const ToolScript* tool = slots[static_cast<std::size_t>(ActiveSlot)].tool.get();
  if (!tool) return;
  switch (tool->attackSoundType) {
    case ToolScript::AttackSoundType::DefaultKnife:
      // A syringe skips the stab effect but still plays the stab sound.
      if (!tool->isSyringe())
        if (GoreManager* g = gore()) {
          hv::Transform* hand = nullptr;
          if (ThirdPersonCam* c = player.live())
            if (hv::GameObject* model = c->Model()) hand = model->transform().find(hv::humanoid::kRightHandPath);
          // Without a model or its right-hand bone, the effect appears at the player's own
          // position.
          if (hv::GameObject* effect = engine().resources().instantiate(g->OnStabAnimation()))
            effect->transform().setPosition(hand ? hand->position() : transform().position());
        }
      PlaySound(stabSound);
      break;
    case ToolScript::AttackSoundType::DefaultBlunt:
      PlaySound(bluntSmashSound);
      TriggerSound("StrangeSound");
      break;
    case ToolScript::AttackSoundType::Vase:
      PlaySound(vaseBreakSound);
      TriggerSound("StrangeSound");
      break;
    case ToolScript::AttackSoundType::PackOfFlour:
      PlaySound(packOfFlourBreakSound);
      break;
  }
}

// ---- the rooftop push -------------------------------------------------------------------------------

void InteractionScript::PushFromRooftop(InteractableEntity& target) {
  auto* victim = dynamic_cast<Interactable*>(&target);
  if (!victim || !MayBeAttacked(*victim) || attackRoutine_.running()) return;
  attackRoutine_ = startRoutine(RooftopPushScene(victim->self<Interactable>()));
}

hv::Routine InteractionScript::RooftopPushScene(hv::Ref<Interactable> npc) {
  Interactable* victim = living(npc);
  if (!victim) co_return;
  ThirdPersonCam* me = player.live();
  if (me) me->gravity = false;
  prey = victim->gameObject().ref();
  CanInteract = false;
  if (me) me->halted = true;
  isKillingAPerson = true;
  struct Release {
    InteractionScript* hands;
    ~Release() { hands->ReleasePlayerAfterScene(); }
  } release{this};

  game().pauseMenu->toggleCamera(false);
  game().pauseMenu->setCutsceneMode(true);
  if (me) {
    me->MoveMainCameraToNewLocalPosition(kRooftopCameraPosition, kRooftopCameraRotation);
    if (hv::GameObject* cam = me->cam.live())
      if (auto* c = cam->getComponent<hv::Camera>()) c->fieldOfView = kRooftopCameraFov;
  }

  victim->DisableNPC();
  hv::Transform& v = victim->transform();
  v.setPosition(kRooftopVictimPosition);
  v.setEulerAngles(kRooftopVictimEuler);
  victim->isBeingKilled = true;
  // Read after the victim has been given its stage rotation; taken earlier, it would place the
  // player by the victim's old heading.
  const hv::Vec3 forward = MathExtension::Flat(v.forward()).normalized();
  transform().setPosition(v.position() - forward * kRooftopPlayerBehind + hv::Vec3{0, kRooftopPlayerLift, 0});
  transform().setRotation(v.rotation());
  if (victim->anim) victim->anim->crossFade("Death_PushedFromRooftop", 0);

  // The victim's clip is already running during this delay, so it leads the player's push by 0.4
  // s.
  co_await hv::WaitSeconds(kRooftopPushDelay);
  if (ThirdPersonCam* c = player.live()) c->PlayAnimation("PushingFromRooftop");
  co_await hv::WaitSeconds(kRooftopFallDelay);
  prey.reset();
  // A victim that stopped living during the waits is not killed a second time, but the cutscene
  // still runs to its end.
  if (Interactable* still = living(npc)) still->Die();
  co_await hv::WaitSeconds(kRooftopCutsceneEnd);
  // Leaving cutscene mode gives the orbit camera and the HUD back.
  game().pauseMenu->setCutsceneMode(false);
}
