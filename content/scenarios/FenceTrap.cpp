// The loose-fence trap on the annex roof: the player unscrews the fence panel with the
// screwdriver, leans on it with a friend following along, and the friend who comes to lean
// beside it falls with the panel.
#include <fmt/format.h>

#include <limits>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "npc/NPCLeanOnFenceScript.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/nav/NavMeshAgent.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/LooseFence.h"

namespace {

using namespace scenariokit;

// Distances along the x axis from the fence. With the fence at x = 10 the player starts at 13, and
// a friend placed while the player stands at 10.6 appears at 12.1, on the side away from the
// panel.
constexpr float kStartDistance = 3.0f;
constexpr float kReach = 0.6f;
constexpr float kFriendBehind = 1.5f;

// Fixture: the talk that asked the friend to come along, until conversations are in the game.
struct FriendAlong : Conversation {
  // Held as a ref, so currentNpc() gives null once the friend is gone.
  hv::Ref<Interactable> npc;
  Interactable* currentNpc() override { return npc.live(); }
};

// Takes the first match in the school's own list order, so teachers, the senpai, the dead and NPCs
// without character data are passed over. Null means no school or no match, and the caller has to
// check for it.
Interactable* aStudent(hv::Engine& e) {
  GameScript* hub = GameScript::Singleton(e);
  if (!hub) return nullptr;
  for (auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && !n->isATeacher && !n->isSenpai && n->npc && !n->isDead) return n;
  return nullptr;
}

// Runs as a coroutine that drives the game through key presses and polls its state between frames.
// The waits below carry no timeout of their own, so a condition that stays false is left to the
// limit given at registration.
hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);  // past the morning's note

  LooseFence* fence = e.findObjectOfType<LooseFence>();
  auto tools = ListOfTools::load(e);
  ToolRef screwdriver = tools ? tools->byName("Screwdriver") : nullptr;
  if (!fence || !screwdriver) {
    s->fail("no loose fence or no screwdriver");
    co_return;
  }
  // A ref, because the last wait must notice the panel being destroyed as well as switched off.
  hv::Ref<hv::GameObject> fenceObject = fence->gameObject().ref();
  // Fixture: the screwdriver from the caretaker's table in the first slot, on the annex roof.
  hands(e)->AssignSlotFromSave(0, screwdriver, false, false);
  const hv::Vec3 at = fence->transform().position();
  placePlayer(e, {at.x + kStartDistance, at.y, at.z}, {-1, 0, 0});
  co_await hv::NextFrame();
  // Digit1 selects slot 0, the one just filled with the screwdriver.
  hv::RoutineHandle choose = s->startRoutine(tapKey(s, hv::Key::Digit1));
  co_await choose;

  s->expect("the player to walk to the loose fence and see its prompt");
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, fenceObject, kReach));
  co_await walk;
  // The hands are looked up anew on each poll, and the prompt text is read only after the fence is
  // on offer.
  auto offered = [&e] { return hands(e) && hands(e)->conditionalInteractableObject.alive(); };
  co_await hv::WaitUntil(offered);
  s->setField("prompt", fmt::format("\"{}\"", hands(e)->popUpText));

  s->expect("the fence unscrewed after holding the interaction key");
  dev.setKey(hv::Key::Q, true);
  // The key is held just until the unscrewing has begun; the rest is waited out with the key up.
  auto started = [fence] { return fence->unscrewing(); };
  co_await hv::WaitUntil(started);
  dev.setKey(hv::Key::Q, false);
  // Taken after the start, so the hold is not counted: begun at 40.0 and loose at 43.2 gives
  // "3.2".
  const double from = e.time().time;
  auto loose = [fence] { return fence->isFenceLoose; };
  co_await hv::WaitUntil(loose);
  s->setField("loose", "1");
  s->setField("unscrew_seconds", fmt::format("{:.1f}", e.time().time - from));

  // Fixture: a friend who likes the player and was asked along, just behind on the roof.
  Interactable* friendNpc = aStudent(e);
  if (!friendNpc) {
    s->fail("no student in the school");
    co_return;
  }
  auto along = std::make_shared<FriendAlong>();
  along->npc = friendNpc->self<Interactable>();
  GameServices::of(e).conversation = along;
  hv::Ref<Interactable> friendRef = friendNpc->self<Interactable>();
  const hv::Vec3 behind = player(e)->transform().position() + hv::Vec3{kFriendBehind, 0, 0};
  // The agent is warped to keep it on the navigation mesh; the transform is set directly only when
  // there is no agent or the warp is refused.
  if (hv::NavMeshAgent* agent = friendNpc->gameObject().getComponent<hv::NavMeshAgent>(); !agent || !agent->warp(behind))
    friendNpc->transform().setPosition(behind);
  friendNpc->relationship = Interactable::Relationship::Positive;
  friendNpc->isFollowingPlayer = true;

  s->expect("the player to lean on the loose fence");
  co_await hv::WaitSeconds(0.5);
  // The same key that unscrewed the panel now makes the player lean, which is why this hold comes
  // after isFenceLoose is set.
  dev.setKey(hv::Key::Q, true);
  auto leaning = [fence] { return fence->isPlayerLeaningOnTheFence; };
  co_await hv::WaitUntil(leaning);
  dev.setKey(hv::Key::Q, false);
  s->setField("leaning", "1");

  s->expect("the friend to come and lean on the fence");
  // Stays false if the friend disappears, so the step cannot pass without one.
  auto led = [friendRef] {
    Interactable* n = friendRef.live();
    return n && n->isFollowingPlayerToPerformAction;
  };
  co_await hv::WaitUntil(led);
  s->setField("led", "1");

  s->expect("the fence to give way under the friend");
  // The alive check comes first, so activeSelf() is asked only of an existing object.
  auto fell = [fenceObject] { return !fenceObject.alive() || !fenceObject->activeSelf(); };
  co_await hv::WaitUntil(fell);
  s->setField("fence_fell", "1");
  s->setField("player_leaning", fence->isPlayerLeaningOnTheFence ? "1" : "0");
  // A removed friend counts as dead too, since the fall may end in any of these three states.
  auto dead = [friendRef] { return !friendRef.alive() || friendRef->isDead || friendRef->hasEnded(); };
  co_await hv::WaitUntil(dead);
  co_await hv::WaitSeconds(1.0);
  s->pass();
}

}  // namespace

// The 120 is the time limit for the whole run, including the wait for the school day.
HV_REGISTER_SCENARIO(fenceTrap, "fence-trap",
                     "unscrew the roof's loose fence with the screwdriver, lean on it with a friend along: the friend falls with it", 120,
                     [](hv::Scenario& s) { return play(&s); });
