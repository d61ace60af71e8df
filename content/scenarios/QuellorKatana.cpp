// Quellor's katana as a player plays it: carrying the katana in the big tools' slot, the player
// talks to Quellor Brackley, hears his three lines and accepts; asked again, he takes the katana,
// ends the conversation and goes after the girls of the school until the curse kills him and his
// bloody katana lies on the floor.
#include <fmt/format.h>

#include <string>

#include "content/scenarios/ScenarioKit.h"
#include "content/wiring/QuestWiring.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/ToolInteractable.h"
#include "story/DialogueScript.h"
#include "story/QuestItems.h"

namespace {

using namespace scenariokit;

const std::string kQuellor = "Quellor Brackley";
constexpr hv::Vec3 kQuellorSpot{8.0f, 0.0f, -36.0f};
constexpr float kTalkDistance = 1.2f;
// His three lines of 4 s before the choice opens.
constexpr double kProposalWait = 13.0;

Interactable* npcNamed(hv::Engine& e, const std::string& name) {
  for (Interactable* n : e.findObjectsOfType<Interactable>())
    if (n->npc && n->npc->npcName == name) return n;
  return nullptr;
}

hv::Ref<hv::GameObject> interfaceButton(hv::Engine& e, const std::string& path) {
  DialogueScript* d = DialogueScript::Singleton(e);
  hv::Transform* t = d ? d->transform().find(path) : nullptr;
  return t ? t->gameObject().ref() : hv::Ref<hv::GameObject>();
}

hv::Routine press(hv::Scenario* s, std::string path, std::string what) {
  hv::RoutineHandle p = s->startRoutine(pressButtonWithKeys(s, interfaceButton(s->engine(), path), hv::Key::Tab, what, 12));
  co_await p;
}


int bloodyToolsLying(hv::Engine& e) {
  int n = 0;
  for (ToolInteractable* t : e.findObjectsOfType<ToolInteractable>()) n += t->isBloody;
  return n;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 15);
  Interactable* quellor = npcNamed(e, kQuellor);
  auto tools = ListOfTools::load(e);
  ToolRef katana = tools ? tools->byId(questitems::kKatanaToolId) : ToolRef{};
  if (!quellor || !katana || !hands(e) || !standNpc(*quellor, kQuellorSpot, {0, 0, -1})) {
    s->fail(fmt::format("no {}, no katana or no hands", kQuellor));
    co_return;
  }
  // Fixture: the katana picked up earlier, kept where the big tools go.
  hands(e)->AssignSlotFromSave(InteractionScript::kHandsSlot, katana, false, false);
  hv::Ref<Interactable> ref = quellor->self<Interactable>();
  placePlayer(e, kQuellorSpot + hv::Vec3{0, 0, -2.5f}, {0, 0, 1});
  co_await hv::NextFrame();

  hv::RoutineHandle talk = s->startRoutine(talkTo(s, ref, kTalkDistance));
  co_await talk;
  hv::RoutineHandle task = s->startRoutine(press(s, "TalkButtons/TaskButton", "Task button"));
  co_await task;
  co_await hv::WaitSeconds(kProposalWait);
  hv::RoutineHandle accept =
      s->startRoutine(press(s, std::string(QuestWiring::kTaskChoiceName) + "/" + QuestWiring::kAcceptButton, "Accept button"));
  co_await accept;
  co_await hv::WaitSeconds(2.5);
  s->expect("the katana handed over after Task");
  hv::RoutineHandle handOver = s->startRoutine(press(s, "TalkButtons/TaskButton", "Task button"));
  co_await handOver;
  auto ended = [&e] {
    DialogueScript* d = DialogueScript::Singleton(e);
    return d && !d->isTalking;
  };
  co_await hv::WaitUntil(ended);
  s->setField("katana_carried", hands(e)->DoesHaveSpecificWeapon(questitems::kKatanaToolId) ? "1" : "0");

  s->expect(fmt::format("{}'s rampage to end in the curse", kQuellor));
  // His count is read while he stands: his body may take the place of his object at the end.
  int victims = 0;
  auto dead = [ref, &victims] {
    if (ref.live()) victims = ref->rampageVictims;
    return !ref.live() || ref->isDead;
  };
  co_await hv::WaitUntil(dead);
  co_await hv::WaitSeconds(1.0);
  s->setField("rampage_victims", std::to_string(victims));
  if (victims > 10) {
    s->fail(fmt::format("the rampage took {} victims; at most ten", victims));
    co_return;
  }
  s->setField("hunter_dead", "1");
  s->setField("bloody_tools_lying", std::to_string(bloodyToolsLying(e)));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(quellorKatana, "quellor-katana",
                     "hand the katana to Quellor Brackley for his task and watch his rampage end in the curse", 400,
                     [](hv::Scenario& s) { return play(&s); });
