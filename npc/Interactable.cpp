#include "npc/Interactable.h"

#include <cmath>

#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "core/MathExtension.h"
#include "platform/ui/Text.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "npc/AnimatorNpcAnimator.h"
#include "npc/NavMeshAgentNavigation.h"
#include "npc/NPCColliderScript.h"
#include "npc/PlaceToSit.h"
#include "npc/StraightLineAgent.h"
#include "platform/core/Engine.h"

void Interactable::start() {
  thisAI = getComponent<NpcNavigation>();
  if (!thisAI) {
    // The engine's agent, added when the builder gave the NPC none.
    auto* agent = getComponent<hv::NavMeshAgent>();
    if (!agent) agent = gameObject().addComponent<hv::NavMeshAgent>();
    auto* nav = gameObject().addComponent<NavMeshAgentNavigation>();
    nav->agent = agent->self<hv::NavMeshAgent>();
    thisAI = nav;
  }
  if (auto* model = animatedModel.live()) {
    model->setActive(true);
    anim = model->getComponentInChildren<NpcAnimator>(true);
    if (!anim) {
      if (auto* animator = model->getComponentInChildren<hv::Animator>(true)) {
        auto* adapter = animator->gameObject().addComponent<AnimatorNpcAnimator>();
        adapter->animator = animator->self<hv::Animator>();
        anim = adapter;
      }
    }
  }
  if (auto* ragdoll = ragdollModel.live()) ragdoll->setActive(false);
  animOwner_ = hv::Ref<hv::Component>(dynamic_cast<hv::Component*>(anim));
  agentOwner_ = hv::Ref<hv::Component>(dynamic_cast<hv::Component*>(thisAI));
  partsSeen_ = {};
  if (anim && npc) anim->setInteger("NPCID", npc->npcID);
  if (npc && npc->npcID == FixedNPCId::Blind) disableVision = true;
  if (isSenpai) startRoutine(SetSenpaiDetectionArrow());
  if (!disablePathfinding) {
    scheduleRunnerStarted_ = true;
    // The tracker first: in the frame a window opens it resets the NPC before the runner sets
    // the new entry's targets, since routines resume in the order they were started.
    startRoutine(SetPaths());
    startRoutine(GetPaths());
  }
}

// It runs many times a frame for every NPC, and the parts hardly ever go. A part's owner only
// stops being alive by being destroyed, and every destroyed component is counted, so while the
// count and both parts are what the last look found, that look's answer (both kept) still holds.
void Interactable::ForgetDestroyedParts() {
  const std::uint64_t destroyed = engine().destroyedComponentCount();
  if (partsSeen_.destroyed == destroyed && partsSeen_.anim == anim && partsSeen_.agent == thisAI) return;
  if (anim && !animOwner_.alive()) anim = nullptr;
  if (thisAI && !agentOwner_.alive()) thisAI = nullptr;
  partsSeen_ = {anim, thisAI, destroyed};
}

void Interactable::update() {
  if (isDisabled) return;
  ForgetDestroyedParts();
  hv::Transform& t = transform();
  npos = t.position();
  nrot = t.forward();
  if (!isDead && shape.empty()) NPCColliderScript::BuildVisionVolume(*this);

  // Seated students stay on their desks and calm down there.
  if (activePath && activePath->typeOfEvent == Schedule::TypeOfEvent::ClassTime && !isFollowingPlayer && !isSpooked && !isDistracted) {
    if (auto* desk = schoolDesk.live()) {
      hv::Vec3 deskPos = desk->transform().position();
      if (hv::Vec3::distance(npos, deskPos) < kDeskSnapDistance) {
        t.setPosition(deskPos - hv::Vec3{0, kDeskSeatDrop, 0});
        // Only the desk's heading: zeroing one component of its quaternion would tilt the
        // student for any desk that is not upright.
        float yaw = desk->transform().eulerAngles().y;
        t.setLocalRotation(hv::Quat::euler(0, yaw, 0));
        hasSeenACorpse = false;
        isSpooked = false;
        isSitting = true;
      }
    }
  }

  FollowPlayerStep();
  FollowTargetStep();

  if (auto* teacher = targetTeacher.live(); teacher && followTarget.get() == teacher && thisAI)
    thisAI->setDestination(teacher->transform().position());

  if (anim) {
    if (isSitting) {
      anim->setMovement(false, false);
    } else {
      float agentSpeed = thisAI ? thisAI->velocity().length() : 0.0f;
      anim->setMovement(agentSpeed >= kMoveSpeedThreshold, isRunning && agentSpeed >= kRunSpeedThreshold);
    }
  }

  if (thisAI) {
    if (isSpooked || isRunningToATarget || isRunningToInvestigate) {
      thisAI->setSpeed(kRunSpeed);
      isRunning = true;
    } else {
      thisAI->setSpeed(kWalkSpeed);
      isRunning = false;
    }
  }

  hv::GameObject* target = turnToTarget.live();
  if (target || turnToPoint) {
    const hv::Vec3 dir = (target ? target->transform().position() : *turnToPoint) - t.position();
    t.setRotation(hv::Quat::yawTowards(t.rotation(), dir, kTurnRate * hv::kRad2Deg * engine().time().deltaTime));
  }
}

void Interactable::FollowPlayerStep() {
  // Cleared every frame even in a scene without a player, or a follow that ended would leave
  // the NPC counted as taken over for good.
  if (!isFollowingPlayer || isFollowingPlayerToPerformAction) {
    isRunningToATarget = false;
    return;
  }
  auto* p = player.live();
  if (!p || !thisAI) return;
  hv::Vec3 playerPos = p->transform().position();
  float d = hv::Vec3::distance(transform().position(), playerPos);
  if (d > kFollowRunDistance) {
    isRunningToATarget = true;
    // An agent stopped beside the player is let go again once the player has moved off, even
    // when it never passed through the middle band (a warp, a cut).
    if (thisAI->isStopped()) {
      thisAI->setStopped(false);
      isStopped = false;
    }
  } else {
    isRunningToATarget = false;
    AIStop(d < kFollowStopDistance);
  }
  if (engine().time().frameCount % kDestinationRefreshFrames == 0) thisAI->setDestination(playerPos);
}

void Interactable::FollowTargetStep() {
  auto* target = followTarget.live();
  if (!activePath || !target || !thisAI) return;
  if (isFollowingPlayer) {
    FollowPlayerStep();
    return;
  }
  if (isTalkingWithPlayer) return;
  bool refresh = engine().time().frameCount % kDestinationRefreshFrames == 0;
  hv::Transform& tt = target->transform();
  if (activePath->typeOfEvent != Schedule::TypeOfEvent::FollowStudent) {
    isRunningToATarget = false;
    if (refresh) thisAI->setDestination(tt.position());
    return;
  }
  hv::Vec3 point;
  switch (activePath->followFromSide) {
    case Schedule::FollowSide::FromLeft: point = tt.position() - tt.right() * kFollowSideOffset; break;
    case Schedule::FollowSide::FromRight: point = tt.position() + tt.right() * kFollowSideOffset; break;
    default: point = tt.position() - tt.forward() * kFollowSideOffset; break;
  }
  isRunningToATarget = hv::Vec3::distance(transform().position(), tt.position()) > kFollowSideOffset;
  if (refresh) thisAI->setDestination(point);
}

void Interactable::AIStop(bool state) {
  ForgetDestroyedParts();
  if (!thisAI) return;
  if (!thisAI->agentEnabled()) thisAI->setAgentEnabled(true);
  isStopped = state;
  thisAI->setStopped(state);
  thisAI->setVelocity(hv::Vec3::zero());
}

void Interactable::StopAgentWhereItStands() {
  if (thisAI && thisAI->agentEnabled()) {
    thisAI->setStopped(true);
    thisAI->setVelocity(hv::Vec3::zero());
  }
  isStopped = true;
}

void Interactable::StopMoving() {
  ForgetDestroyedParts();
  if (!thisAI) return;
  if (!thisAI->agentEnabled()) thisAI->setAgentEnabled(true);
  thisAI->resetPath();
  thisAI->setVelocity(hv::Vec3::zero());
}

void Interactable::ResetNPC() {
  ForgetDestroyedParts();
  npcFollowedByThisNpc.reset();
  if (anim) {
    anim->setBool("IsTalkingToNPC", false);
    anim->crossFade(idleAnimState, kCrossFadeTime);
  }
  AIStop(false);
  turnToTarget.reset();
  turnToPoint.reset();
  followTarget.reset();
  targetSitPlace.reset();
  LeaveSeat();
  isSmoking = false;
  usingBento = false;
  isAtThePlace = false;
  SitState(false);
}

void Interactable::LeaveSeat() {
  if (PlaceToSit* place = placeTaken.live()) place->Leave(*this);
  placeTaken.reset();
}

void Interactable::DisableNPC() {
  ForgetDestroyedParts();
  isDisabled = true;
  disableVision = true;
  stopAllRoutines();
  ResetNPC();
  if (thisAI) thisAI->setAgentEnabled(false);
  if (anim) anim->crossFade("FrozenIdle", kCrossFadeTime);
}

void Interactable::GoBackToUsualRoutine() {
  AIStop(false);
  isDistracted = false;
  isShocked = false;
  turnToTarget.reset();
  turnToPoint.reset();
  if (auto* label = passiveText.live()) label->setText("");
  isRunningToInvestigate = false;
}

void Interactable::ReactionEnd() {
  isRunningToInvestigate = false;
  DestroyQuestionMark();
}

bool Interactable::IsNPCInterruptedAnyWayPossible() const {
  return isSpooked || isDistracted || isInvolvedInSecondaryAction || isFollowingPlayer || isRunningToATarget || isTalkingWithPlayer;
}

bool Interactable::CheckIfActivePathEquals(Schedule::TypeOfEvent giventypeOfEvent) const {
  return activePath && activePath->typeOfEvent == giventypeOfEvent;
}

bool Interactable::IsNPCCloseToTargetPosition(const hv::Vec3& targetPos) const {
  return (transform().position() - targetPos).sqrLength() < kCloseToTargetSqr;
}

void Interactable::SetRelationship(int state) {
  if (state < 0 || state > 2) return;
  relationship = static_cast<Relationship>(state);
  if (npc) GameServices::of(engine()).phone->setRelationshipInStudentList(npc->npcName, state);
}

void Interactable::GetDesk(hv::Component* deskScript, hv::GameObject* desk) {
  schoolDeskScript = hv::Ref<hv::Component>(deskScript);
  schoolDesk = desk ? desk->ref() : hv::Ref<hv::GameObject>();
}

Interactable* Interactable::FindClassmate(const std::string& npcName) {
  hv::GameObject* obj = engine().find(npcName);
  Interactable* other = obj ? obj->getComponent<Interactable>() : nullptr;
  // A classmate who is gone must not stay the one this NPC walks to.
  classmateInteractionNPC = hv::Ref<Interactable>(other);
  return other;
}

std::optional<std::string> Interactable::GetRandomString(const std::vector<std::string>& vs) {
  auto i = MathExtension::PickRandomValue(engine(), static_cast<int>(vs.size()));
  if (!i) return std::nullopt;
  return vs[static_cast<std::size_t>(*i)];
}

std::optional<NpcView> Interactable::npcView() const {
  NpcView v;
  v.npcId = npc ? npc->npcID : -1;
  v.isSenpai = isSenpai;
  v.isSpooked = isSpooked;
  v.hasCurrentEntry = activePath != nullptr;
  v.entryCanBeDisturbed = activePath && activePath->canBeDisturbed;
  return v;
}
