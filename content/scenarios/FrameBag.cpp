// The player frames a student: puts on the gloves lying at the back of the classroom, takes
// the bloody knife in hand (no prints with the gloves on) and slips it into a student's bag by
// the desk, where nobody is near.
#include <fmt/format.h>

#include <limits>

#include "content/scenarios/ScenarioKit.h"
#include "core/InGameTime.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "player/Bag.h"
#include "player/Gloves.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"

namespace {

using namespace scenariokit;

constexpr float kStartDistance = 2.5f;
constexpr float kReach = 0.8f;

template <class T>
T* nearestTo(hv::Engine& e, const hv::Vec3& from) {
  T* best = nullptr;
  float bestSqr = std::numeric_limits<float>::max();
  for (T* t : e.findObjectsOfType<T>()) {
    const float d = (t->transform().position() - from).sqrLength();
    if (d < bestSqr) {
      best = t;
      bestSqr = d;
    }
  }
  return best;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);  // past the morning's note

  // The lost pair at the back of a classroom, and the bag by the nearest desk.
  Gloves* gloves = nullptr;
  for (Gloves* g : e.findObjectsOfType<Gloves>())
    if (!gloves || g->transform().position().z < gloves->transform().position().z) gloves = g;
  Bag* bag = gloves ? nearestTo<Bag>(e, gloves->transform().position()) : nullptr;
  auto tools = ListOfTools::load(e);
  ToolRef knife = tools ? tools->byName("Knife") : nullptr;
  if (!gloves || !bag || !bag->bagOwner || !knife) {
    s->fail("no gloves, no student's bag with an owner or no knife in the school");
    co_return;
  }
  // Fixture: the knife of an earlier kill, bloody and wiped of prints, in the second slot.
  hands(e)->AssignSlotFromSave(1, knife, true, false);
  const hv::Vec3 at = gloves->transform().position();
  placePlayer(e, {at.x + kStartDistance, 0.0f, at.z}, {-1, 0, 0});
  co_await hv::NextFrame();

  s->expect("the player to walk to the gloves and put them on");
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, gloves->gameObject().ref(), kReach));
  co_await walk;
  dev.setKey(hv::Key::Q, true);
  auto worn = [&e] { return hands(e) && hands(e)->wearsGloves; };
  co_await hv::WaitUntil(worn);
  dev.setKey(hv::Key::Q, false);
  s->setField("gloves", gloves->gameObject().activeSelf() ? "lying" : "worn");

  s->expect("the player to walk to the student's bag");
  hv::Ref<hv::GameObject> bagObject = bag->gameObject().ref();
  hv::RoutineHandle toBag = s->startRoutine(walkTo(s, bagObject, kReach));
  co_await toBag;

  s->expect("the knife in hand");
  hv::RoutineHandle choose = s->startRoutine(tapKey(s, hv::Key::Digit2));
  co_await choose;
  auto inHand = [&e] { return hands(e) && hands(e)->ActiveSlotPublic() == 1 && hands(e)->isHoldingAWeapon; };
  co_await hv::WaitUntil(inHand);
  s->setField("prints", hands(e)->slots[1].doesHaveFingerprintsOn ? "1" : "0");

  s->expect("the bag's prompt, then the knife in the bag after holding the interaction key");
  auto prompted = [&e] { return hands(e) && hands(e)->pickUpPopUpShown && hands(e)->interactableObject.alive(); };
  co_await hv::WaitUntil(prompted);
  s->setField("prompt", fmt::format("\"{}\"", hands(e)->popUpText));
  dev.setKey(hv::Key::Q, true);
  auto framed = [bagObject] {
    hv::GameObject* g = bagObject.live();
    Bag* b = g ? g->getComponent<Bag>() : nullptr;
    return b && b->framed;
  };
  co_await hv::WaitUntil(framed);
  dev.setKey(hv::Key::Q, false);
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(e);
  s->setField("framed", registry && registry->framedCharacterOwnerName == bag->bagOwner->npcName ? "owner" : "none");
  s->setField("slots", slotsField(*hands(e)));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(frameBag, "frame-bag",
                     "put on the lost gloves, take the bloody knife in hand and hide it in a student's bag: its owner is framed", 120,
                     [](hv::Scenario& s) { return play(&s); });
