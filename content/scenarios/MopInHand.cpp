// The mop lying in the school is walked to and picked up with the interaction key: it goes to
// the hands slot and hangs from the hand with its head on the floor a step ahead. Then the
// player walks up to the nearest NPC, over whose head a question mark turns to face the camera.
#include <fmt/format.h>

#include <limits>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "crime/MopScript.h"
#include "npc/Interactable.h"
#include "npc/QuestionMarkDistractedScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "player/InteractionScript.h"
#include "player/ToolInteractable.h"
#include "player/WeaponEquipScript.h"

namespace {

using namespace scenariokit;

constexpr const char* kToolName = "Mop";
constexpr float kStartDistance = 3.0f;
constexpr float kReach = 0.8f;
constexpr float kNearNpc = 3.0f;
// The mop head counts as on the floor below this height.
constexpr float kOnFloor = 0.25f;

ToolInteractable* lyingMop(hv::Engine& e) {
  for (ToolInteractable* t : e.findObjectsOfType<ToolInteractable>())
    if (t->tool && t->tool->toolName == kToolName) return t;
  return nullptr;
}

MopScript* heldMopHead(hv::Engine& e) {
  InteractionScript* h = hands(e);
  WeaponEquipScript* equip = h ? h->weaponEquipScript.live() : nullptr;
  hv::GameObject* model = equip ? equip->GetEquippedTool() : nullptr;
  return model ? model->getComponentInChildren<MopScript>() : nullptr;
}

Interactable* nearestNpc(hv::Engine& e, const hv::Vec3& from) {
  GameScript* hub = GameScript::Singleton(e);
  Interactable* best = nullptr;
  float bestSqr = std::numeric_limits<float>::max();
  if (!hub) return nullptr;
  for (const auto& r : hub->listofnpcs)
    if (Interactable* n = r.live()) {
      const float sqr = (n->transform().position() - from).sqrLength();
      if (sqr < bestSqr) {
        best = n;
        bestSqr = sqr;
      }
    }
  return best;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;

  ToolInteractable* mop = lyingMop(e);
  if (!mop) {
    s->fail("no mop lies in the school");
    co_return;
  }
  clock(e)->SetTimeManually(8, 5);  // past the morning's note
  hv::Ref<hv::GameObject> mopObject = mop->gameObject().ref();
  const hv::Vec3 at = mop->transform().position();
  // From the east: the bucket lies just west of it.
  placePlayer(e, {at.x + kStartDistance, 0.0f, at.z}, {-1, 0, 0});
  co_await hv::NextFrame();

  s->expect("the player to walk to the mop");
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, mopObject, kReach));
  co_await walk;

  s->expect("the mop in the hands slot after holding the interaction key");
  dev.setKey(hv::Key::Q, true);
  auto held = [&e] {
    InteractionScript* h = hands(e);
    return h && h->isHoldingAMop && heldMopHead(e);
  };
  co_await hv::WaitUntil(held);
  dev.setKey(hv::Key::Q, false);
  s->setField("slots", slotsField(*hands(e)));

  s->expect("the pick-up to end");
  auto handsFree = [&e] {
    InteractionScript* h = hands(e);
    return h && h->CanInteract && !h->isPerformingASpecialAction;
  };
  co_await hv::WaitUntil(handsFree);
  co_await hv::WaitSeconds(1.0);  // the arm's raise on equipping settles
  MopScript* head = heldMopHead(e);
  s->setField("mop_on_floor", head && head->transform().position().y - player(e)->transform().position().y < kOnFloor ? "1" : "0");
  s->setField("mop_bound", head && head->isInitialized ? "1" : "0");

  Interactable* npc = nearestNpc(e, player(e)->transform().position());
  if (!npc) {
    s->fail("no NPC in the school");
    co_return;
  }
  s->expect("the player to walk up to the nearest NPC");
  hv::RoutineHandle approach = s->startRoutine(walkTo(s, npc->gameObject().ref(), kNearNpc));
  co_await approach;

  // Fixture: the puzzled look that hearing will raise, until NPCs hear.
  s->expect("a question mark over the NPC's head");
  GameScript* hub = GameScript::Singleton(e);
  hv::GameObject* mark = hub ? hub->AddQuestionMarkToNPCAboveHead(npc) : nullptr;
  if (!mark) {
    s->fail("the hub put no question mark over the NPC");
    co_return;
  }
  hv::Ref<hv::GameObject> markRef = mark->ref();
  co_await hv::WaitSeconds(0.5);
  auto* script = markRef.alive() ? mark->getComponent<QuestionMarkDistractedScript>() : nullptr;
  hv::GameObject* cam = script ? script->playerCam.live() : nullptr;
  const bool facing =
      cam && hv::Vec3::dot(mark->transform().forward(), (cam->transform().position() - mark->transform().position()).normalized()) > 0.99f;
  s->setField("question_mark", markRef.alive() ? "1" : "0");
  s->setField("faces_camera", facing ? "1" : "0");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(mopInHand, "mop-in-hand",
                     "pick up the mop: its head rests on the floor ahead; a puzzled NPC's question mark faces the camera", 120,
                     [](hv::Scenario& s) { return play(&s); });
