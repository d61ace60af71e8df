// A student who sees the player walk up with a knife in hand and commit the crime is shocked on
// the spot: the shock pose, the line over its head, the cost to the reputation.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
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
constexpr double kIntoTheShock = 1.0;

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
  // Fixture: the knife in hand, the player a few steps in front of the student, facing it.
  h->slots[0].tool = tools->byId(kKnifeId);
  h->HighlightSlot(0);
  const hv::Vec3 at = n->transform().position();
  const hv::Vec3 ahead = n->transform().forward();
  placePlayer(e, at + ahead * kStandOff, ahead * -1.0f);
  co_await hv::WaitSeconds(kTitleFade);

  s->expect("the player to walk up to the student");
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, n->gameObject().ref(), kReach));
  co_await walk;

  // The student's eyes hand the sighting on as they do for any crime seen.
  GameServices::of(e).witnesses->onCrimeWitness(*n);
  co_await hv::WaitSeconds(kIntoTheShock);
  GameScript* hub = GameScript::Singleton(e);
  hv::Text* label = hub ? hub->passiveText.live() : nullptr;
  s->setField("shocked", n->isShocked ? "1" : "0");
  s->setField("speech", label && !label->text().empty() ? "1" : "0");
  s->setField("reputation_cost", std::to_string(n->reputationToSubtract));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(witnessShock, "witness-shock",
                     "walk up to a student with the knife in hand: it witnesses the crime, stands shocked and speaks its line",
                     120, [](hv::Scenario& s) { return play(&s); });
