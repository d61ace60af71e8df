// A killing nobody sees, then class, played as a player does it: at 8:05 a weak student stands
// alone in the player's classroom; the player takes the tool in hand, holds the interaction key
// behind the student, leaves the body where it fell, walks to the own desk and at 8:10 holds the
// key there. The evidence stops the class: the after-classes screen and the police's
// investigation are pressed through with the gamepad's A button alone, and the day ends in the
// evening at home or in the arrest. In the police-call variant a responsible teacher comes upon
// the body first and calls the police, who arrive at the end of their countdown.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "crime/AfterClassesScreen.h"
#include "crime/PoliceArrivalTimerScript.h"
#include "crime/PoliceInvestigationScreenScript.h"
#include "npc/Interactable.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/core/Scene.h"
#include "player/InteractionScript.h"

namespace {

using namespace scenariokit;

enum class Variant { Class, PoliceCall };

constexpr int kSpawnTime = 805;
const std::string kHome = "GirlRoom";
// Out on the grounds behind the school, where the teacher by the body cannot see the player.
const hv::Vec3 kOutOfSight{48, 0, 95};
constexpr int kClassHour = 8, kClassMinute = 10;
// The victim stands in the aisle behind the own desk, facing away from it, so the player behind
// it stands where the walk to the desk is two steps.
constexpr float kVictimBehindDesk = 2.6f;
constexpr float kDeskReach = 0.7f;
constexpr double kMostHoldSeconds = 3.0;
constexpr int kMostPresses = 24;
// The frames a screen's step stays before the press: time for the eye, not for the game.
constexpr int kLookFrames = 10;
constexpr double kEveningLookSeconds = 1.5;
// A day with a chase across the school and the police's three minutes.
constexpr double kTimeLimit = 600;

// A weak student not in the school today, else any weak student: the index to spawn.
int weakStudentIndex(GameScript& hub) {
  int fallback = -1;
  for (std::size_t i = 0; i < hub.studentInformation.size(); ++i) {
    const auto& def = hub.studentInformation[i].NPC;
    if (!def || def->selfDefense != NPCScript::SelfDefense::Weak) continue;
    bool present = false;
    for (auto& r : hub.listofnpcs)
      if (Interactable* n = r.live(); n && n->npc && n->npc->npcName == def->npcName) present = true;
    if (!present) return static_cast<int>(i);
    if (fallback < 0) fallback = static_cast<int>(i);
  }
  return fallback;
}

std::string hhmm(int worldTime) { return fmt::format("{:04d}", worldTime); }

hv::Routine play(hv::Scenario* s, std::string toolName, Variant variant) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  hv::RoutineHandle note = s->startRoutine(closeRivalNote(s));
  co_await note;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;

  s->expect(fmt::format("the clock at {}", hhmm(kSpawnTime)));
  auto spawnTime = [&e] { return clock(e) && clock(e)->worldTime >= kSpawnTime; };
  co_await hv::WaitUntil(spawnTime);
  GameScript* hub = GameScript::Singleton(e);
  hv::Ref<GameScript> school(hub);
  hv::GameObject* desk = e.findWithTag("PlayerDesk");
  if (!hub || !desk) {
    s->fail("no school or no desk for the played character");
    co_return;
  }
  hv::Ref<hv::GameObject> deskRef = desk->ref();

  // Fixture: nobody looks, so the police learn of the killing from what it left behind.
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live()) n->disableVision = true;

  const int index = weakStudentIndex(*hub);
  if (index < 0) {
    s->fail("no weak student to spawn");
    co_return;
  }
  const hv::Vec3 deskAt = desk->transform().position();
  const hv::Vec3 deskFwd = desk->transform().forward();
  Interactable* spawned = hub->SpawnASpecificCharacter(index, deskAt, false, true);
  if (!spawned) {
    s->fail("the weak student could not be spawned");
    co_return;
  }
  spawned->disableVision = true;
  hv::Ref<Interactable> victim = spawned->self<Interactable>();
  const hv::Vec3 aisle = deskAt - hv::Vec3{deskFwd.x, 0, deskFwd.z}.normalized() * kVictimBehindDesk;
  if (!standNpc(*spawned, {aisle.x, 0.0f, aisle.z}, deskFwd * -1.0f)) {
    s->fail("no walkable spot in the classroom for the victim");
    co_return;
  }

  hv::RoutineHandle take = s->startRoutine(takeToolInHand(s, toolName));
  co_await take;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  hv::RoutineHandle attack = s->startRoutine(attackFromBehind(s, victim, "student"));
  co_await attack;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  auto attackOver = [&e, victim] {
    InteractionScript* h = hands(e);
    return h && !h->isKillingAPerson && h->CanInteract && (!victim.live() || victim->isDead);
  };
  co_await hv::WaitUntil(attackOver);

  PoliceArrivalTimerScript* timer = PoliceArrivalTimerScript::Singleton(e);
  if (variant == Variant::PoliceCall) {
    Interactable* teacher = nullptr;
    for (auto& r : hub->teacherslist)
      if (Interactable* t = r.live(); t && !t->isDead && t->npc && t->npc->personality == NPCScript::Personality::Responsible) {
        teacher = t;
        break;
      }
    if (!teacher || !timer) {
      s->fail("no responsible teacher or no police countdown in the school");
      co_return;
    }
    // Fixture: the teacher passes by the body, looking at it.
    const hv::Vec3 body = victim->transform().position();
    bool near = false;
    for (const hv::Vec3& off : {hv::Vec3{0, 0, 2.5f}, hv::Vec3{2.5f, 0, 0}, hv::Vec3{-2.5f, 0, 0}, hv::Vec3{0, 0, -2.5f}})
      if (standNpc(*teacher, body + off, off * -1.0f)) {
        near = true;
        break;
      }
    if (!near) {
      s->fail("the teacher could not be put by the body");
      co_return;
    }
    // Fixture: the player waits for the police out of the teacher's sight.
    placePlayer(e, kOutOfSight, {0, 0, 1});
    teacher->disableVision = false;
    s->expect("the teacher to call the police on the body");
    auto called = [timer] { return timer->IsRunning(); };
    co_await hv::WaitUntil(called);
    s->setField("police_called", hhmm(clock(e)->worldTime));
    s->expect("the police to arrive at the end of the countdown");
    auto arrived = [timer, &e] { return !timer->IsRunning() || (GameScript::Singleton(e) && GameScript::Singleton(e)->policeInvestigating); };
    co_await hv::WaitUntil(arrived);
    s->setField("police_arrived", hhmm(clock(e)->worldTime));
  } else {
    // Fixture: the player turns from the body to the aisle behind the own chair, as in the walk
    // to class from the door.
    placePlayer(e, deskAt - hv::Vec3{deskFwd.x, 0, deskFwd.z}.normalized() * 2.0f, deskFwd);
    co_await hv::NextFrame();
    s->expect("the player reaching the own desk");
    InteractionScript* h = hands(e);
    auto atDesk = [h, deskRef] { return h && h->ClosestInteractableTransform() == deskRef.get(); };
    hv::RoutineHandle walk = s->startRoutine(walkTo(s, deskRef, kDeskReach, atDesk));
    co_await walk;
    if (!atDesk()) {
      hv::GameObject* c = h ? h->ClosestInteractableTransform() : nullptr;
      s->fail(fmt::format("the walk ended without the desk in reach (closest {} at {}, clock {})", c ? c->name() : "none",
                          c ? hv::Vec3::distance(c->transform().position(), player(e)->transform().position()) : -1.0f,
                          clock(e)->worldTime));
      co_return;
    }
    // The hold at 8:10, however long the walk took.
    clock(e)->SetTime(kClassHour, kClassMinute);
    s->expect("holding the interaction key at the desk stopping the class for the police");
    dev.setKey(hv::Key::Q, true);
    const double until = e.time().unscaledTime + kMostHoldSeconds;
    auto stopped = [school, &e, until] { return (school.live() && school->policeInvestigating) || e.time().unscaledTime > until; };
    co_await hv::WaitUntil(stopped);
    dev.setKey(hv::Key::Q, false);
    if (!school.live() || !school->policeInvestigating) {
      s->fail("sitting down did not stop the class for the police");
      co_return;
    }

    AfterClassesScreen* screen = e.findObjectOfType<AfterClassesScreen>(true);
    if (!screen) {
      s->fail("the school has no after-classes screen");
      co_return;
    }
    int presses = 0;
    hv::RoutineHandle through = s->startRoutine(pressThroughAfterClasses(s, hv::Ref<AfterClassesScreen>(screen), false, &presses));
    co_await through;
  }

  // The investigation, pressed through a step at a time.
  PoliceInvestigationScreenScript* police = PoliceInvestigationScreenScript::Singleton(e);
  if (!police) {
    s->fail("the school has no investigation screen");
    co_return;
  }
  hv::Ref<PoliceInvestigationScreenScript> screen(police);
  s->expect("the investigation screen to start");
  auto started = [screen] { return screen.live() && screen->IsStarted(); };
  co_await hv::WaitUntil(started);
  std::vector<std::string> steps;
  for (InvestigationStepType step : screen->investigationSteps) steps.push_back(InvestigationStepName(step));
  s->setField("investigation", fmt::format("{}", fmt::join(steps, ",")));
  const bool arrested = screen->staging.results.playerArrested;
  s->setField("arrested", arrested ? "1" : "0");

  // The day is committed (or not) while the school is still loaded; the handler keeps the rest.
  int presses = 0;
  bool committed = false;
  auto overOrReady = [screen, school, &committed] {
    if (school.get() && school.get()->dayCommitted) committed = true;
    if (!school.live() || !screen.live() || screen->investigationEnd) return true;
    return screen->readyForNextStep;
  };
  while (presses < kMostPresses) {
    s->expect(fmt::format("investigation step {} ready for the press", presses + 1));
    co_await hv::WaitUntil(overOrReady);
    if (!school.live() || !screen.live() || screen->investigationEnd) break;
    for (int f = 0; f < kLookFrames; ++f) co_await hv::NextFrame();
    hv::RoutineHandle tap = s->startRoutine(tapGamepadSouth(s));
    co_await tap;
    ++presses;
  }

  if (arrested) {
    s->expect("the game-over screen after the arrest");
    auto over = [school, &committed] {
      if (school.get() && school.get()->dayCommitted) committed = true;
      return school.live() && school->DayHasEnded();
    };
    co_await hv::WaitUntil(over);
    s->setField("ending", "gameover:Arrested");
  } else {
    s->expect("the evening at home");
    auto home = [school, &e, &committed] {
      if (school.get() && school.get()->dayCommitted) committed = true;
      return !school.get() && e.activeScene().name() == kHome;
    };
    co_await hv::WaitUntil(home);
    s->setField("ending", "evening");
    // A moment in the room, so the window shows the evening rather than the load's first frame.
    co_await hv::WaitRealSeconds(kEveningLookSeconds);
  }
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(e);
  s->setField("day_committed", committed ? "1" : "0");
  s->setField("committed_dead", handler ? std::to_string(handler->deadstudentsList.size()) : "-");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(smashKillThenClass, "smash-kill-then-class",
                     "at 8:05 smash a weak student from behind with the bat in the empty classroom, sit down at 8:10: the police "
                     "find the body but nothing links it to the player, and the day ends at home",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, "BaseballBat", Variant::Class); });
HV_REGISTER_SCENARIO(knifeKillThenClass, "knife-kill-then-class",
                     "at 8:05 stab a weak student from behind in the empty classroom, sit down at 8:10: the bloody clothes and "
                     "the prints on the knife get the player arrested",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, "Knife", Variant::Class); });
HV_REGISTER_SCENARIO(bodyFoundPoliceCall, "body-found-police-call",
                     "as smash-kill-then-class, but a responsible teacher comes upon the body and calls the police, who arrive "
                     "three minutes later",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, "BaseballBat", Variant::PoliceCall); });
