// A tool the player throws lies on the grounds as evidence; walked to and picked up again, it
// leaves no trace in the school's evidence registry.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/InGameTime.h"
#include "crime/PoliceInvestigationScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/ThrownItemScript.h"
#include "player/ToolInteractable.h"

namespace {

using namespace scenariokit;

// Runs the throw and pick-up as one coroutine: it starts input routines, waits on the state of the
// world rather than on fixed frames, and records the registry's size twice. The two helpers query
// the engine afresh on each call, so play can poll them while objects come and go.
constexpr int kKnifeId = 0;
constexpr float kReach = 0.8f;

// Tells a thrown tool from one merely placed in the school by its ThrownItemScript; null while
// none lies about, which is what the wait after the throw polls.
ToolInteractable* lyingThrown(hv::Engine& e) {
  for (ToolInteractable* t : e.findObjectsOfType<ToolInteractable>())
    if (t->gameObject().getComponent<ThrownItemScript>()) return t;
  return nullptr;
}

// A missing investigation singleton counts as 0, just like an empty registry.
std::size_t registeredTools(hv::Engine& e) {
  PoliceInvestigationScript* r = PoliceInvestigationScript::Singleton(e);
  return r ? r->toolsOnTerritory.size() : 0;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);
  auto tools = ListOfTools::load(e);
  InteractionScript* h = hands(e);
  if (!tools || !tools->byId(kKnifeId) || !h) {
    s->fail("no knife or no hands in the school");
    co_return;
  }
  // Fixture: the knife already in the first slot, in hand.
  h->slots[0].tool = tools->byId(kKnifeId);
  h->HighlightSlot(0);
  co_await hv::NextFrame();

  s->expect("the thrown knife registered as evidence");
  hv::RoutineHandle throwKey = s->startRoutine(tapKey(s, hv::Key::T));
  co_await throwKey;
  auto thrown = [&e] { return lyingThrown(e) != nullptr; };
  // The end of the key tap does not prove the throw; the lying object does, so the first count
  // waits for it.
  co_await hv::WaitUntil(thrown);
  s->setField("evidence_after_throw", std::to_string(registeredTools(e)));
  // It lands and rests before the walk to it.
  co_await hv::WaitSeconds(2.0);

  s->expect("the player to walk to the thrown knife");
  // Held as a Ref so the later wait can watch this very object disappear.
  hv::Ref<hv::GameObject> lying = lyingThrown(e)->gameObject().ref();
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, lying, kReach));
  co_await walk;

  s->expect("the knife picked up again by holding the interaction key");
  // Stays down across frames until the object is gone, unlike the tap that threw it.
  dev.setKey(hv::Key::Q, true);
  auto pickedUp = [lying] { return !lying.alive(); };
  co_await hv::WaitUntil(pickedUp);
  dev.setKey(hv::Key::Q, false);
  co_await hv::NextFrame();
  s->setField("evidence_after_pick_up", std::to_string(registeredTools(e)));
  s->setField("slots", slotsField(*hands(e)));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(thrownToolEvidence, "thrown-tool-evidence",
                     "throw the knife in hand, walk to it and pick it up again: evidence while it lies, none after",
                     120, [](hv::Scenario& s) { return play(&s); });
