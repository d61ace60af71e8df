// What a witness does after the shock: tells a teacher, leads one to what it found, flees the
// school, chases the player down, holds the player on the spot or inspects a finding.
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/MathExtension.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/InteractionScript.h"
#include "ui/ReputationBarScript.h"

namespace {
// The NPC's own hub reference wins, and the singleton is looked up when that reference is no
// longer live. Callers still test the result for null before they use it.
GameScript* hubOf(Interactable& n) { return n.GameCore.live() ? n.GameCore.live() : GameScript::Singleton(n.engine()); }

// A distance exactly on the limit counts as reached, unlike arrivedAt in the schedule code, which
// wants less than the limit.
bool within(const Interactable& n, const hv::Vec3& to, float distance) {
  return hv::Vec3::distance(n.transform().position(), to) <= distance;
}
}  // namespace

// Filters the list first and draws from the survivors, so the index refers to present and not to
// teachers. With five teachers, one dead and one being this NPC, three are left and the index has
// to lie between 0 and 2. An empty draw becomes nullptr, which both report routines answer by
// running home.
Interactable* Interactable::PickTeacher() {
  // Only teachers still in the world and alive: one killed since the list was handed over is
  // no one to run to.
  std::vector<Interactable*> present;
  for (const hv::Ref<Interactable>& t : teachers)
    if (Interactable* teacher = t.live(); teacher && teacher != this && !teacher->isDead && !teacher->isBeingKilled)
      present.push_back(teacher);
  auto i = MathExtension::PickRandomValue(engine(), static_cast<int>(present.size()));
  if (!i) return nullptr;
  return present[static_cast<std::size_t>(*i)];
}

// The two flags are set even when there is no exit to walk to. fleeingSchoolSpooked also ends the
// day's schedule: SetPaths breaks off when a further entry opens, and GetPaths finishes once the
// current window has closed.
void Interactable::RunHome() {
  if (isBeingKilled) return;
  isGoingHome = true;
  fleeingSchoolSpooked = true;
  ForgetDestroyedParts();
  if (hv::GameObject* exit = goHomeNpcGO.live(); exit && thisAI) thisAI->setDestination(exit->transform().position());
}

// Sets no destination itself: followTarget names the teacher and the routine merely waits for the
// distance to shrink. isRunningToTeacherToReportCrime is both the state and the cancel switch.
// Clearing it from elsewhere ends the run untold, and while it is set the schedule's two routines
// hold back between entries.
hv::Routine Interactable::RunToTeacher(RunToTeacherMotive motive) {
  Interactable* picked = PickTeacher();
  if (!picked) {
    RunHome();
    co_return;
  }
  // The raw pointer from PickTeacher is good for this frame. The teacher may be destroyed during
  // the wait, so the lambdas keep a reference and resolve it again at each test.
  hv::Ref<Interactable> teacher = picked->self<Interactable>();
  targetTeacher = picked->gameObject().ref();
  followTarget = targetTeacher;
  isRunningToTeacherToReportCrime = true;

  auto reached = [this, teacher] {
    Interactable* t = teacher.live();
    return t && !t->isDead && within(*this, t->transform().position(), kReachTeacherDistance);
  };
  // Success and failure end the same wait, so the reason is not known afterwards. That is why
  // reached() and the other conditions are tested again before the hub is told.
  auto over = [this, teacher, reached] {
    InteractionScript* hands = PlayerHands();
    Interactable* t = teacher.live();
    return !t || t->isDead || reached() || (hands && hands->isKnocked) || GameIsOver() || !isRunningToTeacherToReportCrime;
  };
  co_await hv::WaitUntil(over);

  InteractionScript* hands = PlayerHands();
  // Told only face to face: a run called off (a revive made the NPC forget) tells no one.
  if (reached() && isRunningToTeacherToReportCrime && !(hands && hands->isKnocked) && !GameIsOver())
    if (GameScript* hub = hubOf(*this)) hub->OnBeingToldTeacher(npc ? npc->npcName : gameObject().name(), motive);

  // Runs whatever ended the wait. isSpooked has to go too, because activities such as
  // RunFollowStudent stay suspended while it is set.
  followTarget.reset();
  targetTeacher.reset();
  isSpooked = false;
  isRunningToTeacherToReportCrime = false;
}

// Works in three stages: reach a teacher, greet it and lead it to the finding, then go to the own
// desk and stand guard there. A cut-short run or a murder seen leaves the first two stages through
// releaseBoth. A teacher that is lost or busy skips the lead and goes straight on to the desk
// stage.
hv::Routine Interactable::RunToTeacherInformTeacherOfFindings(hv::Vec3 posOfFinding) {
  Interactable* picked = PickTeacher();
  if (!picked) {
    RunHome();
    co_return;
  }
  hv::Ref<Interactable> teacher = picked->self<Interactable>();
  targetTeacher = picked->gameObject().ref();
  followTarget = targetTeacher;
  isRunningToTeacherToReportCrime = true;

  auto gone = [teacher] {
    Interactable* t = teacher.live();
    return !t || t->isDead;
  };
  auto cutShort = [this] { return isBeingKilled || !isRunningToTeacherToReportCrime; };
  // Whether this lead holds the teacher: a teacher on another NPC's errand is not ours to free.
  bool engaged = false;
  // Every way out lets go of the teacher: a run called off (a revive) must not leave the NPC
  // trailing the teacher for the rest of the day.
  auto releaseBoth = [this, teacher, &engaged] {
    isInvolvedInSecondaryAction = false;
    // An NPC being killed is the attack's to move.
    if (!isBeingKilled) {
      // targetTeacher stays set after the greeting has cleared followTarget, so the NPC is still
      // halted when the lead itself ends or is broken off.
      if (followTarget.get() || targetTeacher.get()) StopMoving();
      AIStop(false);
    }
    followTarget.reset();
    targetTeacher.reset();
    isRunningToTeacherToReportCrime = false;
    // The teacher is touched only if this lead engaged it. Clearing engaged first makes a second
    // call harmless to a teacher that may have taken up another errand since.
    if (Interactable* t = teacher.live(); t && engaged) {
      engaged = false;
      // Stopped for the greeting, the teacher goes on with its day.
      if (!t->isBeingKilled) t->AIStop(false);
      t->isInvolvedInSecondaryAction = false;
      t->turnToTarget.reset();
    }
  };

  // gone() has to come first: it proves that teacher.live() is not null before the position is
  // read through it.
  auto reachedTeacher = [this, teacher, gone] { return !gone() && within(*this, teacher.live()->transform().position(), kReachTeacherDistance); };
  auto toTeacherOver = [this, gone, cutShort, reachedTeacher] {
    return gone() || reachedTeacher() || hasSeenPlayerCommittingAMurder || cutShort();
  };
  co_await hv::WaitUntil(toTeacherOver);

  // Each wait of the run and the lead ends the same way when it was cut short or the NPC saw a
  // murder on the way: the teacher is let go, and a murder seen is reported instead.
  enum class Interrupted { No, CutShort, SawMurder };
  auto interrupted = [this, cutShort, &releaseBoth] {
    if (!cutShort() && !hasSeenPlayerCommittingAMurder) return Interrupted::No;
    // The reason is fixed before releaseBoth runs, because that call clears
    // isRunningToTeacherToReportCrime and cutShort() would then be true in any case. Asked in the
    // other order, a murder seen would come back as CutShort and go unreported. When both apply,
    // CutShort wins.
    const Interrupted why = cutShort() ? Interrupted::CutShort : Interrupted::SawMurder;
    releaseBoth();
    return why;
  };
  if (const Interrupted why = interrupted(); why != Interrupted::No) {
    // The new run picks a teacher afresh and sets its own targets, so it has to start after
    // releaseBoth has cleared the old ones.
    if (why == Interrupted::SawMurder) co_await startRoutine(RunToTeacher(RunToTeacherMotive::InformPlayerCommittedCrime));
    co_return;
  }

  // isInvolvedInSecondaryAction works as a claim on both sides. A teacher already claimed by
  // another errand is left alone, and engaged records that the claim made here is ours to give
  // back.
  if (!gone() && !teacher.live()->isInvolvedInSecondaryAction) {
    Interactable& t = *teacher.live();
    isInvolvedInSecondaryAction = true;
    t.isInvolvedInSecondaryAction = true;
    engaged = true;
    // Following the teacher would pull the NPC back to it on every frame.
    followTarget.reset();
    AIStop(true);
    t.AIStop(true);
    turnToTarget = t.gameObject().ref();
    t.turnToTarget = gameObject().ref();
    // A deadline is used so that the wait can also end early when the run is cut short. If the
    // greeting lasted 2 seconds and began at time 100, it would end on the first frame at 102 or
    // later.
    const double greetingEnds = engine().time().time + kLeadGreetingSeconds;
    auto greeted = [this, greetingEnds, cutShort] { return engine().time().time >= greetingEnds || cutShort(); };
    co_await hv::WaitUntil(greeted);

    if (cutShort()) {
      releaseBoth();
      co_return;
    }
    turnToTarget.reset();
    AIStop(false);
    isRunningToInvestigate = true;
    if (thisAI) thisAI->setDestination(posOfFinding);
    // Resolved again because the teacher may have gone during the greeting. It gets the same
    // destination as the NPC instead of following it, and the lead ends when the NPC arrives,
    // wherever the teacher is by then.
    if (Interactable* tt = teacher.live()) {
      tt->turnToTarget.reset();
      tt->AIStop(false);
      tt->isRunningToInvestigate = true;
      if (tt->thisAI) tt->thisAI->setDestination(posOfFinding);
    }

    auto atFinding = [this, posOfFinding] { return within(*this, posOfFinding, kReachFindingDistance); };
    auto leadOver = [this, gone, cutShort, atFinding] { return gone() || atFinding() || hasSeenPlayerCommittingAMurder || cutShort(); };
    co_await hv::WaitUntil(leadOver);

    if (const Interrupted why = interrupted(); why != Interrupted::No) {
      if (why == Interrupted::SawMurder) co_await startRoutine(RunToTeacher(RunToTeacherMotive::InformPlayerCommittedCrime));
      co_return;
    }
    // At the finding both are free again, so the teacher's own eyes take it from here.
    releaseBoth();
    isRunningToInvestigate = false;
    if (Interactable* tt = teacher.live()) tt->isRunningToInvestigate = false;
  }

  // After a completed lead these are already clear. They matter when the teacher was gone or busy
  // and the lead was skipped: a report flag left set would keep SetPaths and GetPaths waiting.
  followTarget.reset();
  targetTeacher.reset();
  isRunningToTeacherToReportCrime = false;

  if (hv::GameObject* desk = schoolDesk.live(); desk && thisAI) {
    // The position is copied, so the wait does not depend on the desk object staying alive.
    const hv::Vec3 deskPos = desk->transform().position();
    thisAI->setDestination(deskPos);
    auto deskOver = [this, deskPos] {
      return within(*this, deskPos, kReachDeskDistance) || hasSeenPlayerCommittingAMurder || isBeingKilled;
    };
    co_await hv::WaitUntil(deskOver);
  }
  if (isBeingKilled) co_return;
  if (hasSeenPlayerCommittingAMurder) {
    co_await startRoutine(RunToTeacher(RunToTeacherMotive::InformPlayerCommittedCrime));
    co_return;
  }
  // Without a desk to go to, the NPC guards the spot it stands on.
  AIStop(true);
  // RunGoHome looks for this flag and lifts the guard when the going-home entry runs, so the NPC
  // does not stand here past the end of its day.
  isGuardingFinding = true;
  if (anim) anim->crossFade(guardBodyAnimState, kCrossFadeTime);
}

// Gives no steering order of its own; the chase relies on isFollowingPlayer, which
// StartTrespassApprehension sets before starting this. The wait ends on contact, but also when the
// player is already knocked out or in class, or the game is over.
hv::Routine Interactable::FollowPlayerToKnockOut(KnockOutMotive motive) {
  if (InteractionScript* hands = PlayerHands()) hands->hasTriggeredATeacher = true;
  auto over = [this] {
    InteractionScript* hands = PlayerHands();
    hv::GameObject* p = PlayerObject();
    return (hands && (hands->isKnocked || hands->attendingClasses)) || GameIsOver() ||
           (p && within(*this, p->transform().position(), kKnockOutDistance));
  };
  co_await hv::WaitUntil(over);

  InteractionScript* hands = PlayerHands();
  // Tests again why the wait ended. If the NPC comes within reach in the very frame the game ends,
  // no blow is struck and the hub hears nothing, yet the two flags below are still released.
  if (!(hands && (hands->isKnocked || hands->attendingClasses)) && !GameIsOver()) {
    if (anim) anim->setTrigger("AttackTrigger");
    // The blow lands before the wait and the hub is told after it, so the knockout has
    // kKnockOutRealSeconds to play before the arrest or trespass handling begins.
    if (hands) hands->KnockedOut();
    co_await hv::WaitRealSeconds(kKnockOutRealSeconds);
    if (GameScript* hub = hubOf(*this)) {
      if (motive == KnockOutMotive::Arrest)
        hub->OnArrest(isATeacher);
      else
        hub->OnTrespassApprehending();
    }
  }
  isDistracted = false;
  isFollowingPlayer = false;
}

// There is no chase here: the NPC is placed on the player's position and the arrest starts from
// that spot.
void Interactable::ApprehendPlayer() {
  if (hv::GameObject* p = PlayerObject()) transform().setPosition(p->transform().position());
  startRoutine(ApprehendPlayerIE());
}

hv::Routine Interactable::ApprehendPlayerIE() {
  InteractionScript* hands = PlayerHands();
  // Leaves before anything is changed, so a player already knocked out is not arrested a second
  // time and the NPC's flags stay as they were.
  if ((hands && hands->isKnocked) || GameIsOver()) co_return;
  if (anim) anim->crossFade(apprehendingAnimState, kCrossFadeTime);
  if (hands) hands->Apprehended();
  co_await hv::WaitRealSeconds(kApprehendRealSeconds);
  if (GameScript* hub = hubOf(*this)) hub->OnArrest(isATeacher);
  isSpooked = false;
  isDistracted = false;
  isFollowingPlayer = false;
  if (anim) anim->crossFade(idleAnimState, kCrossFadeTime);
}

hv::Routine Interactable::InspectSuspiciousObject(hv::Ref<hv::GameObject> object, hv::Vec3 lastKnown, bool inspectingBody) {
  // Once the object is gone (carried off, mopped up) the NPC goes to where it was last seen.
  auto target = [object, lastKnown] {
    hv::GameObject* o = object.live();
    return o ? o->transform().position() : lastKnown;
  };
  isRunningToInvestigate = true;
  ForgetDestroyedParts();
  if (thisAI) thisAI->setDestination(target());
  co_await hv::WaitSeconds(kInspectSetOffSeconds);
  auto close = [this, target] {
    // The test also steers. With the agent bound for a point 0.3 away from the object the path is
    // kept; at 0.8 it is set anew. The 0.5 margin avoids a new path for tiny shifts.
    const hv::Vec3 at = target();
    // A body dragged off is followed.
    if (thisAI && hv::Vec3::distance(thisAI->destination(), at) > 0.5f) thisAI->setDestination(at);
    return IsNPCCloseToTargetPosition(at);
  };
  co_await hv::WaitUntil(close);
  AIStop(true);
  if (anim) anim->crossFade(inspectingBody ? inspectCorpseAnimState : inspectSuspiciousThingAnimState, kCrossFadeTime);
  co_await hv::WaitSeconds(kInspectSeconds);
  // The police are called after the inspection has run its time, not on arrival. The agent stays
  // stopped from here on, as the NPC turns from inspecting to guarding.
  if (GameScript* hub = hubOf(*this)) hub->CallPolice();
  isGuardingFinding = true;
  if (anim) anim->crossFade(guardBodyAnimState, kCrossFadeTime);
}

// The target may die, vanish or be attacked by someone else before the NPC gets there. It is
// therefore tested again after the wait, and the blow is skipped in those cases, while the NPC's
// own distraction and blindness are lifted either way.
hv::Routine Interactable::FollowNPCToKnockOut(hv::Ref<Interactable> npcToKnockOut) {
  if (Interactable* target = npcToKnockOut.live()) followTarget = target->gameObject().ref();
  auto over = [this, npcToKnockOut] {
    Interactable* target = npcToKnockOut.live();
    if (!target || target->isBeingKilled || target->isDead) return true;
    const hv::Vec3 at = target->transform().position();
    // Followed even outside a schedule entry, which is when the frame's own follow steers.
    if (thisAI && hv::Vec3::distance(thisAI->destination(), at) > 0.5f) thisAI->setDestination(at);
    return within(*this, at, kKnockOutDistance);
  };
  co_await hv::WaitUntil(over);
  followTarget.reset();
  if (Interactable* target = npcToKnockOut.live(); target && !target->isBeingKilled && !target->isDead) {
    if (anim) anim->setTrigger("AttackTrigger");
    target->Apprehended();
  }
  isDistracted = false;
  disableVision = false;
}

// Clearing isFollowingPlayer is also the signal that ends FollowPlayerToInvestigate, which finds
// it false on its next frame and returns without touching the reputation.
void Interactable::StopFollowingPlayer() {
  isFollowingPlayer = false;
  isRunningToATarget = false;
  AIStop(false);
  if (hv::GameObject* ring = followCircle.live()) engine().destroy(ring);
  followCircle.reset();
}

hv::Routine Interactable::FollowPlayerToInvestigate(float timeToFollow) {
  GameServices& g = GameServices::of(engine());
  isFollowingPlayer = true;
  followCircle = hv::refOf(g.conversation->addCircleOnNpcFollow(*this, true));
  // Counts down in game time, one frame's delta at a time: 30 seconds at 60 frames a second last
  // about 1800 passes. The order of the tests below decides ties. Running out of time beats a
  // corpse seen in the same frame, and a corpse seen beats the NPC's own death.
  double timer = timeToFollow;
  for (;;) {
    co_await hv::NextFrame{};
    // The routine runs on the conversation component: an NPC gone from the scene ends it.
    if (destroyPending() || !isFollowingPlayer) co_return;
    timer -= engine().time().deltaTime;
    if (timer <= 0 && !isDead && !isBeingKilled) {
      StopFollowingPlayer();
      g.conversation->npcHasToGo(true);
      if (ReputationBarScript* bar = ReputationBarScript::Singleton(engine())) bar->LowerReputation(kEscortTimedOutReputation);
      co_return;
    }
    if (hasSeenACorpse) {
      StopFollowingPlayer();
      if (ReputationBarScript* bar = ReputationBarScript::Singleton(engine())) bar->RaiseReputation(kEscortFoundReputation);
      g.conversation->reportedACrimeSuccessfully();
      co_return;
    }
    if (isDead || isBeingKilled) {
      StopFollowingPlayer();
      co_return;
    }
  }
}

// The flags are set before the chase starts, so the NPC already counts as taken over when the
// schedule next looks. FollowPlayerToKnockOut clears isDistracted and isFollowingPlayer again when
// it ends.
void Interactable::StartTrespassApprehension() {
  ResetNPCAnimations();
  turnToTarget.reset();
  isDistracted = true;
  disableVision = true;
  isSuspiciousOfPlayer = true;
  GameServices::of(engine()).hud->speedLines(true);
  isFollowingPlayer = true;
  startRoutine(FollowPlayerToKnockOut(KnockOutMotive::TrespassApprehend));
}

// Non-teaching staff give chase at once and cost no reputation, since that branch returns before
// the loss. One fixed NPC goes straight to a teacher. Everyone else shadows the player first and
// then reacts by personality.
hv::Routine Interactable::OnTrespassingWitness() {
  if (!CanStartReaction()) co_return;
  GameServices& g = GameServices::of(engine());
  StandUpAndResume();
  const int id = npc ? npc->npcID : -1;
  if (id == FixedNPCId::StaffNotTeacher) {
    StartTrespassApprehension();
    co_return;
  }
  LowerPlayerReputation(kTrespassReputation);
  if (id == FixedNPCId::ReportsTrespassAtOnce) {
    isSuspiciousOfPlayer = true;
    isSpooked = true;
    isStalking = false;
    turnToTarget.reset();
    SetSecondaryText({"Trespassing1"}, kTrespassSpeechSeconds);
    g.hud->speedLines(false);
    startRoutine(RunToTeacher(RunToTeacherMotive::InformPlayerTrespass));
    co_return;
  }
  ShowQuestionMarkEffect();
  isDistracted = true;
  isShocked = true;
  isSuspiciousOfPlayer = true;
  if (hv::GameObject* p = PlayerObject()) turnToTarget = p->ref();
  g.hud->speedLines(false);
  SetSecondaryText({"HeardALaugh1"}, kTrespassSpeechSeconds);
  ResetNPCAnimations();
  // Runs beside this routine and reports back through finalReactOnTrespasser. The handle is kept
  // because the wait below can also end for reasons the shadowing does not notice, such as the
  // player becoming suspicious.
  hv::RoutineHandle shadowing = startRoutine(StalkTrespassingTargetProcess());
  auto over = [this] {
    InteractionScript* hands = PlayerHands();
    return !hands || !hands->isTrespassing || hands->IsSuspicious() || finalReactOnTrespasser;
  };
  co_await hv::WaitUntil(over);
  // The shadowing ends with the wait: a report or an arrest must not be steered back to the
  // player, nor warn and cost reputation meanwhile.
  stopRoutine(shadowing);
  isStalking = false;
  doesSeeTarget = false;

  InteractionScript* hands = PlayerHands();
  const bool suspicious = hands && hands->IsSuspicious();
  // The NPC lets the matter drop only if the player has stopped trespassing, is not suspicious and
  // has not used up the warnings. Leaving the area while suspicious still leads to the reaction
  // below.
  if (!(hands && hands->isTrespassing) && !suspicious && !finalReactOnTrespasser) {
    GoBackToUsualRoutine();
    DestroyQuestionMark();
    co_return;
  }
  // Consumed here: left set, it would end the wait at once the next time this NPC witnesses
  // trespassing.
  finalReactOnTrespasser = false;
  SetRelationship(static_cast<int>(Relationship::Neutral));
  IfIsSenpaiThenReact();
  // An NPC without a definition counts as Brave, which has no case of its own. It takes the
  // default branch: freed from the reaction, it stays blind for kTrespassBlindSeconds and then
  // sees again.
  switch (npc ? npc->personality : NPCScript::Personality::Brave) {
    case NPCScript::Personality::Responsible:
      StandUpAndResume();
      StartTrespassApprehension();
      break;
    case NPCScript::Personality::Snitch: startRoutine(RunToTeacher(RunToTeacherMotive::InformPlayerTrespass)); break;
    default:
      AIStop(false);
      turnToTarget.reset();
      isDistracted = false;
      isShocked = false;
      disableVision = true;
      co_await hv::WaitSeconds(kTrespassBlindSeconds);
      disableVision = false;
      break;
  }
}

hv::Routine Interactable::StalkTrespassingTargetProcess() {
  GameServices& g = GameServices::of(engine());
  isStalking = true;
  // Counts steps, not seconds. If it started at 10 with steps of one second, the final reaction
  // would come after ten seconds.
  int count = kStalkCount;
  for (;;) {
    hv::GameObject* p = PlayerObject();
    if (p) {
      const hv::Vec3 from = transform().position() + hv::Vec3{0, kStalkRayRaise, 0};
      const hv::Vec3 to = p->transform().position();
      const float distance = (to - from).length();
      bool blocked = false;
      // The distance test keeps a zero-length vector from being normalized when both stand on one
      // point. The ray is no longer than the gap to the player, so a wall behind the player does
      // not count as blocking the view.
      if (hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine()); world && distance > 1e-5f)
        blocked = world->raycast(from, (to - from).normalized(), nullptr, distance, hv::LayerMask::ofLayer(hv::Layers::kStructure),
                                 hv::QueryTriggerInteraction::Collide);
      ForgetDestroyedParts();
      // In clear view and near enough, the NPC drops its path and just watches. Otherwise it
      // closes in on the player's current position, which is read anew at each step.
      if (!blocked && distance <= kStalkSeeDistance) {
        if (thisAI) thisAI->resetPath();
        doesSeeTarget = true;
        turnToTarget = p->ref();
      } else {
        doesSeeTarget = false;
        if (thisAI) thisAI->setDestination(to);
        turnToTarget.reset();
      }
    }
    co_await hv::WaitSeconds(kStalkStepSeconds);
    count--;
    InteractionScript* hands = PlayerHands();
    if (!hands || !hands->isTrespassing) {
      isStalking = false;
      co_return;
    }
    // count falls by one per step, so each equality holds for a single step and its warning is
    // given, and charged, once.
    if (count == kStalkFirstWarning || count == kStalkSecondWarning) {
      g.hud->speedLines(false);
      SetSecondaryText({count == kStalkFirstWarning ? "Trespassing1" : "Trespassing2"}, kTrespassSpeechSeconds);
      LowerPlayerReputation(kTrespassWarningReputation);
    }
    if (count <= 0) {
      g.hud->speedLines(isSenpai);
      isStalking = false;
      finalReactOnTrespasser = true;
      co_return;
    }
    // Lets other code call the shadowing off by clearing isStalking. The NPC obeys at the end of a
    // step, not in the middle of the wait.
    if (!isStalking) co_return;
  }
}
