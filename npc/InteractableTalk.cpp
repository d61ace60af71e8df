// The NPC's side of a conversation with the player: standing still facing the player, a short
// turn towards a point, the line over its head, and following the player when asked along.
#include "core/GameServices.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/anim/AvatarLookAtHead.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

void Interactable::PlayAnimation(const std::string& animName) {
  ForgetDestroyedParts();
  if (anim) anim->crossFade(animName, kCrossFadeTime);
}

void Interactable::EyeControl(hv::Transform* target) {
  hv::GameObject* model = animatedModel.live();
  auto* look = model ? model->getComponentInChildren<hv::AvatarLookAtHead>(true) : nullptr;
  if (!look) return;
  if (target)
    look->setTarget(target);
  else
    look->clearTarget();
}

// Starting and ending a talk mirror each other: facing target, flag, eyes and AIStop set by true
// are all undone by false. With no live player the talk still starts, but nothing is faced.
void Interactable::TalkToPlayer(bool state) {
  hv::GameObject* p = player.live();
  if (state) {
    turnToTarget = p ? p->ref() : hv::Ref<hv::GameObject>();
    isTalkingWithPlayer = true;
    EyeControl(p ? &p->transform() : nullptr);
    AIStop(true);
    // An NPC seated in class keeps its pose, as the idle animation would have it standing in its
    // seat.
    const bool seatedInClass = isSitting && CheckIfActivePathEquals(Schedule::TypeOfEvent::ClassTime);
    if (!seatedInClass) PlayAnimation(idleAnimState);
    return;
  }
  turnToTarget.reset();
  isTalkingWithPlayer = false;
  EyeControl(nullptr);
  AIStop(false);
}

// Turns for at most kTurnToTargetSeconds and stops at once on alarm. Each step is scaled by the
// frame's time, so the turning speed does not depend on the frame rate.
hv::Routine Interactable::TurnToTarget(hv::Vec3 point) {
  turnToTarget.reset();
  double left = kTurnToTargetSeconds;
  while (left > 0) {
    if (isAlarmed) co_return;
    const float dt = engine().time().deltaTime;
    hv::Vec3 dir = point - transform().position();
    // Height is dropped so that a higher or lower point gives a level heading; a point straight
    // above then leaves almost no direction, and that frame turns nothing.
    dir.y = 0;
    if (dir.sqrLength() > 1e-8f)
      transform().setLocalRotation(hv::Quat::yawTowards(transform().rotation(), dir, kTurnRate * hv::kRad2Deg * dt));
    left -= dt;
    co_await hv::NextFrame{};
  }
}

// Unlike the point version this follows a moving object. The reference is looked up again each
// frame because the object can be destroyed during the wait.
hv::Routine Interactable::TurnToTarget(hv::Ref<hv::GameObject> target) {
  turnToTarget.reset();
  double left = kTurnToTargetSeconds;
  while (left > 0) {
    hv::GameObject* t = target.live();
    if (isAlarmed || !t) co_return;
    const float dt = engine().time().deltaTime;
    hv::Vec3 dir = t->transform().position() - transform().position();
    dir.y = 0;
    if (dir.sqrLength() > 1e-8f)
      transform().setLocalRotation(hv::Quat::yawTowards(transform().rotation(), dir, kTurnRate * hv::kRad2Deg * dt));
    left -= dt;
    co_await hv::NextFrame{};
  }
}

// Takes finished text, where SetSecondaryText picks a key and looks it up.
void Interactable::UpdatePassiveText(const std::string& textToShow, double timeToShow) {
  hv::Text* label = passiveText.live();
  if (!label) return;
  label->setText(textToShow);
  startRoutine(HideTextAfter(timeToShow, textToShow));
}

// Follows until the time runs out, the NPC is distracted or isFollowingPlayer is cleared
// elsewhere. Only the time-out also calls npcHasToGo.
hv::Routine Interactable::ComeWithPlayer(float timeToFollow) {
  GameServices& g = GameServices::of(engine());
  double timer = timeToFollow;
  isFollowingPlayer = true;
  followCircle = hv::refOf(g.conversation->addCircleOnNpcFollow(*this, false));
  for (;;) {
    co_await hv::NextFrame{};
    // The routine runs on the conversation component: an NPC gone from the scene ends it.
    if (destroyPending() || !isFollowingPlayer) co_return;
    // The wait comes first, so the time taken off is that of a frame spent following.
    timer -= engine().time().deltaTime;
    if (timer > 0) {
      if (isDistracted) {
        StopFollowingPlayer();
        co_return;
      }
      continue;
    }
    if (!isDead && !isBeingKilled) {
      // The ring goes with the follow at its time-out too, as at every other ending.
      StopFollowingPlayer();
      g.conversation->npcHasToGo(false);
    }
    co_return;
  }
}
