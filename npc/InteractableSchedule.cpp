// The NPC's day: the entry tracker keeps the entry the clock says is in force, the runner walks
// the NPC to each entry's place and keeps it at the entry's activity until the window closes.
// Both only poll the clock and the NPC's flags; anything that takes the NPC over (the player,
// a reaction, an errand, a chase) just sets a flag, and the activity waits for it to clear and
// then starts over from its window test.
//
// Every wait below ends in a later frame at the earliest, so no loop of the runner can spin
// within one frame, whatever the data says (an empty route, a missing desk, seat or exit).
#include <algorithm>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "core/MathExtension.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "npc/PlaceToSit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

using Kind = Schedule::TypeOfEvent;

// Without a clock the answer is 0, which looks like a real time. The window tests below check the
// clock themselves and answer false instead.
int Interactable::worldTimeNow() const {
  auto* clock = gameTime.live();
  return clock ? clock->worldTime : 0;
}

// The schedule's waits ask these every frame for every NPC: the clock is looked up once per
// question, as asking whether it is alive and then for its time found the same clock twice.
bool Interactable::inWindow(int start, int end) const {
  const InGameTime* clock = gameTime.live();
  if (!clock) return false;
  return MathExtension::IsBetweenRange(static_cast<float>(clock->worldTime), static_cast<float>(start), static_cast<float>(end));
}

// The end minute is excluded. For a window from 480 to 540 this holds from 480 through 539 and
// fails at 540. It also fails without a clock, so waits for a window to close end rather than
// hang.
bool Interactable::inWindowMinus(int start, int end) const {
  const InGameTime* clock = gameTime.live();
  if (!clock) return false;
  const int now = clock->worldTime;
  return now >= start && now <= end - 1;
}

// Strictly later than the end: for a window ending at 540 this is false at 540 and true from 541.
// At 540 itself an activity has therefore already closed while its window does not yet count as
// missed.
bool Interactable::windowPassed(int end) const {
  const InGameTime* clock = gameTime.live();
  return clock && clock->worldTime > end;
}

// Compares addresses, not contents: activePath points into npc->schedules, so two entries with
// equal data still differ. It reports a change for as long as the runner is on the alternative
// entry, and waits that include this test then end at their first check.
bool Interactable::entryHasChanged() const {
  if (runner_.alternative || !npc || runner_.entry < 0) return true;
  return activePath != &npc->schedules[static_cast<std::size_t>(runner_.entry)];
}

// An empty name never matches, so an entry that names nobody is not replaced by the alternative
// one.
bool Interactable::isOnDeadList(const std::string& name) const {
  auto* hub = GameCore.live();
  if (!hub || name.empty()) return false;
  return std::find(hub->deadStudents.begin(), hub->deadStudents.end(), name) != hub->deadStudents.end();
}

// Strict comparison: standing exactly at the given distance does not count as arrived.
bool Interactable::arrivedAt(const hv::Vec3& place, float distance) const {
  return hv::Vec3::distance(transform().position(), place) < distance;
}

// The phone, lunch box and bag follow the entry. The notebook and cigar are put away whatever it
// says, because RunStayAtOneLocation brings the cigar out only once the NPC has reached its place.
void Interactable::RefreshSpecificPropertiesOnScheduleChanged(const Schedule& s) {
  DrawPhone(s.equipPhone);
  DrawNotebookInHands(false);
  DrawCigarInHands(false);
  usingBento = s.eatBento;
  RefreshBagVisibilityState(s.wearBag);
}

PlaceToSit* Interactable::FreePlaceOn(hv::GameObject& seat) const {
  // A place this NPC already holds wins outright, without comparing distances. Asking again while
  // seated or interrupted thus gives the same answer and the NPC does not hop between places.
  if (PlaceToSit* held = placeTaken.live(); held && held->Sitter() == this) return held;
  PlaceToSit* best = nullptr;
  float bestDistance = 0;
  for (PlaceToSit* place : seat.getComponentsInChildren<PlaceToSit>()) {
    // Of the free places the nearest is kept: with two at distances 2.0 and 1.5 the second is
    // chosen, and on a tie the first one found stays.
    if (!place->isForNpcs || !place->IsFreeFor(*this)) continue;
    const float d = hv::Vec3::distance(transform().position(), place->SitPosition());
    if (!best || d < bestDistance) {
      best = place;
      bestDistance = d;
    }
  }
  return best;
}

// ---- the entry tracker ------------------------------------------------------------------------

hv::Routine Interactable::SetPaths() {
  // The shared pointer keeps the definition alive across the waits, which may last the whole day.
  // Both the entry references in this loop and activePath point into its schedules.
  std::shared_ptr<const NPCScript> def = npc;
  if (!def) co_return;
  for (std::size_t i = 0; i < def->schedules.size(); ++i) {
    const Schedule& entry = def->schedules[i];
    const int s = entry.startOfEvent, e = entry.endOfEvent;
    tracker_.entry = static_cast<int>(i);
    tracker_.start = s;
    tracker_.end = e;
    tracker_.kind = entry.typeOfEvent;
    // Also true for a window already missed, or an NPC joining late would wait for ever. With the
    // clock at 700, an entry that ended at 540 passes this wait and is skipped just below.
    auto opens = [this, s, e] { return inWindow(s, e) || windowPassed(e); };
    co_await hv::WaitUntil(opens);
    if (windowPassed(e)) continue;
    activePath = &entry;
    // A fleeing NPC ends the tracker. activePath stays on the entry that has just opened, and
    // later ones are not taken up.
    if (fleeingSchoolSpooked) break;
    // The reset is held back until the report run is over, so it does not break into the run. If
    // the run outlasts the window, the wait for closing ends at its first check and the tracker
    // moves on.
    if (isRunningToTeacherToReportCrime) {
      auto reported = [this] { return !isRunningToTeacherToReportCrime; };
      co_await hv::WaitUntil(reported);
    }
    ResetNPC();
    auto closes = [this, s, e] { return !inWindowMinus(s, e); };
    co_await hv::WaitUntil(closes);
  }
  tracker_.finished = true;
}

// ---- the runner -------------------------------------------------------------------------------

hv::Routine Interactable::GetPaths() {
  // Walks the same list as SetPaths with the same window tests, but on its own progress record.
  // The two are never synchronized directly: they agree because they read the same clock, and
  // entryHasChanged compares where each one stands.
  std::shared_ptr<const NPCScript> def = npc;
  if (!def) co_return;
  for (std::size_t i = 0; i < def->schedules.size(); ++i) {
    const Schedule& entry = def->schedules[i];
    const int s = entry.startOfEvent, e = entry.endOfEvent;
    // Starts from a blank record, so a route, waypoint index or alternative mark from the previous
    // entry cannot leak into this one.
    runner_ = ScheduleProgress{};
    runner_.entry = static_cast<int>(i);
    runner_.start = s;
    runner_.end = e;
    currentPath = entry;
    // Settled when the entry comes up, before its window opens, and not asked again later. Only
    // the content is swapped: the alternative still runs within the start and end of the entry it
    // replaces.
    bool followsTheDead = (entry.typeOfEvent == Kind::FollowStudent || entry.typeOfEvent == Kind::StalkFollowStudent) && isOnDeadList(entry.npcName);
    bool optionalStalkOff = entry.typeOfEvent == Kind::StalkPlayerOptionally && !isSuspiciousOfPlayer && !GameServices::of(engine()).evidence->cautionPresent();
    if (followsTheDead || optionalStalkOff) {
      currentPath = def->alternativeSchedule;
      runner_.alternative = true;
    }
    runner_.kind = currentPath->typeOfEvent;
    runner_.route = currentPath->destinations;

    auto opens = [this, s, e] { return inWindow(s, e) || windowPassed(e); };
    co_await hv::WaitUntil(opens);
    // The window may have been missed altogether, in which case the entry is skipped without a
    // reset or a change of equipment.
    if (!inWindow(s, e)) continue;

    RefreshSpecificPropertiesOnScheduleChanged(*currentPath);
    runner_.inActivity = true;
    hv::Routine activity;
    switch (runner_.kind) {
      case Kind::MultipleDestinations: activity = RunMultipleDestinations(); break;
      case Kind::StayAtOneLocation: activity = RunStayAtOneLocation(false); break;
      case Kind::SitHeartBroken: activity = RunStayAtOneLocation(true); break;
      case Kind::ClassTime: activity = RunClassTime(); break;
      case Kind::ClassmateInteraction: activity = RunClassmateInteraction(false); break;
      case Kind::StalkCharacter: activity = RunClassmateInteraction(true); break;
      case Kind::FollowStudent: activity = RunFollowStudent(); break;
      case Kind::SitAtPublicSeat: activity = RunSitAtPublicSeat(); break;
      case Kind::GoHome: activity = RunGoHome(); break;
      case Kind::StalkPlayer:
      case Kind::StalkPlayerOptionally:
      case Kind::StalkFollowStudent: activity = RunStalking(); break;
      default: activity = WaitOutWindow(); break;
    }
    // The activity runs as a routine of its own and the runner waits for it to return. Activities
    // leave by themselves when their window closes, so the runner does not have to stop them.
    hv::RoutineHandle running = startRoutine(std::move(activity));
    co_await running;
    runner_.inActivity = false;

    auto closes = [this, s, e] { return !inWindowMinus(s, e); };
    // An activity that returns early must not bring the next entry forward, so the rest of the
    // window is waited out first. A flight from school or a report run is likewise dealt with only
    // after that.
    co_await hv::WaitUntil(closes);
    if (fleeingSchoolSpooked) {
      // Running out of school, it will not come back to its seat.
      LeaveSeat();
      runner_.finished = true;
      co_return;
    }
    if (isRunningToTeacherToReportCrime) {
      auto reported = [this] { return !isRunningToTeacherToReportCrime; };
      co_await hv::WaitUntil(reported);
    }
    // A route's last waypoint already released the agent; only a walk cut short is reset.
    if (runner_.kind != Kind::MultipleDestinations || (thisAI && thisAI->hasPath())) ResetNPC();
  }
  runner_.finished = true;
}

// An activity is left in the minute its window closes, the same minute in which the tracker
// moves on, so the next entry's place is headed for at once.

hv::Routine Interactable::WaitOutWindow() {
  const int s = runner_.start, e = runner_.end;
  // WaitOutWindow serves the kinds of event that have no activity of their own: the NPC is given
  // no orders until the window closes.
  auto closes = [this, s, e] { return !inWindowMinus(s, e); };
  co_await hv::WaitUntil(closes);
}

hv::Routine Interactable::RunMultipleDestinations() {
  const int s = runner_.start, e = runner_.end;
  // A copy of the route, so the loop does not depend on runner_ while it is suspended.
  const std::vector<Destinations> route = runner_.route;
  for (;;) {
    if (!inWindowMinus(s, e)) co_return;
    if (isDisturbedNow()) {
      auto calm = [this, s, e] { return !isDisturbedNow() || !inWindowMinus(s, e); };
      co_await hv::WaitUntil(calm);
      continue;
    }
    if (route.empty()) {
      // Nothing to walk (the all-zero alternative entry): the NPC stays where it is.
      auto closes = [this, s, e] { return !inWindowMinus(s, e); };
      co_await hv::WaitUntil(closes);
      co_return;
    }
    bool closed = false;
    for (std::size_t d = 0; d < route.size(); ++d) {
      runner_.destination = static_cast<int>(d);
      if (isDisturbedNow()) {
        // The waypoint it was headed for is given up.
        auto calm = [this, s, e] { return !isDisturbedNow() || !inWindowMinus(s, e); };
        co_await hv::WaitUntil(calm);
        // Moves on to the next waypoint rather than retrying this one: disturbed before index 1 of
        // a four-point route, the NPC carries on with index 2. If the window closed meanwhile, the
        // walk is left after the next waypoint's waits or at the end of the route.
        continue;
      }
      if (thisAI) thisAI->setDestination(route[d].destination);
      co_await hv::WaitRealSeconds(kRouteSetOffWait);
      const hv::Vec3 waypoint = route[d].destination;
      auto there = [this, s, e, waypoint] {
        // Arrival is judged by where the agent is actually heading, which differs from the
        // waypoint if something redirected it on the way. The waypoint serves as the target when
        // there is no agent.
        return IsNPCCloseToTargetPosition(thisAI ? thisAI->destination() : waypoint) || !inWindowMinus(s, e);
      };
      co_await hv::WaitUntil(there);
      co_await hv::WaitRealSeconds(kRouteWaypointWait);
      if (!inWindowMinus(s, e)) {
        closed = true;
        break;
      }
      bool near = IsNPCCloseToTargetPosition(thisAI ? thisAI->destination() : waypoint);
      // Nearness is measured again because the NPC may have been moved during the pause. The agent
      // is released only if nothing has taken the NPC over, or a stop imposed by a conversation
      // would be undone.
      if (near && !isTalkingWithPlayer && !isFollowingPlayer && !isDistracted && !isSpooked) AIStop(false);
    }
    if (closed || !inWindowMinus(s, e)) co_return;
    // The route starts over from its first waypoint.
  }
}

hv::Routine Interactable::RunStayAtOneLocation(bool heartBroken) {
  const int s = runner_.start, e = runner_.end;
  if (runner_.route.empty()) {
    auto closes = [this, s, e] { return !inWindowMinus(s, e); };
    co_await hv::WaitUntil(closes);
    co_return;
  }
  const hv::Vec3 place = runner_.route.front().destination;
  const float reach = heartBroken ? kHeartBrokenArrival : kPlaceArrival;
  const bool smokes = currentPath && currentPath->isSmoking;
  // Each pass starts from the present state: wait if busy, walk if away, and take up the activity
  // only when there and free. Any interruption leads back to the top, so the pose is set again
  // after a talk and the walk repeated if the NPC was moved away.
  for (;;) {
    if (!inWindowMinus(s, e)) co_return;
    auto free = [this, s, e] { return !isBusyNow() || !inWindowMinus(s, e); };
    if (!arrivedAt(place, reach)) {
      if (isBusyNow()) {
        co_await hv::WaitUntil(free);
        continue;
      }
      if (thisAI) thisAI->setDestination(place);
      auto walked = [this, s, e, place, reach] { return arrivedAt(place, reach) || isBusyNow() || !inWindowMinus(s, e); };
      co_await hv::WaitUntil(walked);
      continue;
    }
    if (isBusyNow()) {
      co_await hv::WaitUntil(free);
      continue;
    }
    if (heartBroken) {
      AIStop(true);
      if (anim) anim->crossFade("SitBroken", kCrossFadeTime);
    } else if (smokes) {
      isSmoking = true;
      DrawCigarInHands(true);
      if (anim) anim->crossFade("Smoke", kCrossFadeTime);
    }
    // Being moved out of reach ends the stay as well, and the next pass sends the NPC back to its
    // place.
    auto stay = [this, s, e, place, reach] { return !inWindowMinus(s, e) || !arrivedAt(place, reach) || isBusyNow(); };
    co_await hv::WaitUntil(stay);
  }
}

hv::Routine Interactable::RunClassTime() {
  const int s = runner_.start, e = runner_.end;
  for (;;) {
    if (!inWindowMinus(s, e)) co_return;
    DrawNotebookInHands(false);
    hv::GameObject* desk = schoolDesk.live();
    if (!desk) {
      // Desks are handed out shortly after spawning; until then the NPC waits where it is.
      auto assigned = [this, s, e] { return schoolDesk.alive() || !inWindowMinus(s, e); };
      co_await hv::WaitUntil(assigned);
      continue;
    }
    // The wait below is tied to this particular desk. If it is destroyed, the wait ends and the
    // next pass looks schoolDesk up again.
    hv::Ref<hv::GameObject> deskRef = schoolDesk;
    const float d = hv::Vec3::distance(transform().position(), desk->transform().position());
    // Walking is ordered only while the NPC is free, not yet sitting and too far away. The wait
    // then asks for both nearness and isSitting, so merely reaching the desk does not end it.
    if (!isBusyNow() && !isSitting && d > kPlaceArrival) {
      if (thisAI) thisAI->setDestination(desk->transform().position());
      auto seated = [this, s, e, deskRef] {
        auto* dk = deskRef.live();
        bool atDesk = dk && isSitting && hv::Vec3::distance(transform().position(), dk->transform().position()) <= kPlaceArrival;
        return !dk || atDesk || isEngaged() || !inWindowMinus(s, e) || isDisturbedNow();
      };
      co_await hv::WaitUntil(seated);
      continue;
    }
    // This routine waits for isSitting to be set elsewhere and gets past this point only when it
    // is. An NPC that is free and at its desk but not yet sitting comes round again on a later
    // frame until it is.
    if (!isSitting || d > kPlaceArrival || isBusyNow()) {
      auto free = [this, s, e] { return !isBusyNow() || !inWindowMinus(s, e); };
      co_await hv::WaitUntil(free);
      continue;
    }
    SitState(true);
    auto interrupted = [this, s, e] { return isEngaged() || !inWindowMinus(s, e) || isDisturbedNow(); };
    co_await hv::WaitUntil(interrupted);
  }
}

hv::Routine Interactable::RunClassmateInteraction(bool stalking) {
  const int s = runner_.start, e = runner_.end;
  // The meeting works through isAtThePlace on both NPCs: each raises its own flag on arrival and
  // reads the other's. With stalking set, the NPC reads the other's flag but leaves its own alone,
  // so its presence is not announced.
  if (currentPath) FindClassmate(currentPath->npcName);
  SitState(false);
  if (runner_.route.empty()) {
    auto closes = [this, s, e] { return !inWindowMinus(s, e); };
    co_await hv::WaitUntil(closes);
    co_return;
  }
  const hv::Vec3 place = runner_.route.front().destination;
  auto arrived = [this, place] { return arrivedAt(place, kPlaceArrival); };
  for (;;) {
    if (!inWindowMinus(s, e)) co_return;
    if (!arrived()) {
      if (isEngaged()) {
        auto free = [this, s, e] { return !isEngaged() || !inWindowMinus(s, e); };
        co_await hv::WaitUntil(free);
        continue;
      }
      if (isDisturbedNow()) {
        auto calm = [this, s, e] { return !isDisturbedNow() || !inWindowMinus(s, e); };
        co_await hv::WaitUntil(calm);
        continue;
      }
      AIStop(false);
      // Lowered before setting off, so a partner waiting or talking at the meeting place sees that
      // this NPC is not there.
      if (!stalking) isAtThePlace = false;
      if (thisAI) thisAI->setDestination(place);
      co_await hv::WaitSeconds(kMeetingSetOffWait);
      auto walked = [this, s, e, arrived] { return arrived() || isEngaged() || !inWindowMinus(s, e) || isDisturbedNow(); };
      co_await hv::WaitUntil(walked);
      continue;
    }
    if (isTalkingWithPlayer || isFollowingPlayer || isSpooked) {
      if (!stalking) {
        isAtThePlace = false;
        if (anim) anim->setBool("IsTalkingToNPC", false);
      }
      // Ends when the tracker moves to another entry, not at this window's end. The test at the
      // top of the loop then decides whether to leave.
      auto back = [this] { return !(isTalkingWithPlayer || isFollowingPlayer || isSpooked) || entryHasChanged(); };
      co_await hv::WaitUntil(back);
      continue;
    }
    hv::Ref<Interactable> mateRef = classmateInteractionNPC;
    Interactable* mate = mateRef.live();
    if (!mate) {
      if (isSpooked) {
        auto calm = [this, s, e] { return !isSpooked || !inWindowMinus(s, e); };
        co_await hv::WaitUntil(calm);
        continue;
      }
      if (stalking && anim) anim->crossFade("WaitingSomeone", kCrossFadeTime);
      // Without a partner the NPC stays where it is. Only a stalking one gets the waiting pose;
      // the other kind keeps whatever animation it has.
      auto alone = [this, s, e, arrived] {
        return !inWindowMinus(s, e) || !arrived() || CheckIfActivePathEquals(Kind::ClassTime) || isTalkingWithPlayer || isSpooked;
      };
      co_await hv::WaitUntil(alone);
      continue;
    }
    // Raised before the partner's flag is read, so two NPCs meeting each other cannot both miss
    // the arrival. The first raises its flag, finds the partner absent and waits. The second
    // raises its own, sees the first and starts talking, and the first wakes from mateArrives and
    // joins in.
    if (!stalking) isAtThePlace = true;
    if (mate->isAtThePlace && !isBusyNow()) {
      if (anim) {
        anim->crossFade(stalking ? "StalkingCharacter" : "Talking1", kCrossFadeTime);
        if (!stalking) anim->setBool("IsTalkingToNPC", true);
      }
      turnToTarget = mate->gameObject().ref();
      // The talk stops as soon as the partner lowers its flag, disappears or this NPC becomes
      // busy. The next pass then works out afresh whether to wait, walk or talk.
      auto talked = [this, s, e, arrived, mateRef] {
        auto* m = mateRef.live();
        return !inWindowMinus(s, e) || !arrived() || CheckIfActivePathEquals(Kind::ClassTime) || !m || !m->isAtThePlace || isBusyNow();
      };
      co_await hv::WaitUntil(talked);
      continue;
    }
    if (!stalking && anim) anim->setBool("IsTalkingToNPC", false);
    if (isSpooked) {
      auto calm = [this] { return !isSpooked; };
      co_await hv::WaitUntil(calm);
      continue;
    }
    auto released = [this] {
      return !(isTalkingWithPlayer || isDistracted || isInvolvedInSecondaryAction || isFollowingPlayer) || entryHasChanged();
    };
    auto mateArrives = [this, mateRef] {
      auto* m = mateRef.live();
      return !m || m->isAtThePlace || isBusyNow() || entryHasChanged();
    };
    if (!stalking) {
      // A partner already present at this point means this NPC is busy, or the talk above would
      // have begun. It lowers its flag so the partner stops talking to it, and the next pass
      // raises it again once the NPC is free and still at the place.
      if (mate->isAtThePlace || isBusyNow()) {
        isAtThePlace = false;
        co_await hv::WaitUntil(released);
        continue;
      }
      turnToTarget.reset();
      if (anim) anim->crossFade("WaitingSomeone", kCrossFadeTime);
      co_await hv::WaitUntil(mateArrives);
      continue;
    }
    if (mate->isAtThePlace) {
      if (anim) anim->crossFade("WaitingSomeone", kCrossFadeTime);
      co_await hv::WaitUntil(released);
      continue;
    }
    turnToTarget.reset();
    if (anim) anim->crossFade("WaitingSomeone", kCrossFadeTime);
    // Unlike mateArrives, this wait is not broken off when the NPC becomes busy, only by the
    // character arriving or vanishing or by a change of entry.
    auto characterArrives = [this, mateRef] {
      auto* m = mateRef.live();
      return !m || m->isAtThePlace || entryHasChanged();
    };
    co_await hv::WaitUntil(characterArrives);
  }
}

hv::Routine Interactable::RunFollowStudent() {
  const int s = runner_.start, e = runner_.end;
  // Looked up once by name when the activity starts. A student who is not found, or who is
  // destroyed later, is not searched for again and the rest of the window is waited out.
  hv::GameObject* followed = currentPath ? engine().find(currentPath->npcName) : nullptr;
  npcFollowedByThisNpc = hv::Ref<Interactable>(followed ? followed->getComponent<Interactable>() : nullptr);
  hv::Ref<hv::GameObject> followedRef = followed ? followed->ref() : hv::Ref<hv::GameObject>();
  for (;;) {
    if (!inWindowMinus(s, e)) co_return;
    if (hv::GameObject* target = followedRef.live()) {
      if (isShocked || isSpooked) {
        // Following is dropped while the NPC is shocked or spooked, so it is not pulled along
        // behind the student. The target is set again on the first pass after it calms down.
        followTarget.reset();
        auto calm = [this, s, e] { return !inWindowMinus(s, e) || (!isSpooked && !isShocked); };
        co_await hv::WaitUntil(calm);
        continue;
      }
      followTarget = target->ref();
      auto lost = [this, s, e, followedRef] { return isSpooked || isShocked || !inWindowMinus(s, e) || !followedRef.alive(); };
      co_await hv::WaitUntil(lost);
      continue;
    }
    followTarget.reset();
    auto closes = [this, s, e] { return !inWindowMinus(s, e); };
    co_await hv::WaitUntil(closes);
  }
}

hv::Routine Interactable::RunSitAtPublicSeat() {
  const int s = runner_.start, e = runner_.end;
  const int bench = currentPath ? currentPath->benchID : -1;
  hv::Ref<hv::GameObject> seatRef;
  // An index out of range leaves the reference empty, and the NPC then waits out the window. With
  // three public seats, benchID 2 is the last that finds one, while 3 and -1 find none.
  if (bench >= 0 && static_cast<std::size_t>(bench) < publicSeats.size()) seatRef = publicSeats[static_cast<std::size_t>(bench)];
  auto occupied = [this] { return IsNPCInterruptedAnyWayPossible(); };
  for (;;) {
    if (!inWindowMinus(s, e)) co_return;
    hv::GameObject* seat = seatRef.live();
    if (!seat) {
      auto closes = [this, s, e] { return !inWindowMinus(s, e); };
      co_await hv::WaitUntil(closes);
      co_return;
    }
    // The place is taken when the NPC sets off, so two NPCs never head for the same one, and
    // kept while it is taken over, so it comes back to it (and to its lunch box) afterwards.
    PlaceToSit* place = FreePlaceOn(*seat);
    if (place && place != placeTaken.live()) {
      // The old place is given up before the new one is taken, so the NPC does not hold two and
      // block another sitter.
      LeaveSeat();
      place->Take(*this);
      placeTaken = place->self<PlaceToSit>();
    }
    targetSitPlace = place ? place->gameObject().ref() : hv::Ref<hv::GameObject>();
    // With no place free the NPC still walks to the seat itself, where it can wait for one.
    const hv::Vec3 pos = place ? place->SitPosition() : seat->transform().position();
    if (!arrivedAt(pos, kSeatArrival)) {
      if (occupied()) {
        auto free = [this, s, e, occupied] { return !occupied() || !inWindowMinus(s, e); };
        co_await hv::WaitUntil(free);
        continue;
      }
      if (thisAI) thisAI->setDestination(pos);
      auto walked = [this, s, e, pos, occupied] { return occupied() || arrivedAt(pos, kSeatArrival) || !inWindowMinus(s, e); };
      co_await hv::WaitUntil(walked);
      continue;
    }
    if (!place) {
      // Every place is held by others: it waits beside the seat for one to come free.
      if (isSitting) SitState(false);
      hv::Ref<hv::GameObject> waitingAt = seatRef;
      // Asks for a free place on each check and takes none here. Taking it is left to the next
      // pass, so a place goes through the same Take and placeTaken steps however it was found.
      auto freed = [this, s, e, waitingAt] {
        hv::GameObject* st = waitingAt.live();
        return !st || FreePlaceOn(*st) || !inWindowMinus(s, e);
      };
      co_await hv::WaitUntil(freed);
      continue;
    }
    if (occupied()) {
      // The NPC gets up but keeps its hold on the place, so FreePlaceOn hands back the same one
      // when it is free again.
      SitState(false);
      auto free = [this, s, e] { return !IsNPCInterruptedAnyWayPossible() || !inWindowMinus(s, e); };
      co_await hv::WaitUntil(free);
      continue;
    }
    NPCSit(&place->gameObject());
    // Remembers which place this sitting belongs to. If placeTaken is cleared or comes to point to
    // another place, the comparison below fails and the search starts over.
    hv::Ref<PlaceToSit> held = placeTaken;
    // A reset or a freeze gives the place back; the NPC then looks for one again.
    auto stood = [this, s, e, occupied, held] {
      return occupied() || !inWindowMinus(s, e) || !placeTaken.live() || placeTaken.get() != held.get();
    };
    co_await hv::WaitUntil(stood);
  }
}

hv::Routine Interactable::RunGoHome() {
  const int s = runner_.start, e = runner_.end;
  isGoingHome = true;
  hv::Ref<hv::GameObject> exitRef = goHomeNpcGO;
  // A witness spooked for the rest of the day, or one guarding what it found, still leaves at the
  // day's end; only a reaction, errand or chase under way holds it back.
  auto occupied = [this] {
    return isShocked || (isDistracted && !isGuardingFinding) || isInvolvedInSecondaryAction || isFollowingPlayer ||
           isRunningToATarget || isTalkingWithPlayer;
  };
  for (;;) {
    if (!inWindowMinus(s, e)) co_return;
    // Guarding is what may keep isDistracted set, which is why occupied() ignores it for a guard.
    // Once nothing else holds the NPC, both flags are dropped and it is reset, as the guard had
    // left its agent stopped.
    if (isGuardingFinding && !occupied()) {
      isGuardingFinding = false;
      isDistracted = false;
      ResetNPC();
    }
    hv::GameObject* exit = exitRef.live();
    if (!exit) {
      auto closes = [this, s, e] { return !inWindowMinus(s, e); };
      co_await hv::WaitUntil(closes);
      co_return;
    }
    const hv::Vec3 pos = exit->transform().position();
    if (!arrivedAt(pos, kExitArrival)) {
      if (occupied()) {
        auto free = [occupied] { return !occupied(); };
        co_await hv::WaitUntil(free);
        continue;
      }
      if (thisAI) thisAI->setDestination(pos);
      // The exit's trigger takes the NPC out of the day when it walks in.
      auto walking = [this, s, e, pos, occupied] { return occupied() || !inWindowMinus(s, e) || arrivedAt(pos, kExitArrival); };
      co_await hv::WaitUntil(walking);
      continue;
    }
    // Having arrived, the NPC gets no further orders. If it is pushed out of reach or occupied,
    // the next pass sends it to the exit again or waits.
    auto atExit = [this, s, e, pos, occupied] { return occupied() || !inWindowMinus(s, e) || !arrivedAt(pos, kExitArrival); };
    co_await hv::WaitUntil(atExit);
  }
}

hv::Routine Interactable::RunStalking() {
  const int s = runner_.start, e = runner_.end;
  // The stalking itself runs beside this routine, which does nothing but keep the time.
  // StalkFollowStudent gets the process for students and the two player kinds share the other.
  hv::RoutineHandle stalking = startRoutine(runner_.kind == Kind::StalkFollowStudent ? StalkStudentProcess() : StalkProcess());
  auto closes = [this, s, e] { return !inWindowMinus(s, e); };
  co_await hv::WaitUntil(closes);
  // Cleared here because a routine stopped from outside does not get to run its own closing steps,
  // and the flags would carry over into the next entry.
  isStalking = false;
  doesSeeTarget = false;
  // Stopped now rather than at its next look, so it never steers the NPC in the next entry.
  stopRoutine(stalking);
}
