// The rival attacked from behind as a player does it: the morning's note about the rival closed
// with the keyboard, a tool put in the first slot and chosen with its key, the player standing
// just behind the rival, the interaction key held until the paired scene starts, and a walk away
// once it is over. The school day then runs to its end. With the knife the rival dies and bleeds;
// with the syringe it is knocked out, and nothing bleeds.
#include <fmt/format.h>

#include <string>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "ui/ReputationBarScript.h"

namespace {

using namespace scenariokit;

constexpr int kDayEnd = 1600;
constexpr double kWalkAwaySeconds = 2.0;
// A school day from the morning to its end takes some eight minutes of play.
constexpr double kTimeLimit = 900;

const char* bodyStateName(CorpsePropertiesScript::BodyState s) {
  using B = CorpsePropertiesScript::BodyState;
  switch (s) {
    case B::None: return "None";
    case B::Tranquilized: return "Tranquilized";
    case B::Dead: return "Dead";
    case B::PushedFromWindow: return "PushedFromWindow";
    case B::Suicide: return "Suicide";
    case B::Apprehended: return "Apprehended";
    case B::Burned: return "Burned";
    case B::Poisoned: return "Poisoned";
  }
  return "None";
}

// What the day left behind, as the status line reports it.
void reportTheDay(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  GameScript* hub = GameScript::Singleton(e);
  s->setField("died_today", std::to_string(hub ? hub->listOfStudentsWhoDiedThisDay.size() : 0));
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(e);
  std::string states;
  int bodies = 0;
  if (registry)
    for (auto& b : registry->corpsesOnTerritory)
      if (CorpsePropertiesScript* body = b.live()) states += (bodies++ ? "," : "") + std::string(bodyStateName(body->bodyState));
  s->setField("bodies", std::to_string(bodies));
  s->setField("body_states", states.empty() ? "-" : states);
  s->setField("hidden_bodies", std::to_string(registry ? registry->hiddenCorpsesOnTerritory.size() : 0));
  s->setField("blood_pools", std::to_string(registry ? registry->bloodPondsOnTerritory.size() : 0));
  int bloody = 0;
  if (InteractionScript* h = hands(e))
    for (const Slot& slot : h->slots) bloody += slot.DoesContainBloodyItem();
  s->setField("bloody_tools_carried", std::to_string(bloody));
  ThirdPersonCam* me = ThirdPersonCam::Singleton(e);
  s->setField("player_blood", std::to_string(me ? static_cast<int>(me->bloodSplatterlevel) : 0));
  s->setField("sanity", std::to_string(me ? static_cast<int>(me->Sanity()) : 0));
  auto* reputation = e.findObjectOfType<ReputationBarScript>(true);
  s->setField("reputation", std::to_string(reputation ? static_cast<int>(reputation->Reputation()) : 0));
}

hv::Routine play(hv::Scenario* s, std::string toolName) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;

  hv::RoutineHandle note = s->startRoutine(closeRivalNote(s));
  co_await note;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;

  hv::RoutineHandle take = s->startRoutine(takeToolInHand(s, toolName));
  co_await take;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;

  GameScript* hub = GameScript::Singleton(e);
  Interactable* rival = hub ? hub->GetRivalInteractable() : nullptr;
  if (!rival) {
    s->fail("no rival in the school");
    co_return;
  }
  hv::Ref<Interactable> victim = rival->self<Interactable>();
  // Fixture: nobody else looks, so the day runs out on what the attack left behind rather than
  // ending in a witness's report or arrest (the witnesses have their own scenarios).
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && n != rival) n->disableVision = true;

  hv::RoutineHandle attack = s->startRoutine(attackFromBehind(s, victim, "rival"));
  co_await attack;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;

  s->expect("the player to walk away");
  dev.setKey(hv::Key::W, true);
  co_await hv::WaitSeconds(kWalkAwaySeconds);
  dev.setKey(hv::Key::W, false);

  s->expect(fmt::format("the school day to reach {:04d}", kDayEnd));
  // Reported every frame, so a run stopped at the day's end by the clock shows the last state.
  while (!(clock(e) && clock(e)->worldTime >= kDayEnd)) {
    reportTheDay(s);
    co_await hv::NextFrame();
  }
  reportTheDay(s);
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(knifeKillFromBehind, "knife-kill-from-behind",
                     "close the rival's note, take the knife in hand, hold the interaction key behind the rival, walk away "
                     "and let the day run out",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, "Knife"); });
HV_REGISTER_SCENARIO(syringeKnockout, "syringe-knockout",
                     "close the rival's note, take the syringe in hand, hold the interaction key behind the rival, walk "
                     "away and let the day run out",
                     kTimeLimit, [](hv::Scenario& s) { return play(&s, "Syringe"); });
