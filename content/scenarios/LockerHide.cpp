// A body hidden in a locker as a player does it: at 9:00, while the school sits in class, the
// knife in hand behind a student in the entrance hall where no one sees, the interaction key held
// until the stab, held again on the body to pull it by the head, a walk with the movement keys to
// the fourth locker of the row, and the key held there until the body is inside. The body is out
// of sight, yet still registered evidence. One variant stops while the body hangs from the hand
// with the hide prompt on the locker.
#include <fmt/format.h>

#include <string>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/LockerHidingSpot.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/nav/NavMeshAgent.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"

namespace {

using namespace scenariokit;

enum class Until { Hidden, Pulling };

constexpr const char* kVictimName = "Cassia Wendt";
constexpr int kKnifeId = 0;
constexpr int kSceneTime = 900;
constexpr int kEndTime = 910;
constexpr int kLockerId = 3;
// In the entrance hall, four metres out from the row of lockers on its west wall, the student
// looking away from them.
const hv::Vec3 kKillSpot{-7.0f, 0.0f, -17.0f};
const hv::Vec3 kVictimFacing{1.0f, 0.0f, 0.0f};
constexpr float kBehind = 0.55f;
constexpr float kAtLocker = 0.25f;
// From the day's start: the morning, the class hour and the scene itself.
constexpr double kTimeLimit = 300;

LockerHidingSpot* lockerSpot(hv::Engine& e, int id) {
  GameScript* hub = GameScript::Singleton(e);
  if (!hub) return nullptr;
  for (auto& r : hub->lockersInScene)
    if (LockerHidingSpot* spot = r.live(); spot && spot->lockerID == id) return spot;
  return nullptr;
}

void reportBodies(hv::Scenario* s) {
  GameScript* hub = GameScript::Singleton(s->engine());
  const GameScript::BodyTally t = hub ? hub->CountBodies() : GameScript::BodyTally{};
  s->setField("bodies", std::to_string(t.bodies));
  s->setField("bodies_lying", std::to_string(t.lying));
  s->setField("bodies_in_lockers", std::to_string(t.inLockers));
}

hv::Routine play(hv::Scenario* s, Until until) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;

  s->expect(fmt::format("the note about the rival at {:04d}", GameScript::kVictimWindowTime));
  auto noteUp = [&e] {
    GameScript* hub = GameScript::Singleton(e);
    return hub && hub->victimWindowShowing;
  };
  co_await hv::WaitUntil(noteUp);
  hv::RoutineHandle closeNote =
      s->startRoutine(pressButtonWithKeys(s, hv::Ref<hv::GameObject>(e.find("VictimCloseButton")), hv::Key::Tab, "note's button"));
  co_await closeNote;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;

  s->expect(fmt::format("the clock at {:04d}", kSceneTime));
  auto atTheTime = [&e] { return clock(e) && clock(e)->worldTime >= kSceneTime; };
  co_await hv::WaitUntil(atTheTime);

  GameScript* hub = GameScript::Singleton(e);
  Interactable* victim = nullptr;
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && n->npc && n->npc->npcName == kVictimName && !n->isDead) victim = n;
  if (!victim) {
    s->fail(fmt::format("{} is not at school", kVictimName));
    co_return;
  }
  // Fixture: the hall is empty in class time; the eyes are closed as well, so the day goes on
  // from what the player left rather than from a glance through a doorway.
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live()) n->disableVision = true;
  if (!standNpc(*victim, kKillSpot, kVictimFacing)) {
    s->fail("the hall's spot is off the walkable ground");
    co_return;
  }
  const hv::Vec3 victimAt = victim->transform().position();
  placePlayer(e, victimAt - kVictimFacing * kBehind, kVictimFacing);

  auto tools = ListOfTools::load(e);
  InteractionScript* h = hands(e);
  if (!tools || !tools->byId(kKnifeId) || !h) {
    s->fail("no knife or no hands");
    co_return;
  }
  h->AssignSlotFromSave(0, tools->byId(kKnifeId), false, false);
  s->expect("the knife in hand after the first slot's key");
  hv::RoutineHandle choose = s->startRoutine(tapKey(s, hv::Key::Digit1));
  co_await choose;
  auto inHand = [&e] {
    InteractionScript* hh = hands(e);
    return hh && hh->ActiveSlotPublic() == 0 && hh->toolInform && hh->toolInform->toolID == kKnifeId;
  };
  co_await hv::WaitUntil(inHand);

  s->expect("the stab to start while the interaction key is held behind the student");
  hv::Ref<Interactable> prey = victim->self<Interactable>();
  auto stabbing = [&e, &dev, prey, victimAt] {
    InteractionScript* hh = hands(e);
    Interactable* v = prey.live();
    if (!hh) return false;
    if (hh->isKillingAPerson) return true;
    if (!v || v->isBeingKilled || v->isDead) return false;
    placePlayer(e, victimAt - kVictimFacing * kBehind, kVictimFacing);
    dev.setKey(hv::Key::Q, hh->pickUpPopUpShown && hh->popUpText == hh->attackLStr && hh->currentInteractable.live() == v);
    return false;
  };
  co_await hv::WaitUntil(stabbing);
  dev.setKey(hv::Key::Q, false);
  if (h->GetAttackingPosition(victim->transform()) != InteractionScript::AttackingDirection::FromBehind) {
    s->fail("the stab came from the student's front");
    co_return;
  }
  s->expect("the scene to end and let the player go");
  auto sceneOver = [&e] {
    InteractionScript* hh = hands(e);
    return hh && !hh->isKillingAPerson && hh->CanInteract;
  };
  co_await hv::WaitUntil(sceneOver);

  s->expect("the body pulled while the interaction key is held on it");
  auto pulling = [&e, &dev] {
    InteractionScript* hh = hands(e);
    if (!hh) return false;
    if (hh->isPullingACorpse) return true;
    dev.setKey(hv::Key::Q, hh->pickUpPopUpShown && hh->popUpText == hh->pullLStr);
    return false;
  };
  co_await hv::WaitUntil(pulling);
  dev.setKey(hv::Key::Q, false);

  LockerHidingSpot* spot = lockerSpot(e, kLockerId);
  hv::Transform* lockerRoot = spot ? spot->transform().parent() : nullptr;
  hv::Transform* frontAnchor = lockerRoot ? lockerRoot->find("Front") : nullptr;
  hv::GameObject* front = frontAnchor ? &frontAnchor->gameObject() : nullptr;
  if (!spot || !front) {
    s->fail(fmt::format("no locker {} with a front to stand at", kLockerId));
    co_return;
  }
  s->expect(fmt::format("the walk to locker {} with the body in hand", kLockerId));
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, front->ref(), kAtLocker));
  co_await walk;
  s->expect(fmt::format("the hide prompt on locker {}", kLockerId));
  hv::Ref<hv::GameObject> inside = spot->gameObject().ref();
  auto offered = [&e, inside] {
    InteractionScript* hh = hands(e);
    return hh && hh->isPullingACorpse && hh->bodyHidingSpot.is(inside.get()) && hh->pickUpPopUpShown && hh->popUpText == hh->hideCorpseLStr;
  };
  co_await hv::WaitUntil(offered);
  s->setField("pulled", "1");
  s->setField("prompt", fmt::format("\"{}\"", h->popUpText));
  if (until == Until::Pulling) {
    // A few frames more, so the window shows the body hanging as it stays.
    co_await hv::WaitRealSeconds(0.25);
    reportBodies(s);
    s->pass();
    co_return;
  }

  s->expect(fmt::format("the body in locker {} after the key is held there", kLockerId));
  hv::Ref<LockerHidingSpot> locker = spot->self<LockerHidingSpot>();
  auto hidden = [&e, &dev, locker] {
    InteractionScript* hh = hands(e);
    LockerHidingSpot* l = locker.live();
    if (!hh || !l) return false;
    if (!hh->isPullingACorpse && l->HoldsABody()) return true;
    dev.setKey(hv::Key::Q, hh->isPullingACorpse);
    return false;
  };
  co_await hv::WaitUntil(hidden);
  dev.setKey(hv::Key::Q, false);

  s->expect(fmt::format("the clock at {:04d}", kEndTime));
  while (!(clock(e) && clock(e)->worldTime >= kEndTime)) {
    reportBodies(s);
    co_await hv::NextFrame();
  }
  reportBodies(s);
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(lockerHide, "locker-hide",
                     "at 9:00 stab a student from behind in the empty entrance hall, pull the body by the head to locker 3 "
                     "and hold the key there: the body is out of sight in the locker, still evidence",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, Until::Hidden); });
HV_REGISTER_SCENARIO(lockerHidePulling, "locker-hide-pulling",
                     "the locker hide, stopped while the body hangs from the hand with the hide prompt on locker 3",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, Until::Pulling); });
