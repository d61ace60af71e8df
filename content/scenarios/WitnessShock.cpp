// A student who sees the player walk up with a knife in hand is shocked on the spot: the
// puzzled look and question mark, the line over its head, the cost to the reputation.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"

namespace {

using namespace scenariokit;

constexpr int kKnifeId = 0;
constexpr float kStandOff = 6.0f;
// Close enough to be seen plainly, far enough that the player's back hides nothing.
constexpr float kReach = 3.0f;
// The day's title has faded by then.
constexpr double kTitleFade = 4.0;
constexpr double kIntoTheShock = 0.5;

// The student nearest the player who would stand shocked rather than give chase.
Interactable* witness(hv::Engine& e, const hv::Vec3& from) {
  GameScript* hub = GameScript::Singleton(e);
  if (!hub) return nullptr;
  Interactable* best = nullptr;
  float bestDistance = 0;
  for (auto& r : hub->listofnpcs) {
    Interactable* n = r.live();
    if (!n || n->isATeacher || !n->npc || n->npc->personality == NPCScript::Personality::Responsible) continue;
    float d = hv::Vec3::distance(n->transform().position(), from);
    if (!best || d < bestDistance) best = n, bestDistance = d;
  }
  return best;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 3);
  auto tools = ListOfTools::load(e);
  InteractionScript* h = hands(e);
  Interactable* n = h ? witness(e, h->transform().position()) : nullptr;
  if (!tools || !tools->byId(kKnifeId) || !h || !n) {
    s->fail("no knife, no hands or no student in the school");
    co_return;
  }
  // Fixture: the player a few steps in front of the student, facing it, the knife in the
  // first slot as if picked up earlier.
  const hv::Vec3 at = n->transform().position();
  const hv::Vec3 ahead = n->transform().forward();
  placePlayer(e, at + ahead * kStandOff, ahead * -1.0f);
  h->AssignSlotFromSave(0, tools->byId(kKnifeId), false, false);
  co_await hv::WaitSeconds(kTitleFade);

  s->expect("the player to walk up to the student");
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, n->gameObject().ref(), kReach));
  co_await walk;

  s->expect("the knife in hand after the first slot's key");
  hv::RoutineHandle choose = s->startRoutine(tapKey(s, hv::Key::Digit1));
  co_await choose;

  s->expect("a student to see the knife and stand shocked");
  auto anyShocked = [&e] {
    GameScript* hub = GameScript::Singleton(e);
    if (!hub) return false;
    for (auto& r : hub->listofnpcs)
      if (Interactable* m = r.live(); m && m->isShocked) return true;
    return false;
  };
  co_await hv::WaitUntil(anyShocked);
  co_await hv::WaitSeconds(kIntoTheShock);
  GameScript* hub = GameScript::Singleton(e);
  Interactable* shocked = nullptr;
  for (auto& r : hub->listofnpcs)
    if (Interactable* m = r.live(); m && m->isShocked) shocked = m;
  hv::Text* label = hub->passiveText.live();
  s->setField("shocked", shocked ? "1" : "0");
  s->setField("speech", label && !label->text().empty() ? "1" : "0");
  s->setField("reputation_cost", std::to_string(shocked ? shocked->reputationToSubtract : 0));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(witnessShock, "witness-shock",
                     "walk up to a student with the knife in hand: it sees it, stands shocked and speaks its line",
                     120, [](hv::Scenario& s) { return play(&s); });
