// Corvin's cheese as a player plays it: at a quarter past eight the player stands before Corvin
// Pumble and holds the interaction key to talk, presses Task, hears the proposal out and presses
// Accept; walks to each of the eight pieces of cheese in turn and picks it up with the
// interaction key; talks to Corvin again and presses Task, who takes the count, thanks the player
// and puts a piece of cheese on the player's head.
#include <fmt/format.h>

#include <memory>
#include <string>

#include "content/scenarios/ScenarioKit.h"
#include "content/wiring/QuestWiring.h"
#include "platform/anim/ClipPlayer.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "player/ItemInteractable.h"
#include "player/InteractionScript.h"
#include "player/PlayerInventory.h"
#include "story/DialogueScript.h"
#include "story/QuestItems.h"
#include "story/QuestPieces.h"
#include "ui/ReputationBarScript.h"

namespace {

using namespace scenariokit;

// Compared with npcName by exact equality in npcNamed, so it has to match the character's name
// letter for letter.
const std::string kCorvin = "Corvin Pumble";
// An open stretch of the front yard, Corvin facing the gate and the player facing him.
constexpr hv::Vec3 kCorvinSpot{8.0f, 0.0f, -36.0f};
constexpr float kTalkDistance = 1.2f;
constexpr float kReach = 0.6f;
constexpr double kProposalWait = 5.0;

// The hints as they are raised, passed on to the scene's own pop-ups.
struct WatchedHints : Hints {
  // The hints service found in place when the run began. It may be null, in which case a hint is
  // recorded and goes no further.
  std::shared_ptr<Hints> inner;
  // Keeps the newest hint alone and stays empty until the first one is raised, which the "hint"
  // field reports as "none".
  std::optional<HintText> last;
  void show(HintText h) override {
    last = h;
    if (inner) inner->show(h);
  }
};

Interactable* npcNamed(hv::Engine& e, const std::string& name) {
  for (Interactable* n : e.findObjectsOfType<Interactable>())
    if (n->npc && n->npc->npcName == name) return n;
  return nullptr;
}

// Puts a lone quote before the first name and a comma with a quote before later ones: Ann and Bob
// give ["Ann","Bob"], no names give [].
std::string namesField(const std::vector<std::string>& names) {
  std::string r = "[";
  for (std::size_t i = 0; i < names.size(); ++i) r += (i ? ",\"" : "\"") + names[i] + "\"";
  return r + "]";
}

hv::Ref<hv::GameObject> interfaceButton(hv::Engine& e, const std::string& path) {
  DialogueScript* d = DialogueScript::Singleton(e);
  hv::Transform* t = d ? d->transform().find(path) : nullptr;
  return t ? t->gameObject().ref() : hv::Ref<hv::GameObject>();
}

// Also 0 while the inventory or the hub is missing, so a zero does not prove empty pockets.
int cheeseHeld(hv::Engine& e) {
  PlayerInventory* inv = PlayerInventory::Singleton(e);
  GameScript* hub = GameScript::Singleton(e);
  return inv && hub ? CountItemsIn(*inv, questitems::byId(*hub, questitems::kCheeseId).get()) : 0;
}


// Both strings are taken by value because the routine suspends: its frame needs its own copies
// once the caller's temporaries are gone.
hv::Routine press(hv::Scenario* s, std::string path, std::string what) {
  hv::RoutineHandle p = s->startRoutine(pressButtonWithKeys(s, interfaceButton(s->engine(), path), hv::Key::Tab, what, 12));
  co_await p;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  GameServices& services = GameServices::of(e);
  auto hints = std::make_shared<WatchedHints>();
  hints->inner = services.hints;
  // The old service has to be stored in inner before this line, or the wrapper would forward each
  // hint to itself.
  services.hints = hints;

  // Past the morning's note, which holds the hands while it is up.
  clock(e)->SetTimeManually(8, 15);
  Interactable* corvin = npcNamed(e, kCorvin);
  if (!corvin || !standNpc(*corvin, kCorvinSpot, {0, 0, -1})) {
    s->fail(fmt::format("{} is not in the school, or cannot stand in the yard", kCorvin));
    co_return;
  }
  hv::Ref<Interactable> corvinRef = corvin->self<Interactable>();
  // The player starts at z = -36 - 2.5 = -38.5, looking along +z at Corvin, farther off than
  // kTalkDistance.
  placePlayer(e, kCorvinSpot + hv::Vec3{0, 0, -2.5f}, {0, 0, 1});
  co_await hv::NextFrame();

  hv::RoutineHandle talk = s->startRoutine(talkTo(s, corvinRef, kTalkDistance));
  co_await talk;
  hv::RoutineHandle task = s->startRoutine(press(s, "TalkButtons/TaskButton", "Task button"));
  co_await task;
  co_await hv::WaitSeconds(kProposalWait);
  s->expect("the Accept/Deny pair open with the task's text");
  hv::RoutineHandle accept = s->startRoutine(press(s, std::string(QuestWiring::kTaskChoiceName) + "/" + QuestWiring::kAcceptButton, "Accept button"));
  co_await accept;
  s->expect("the talk ring back after the Accept line");
  // Tests that some task is known, without looking for Corvin's name, so it relies on no other
  // task having been accepted earlier. A closed choice alone would prove little, as it is also
  // closed before the proposal.
  auto accepted = [&e] {
    DialogueScript* d = DialogueScript::Singleton(e);
    return d && !d->knownTasks.empty() && d->taskChoiceAnim.live() && !d->taskChoiceOpen;
  };
  co_await hv::WaitUntil(accepted);
  co_await hv::WaitSeconds(2.5);
  hv::RoutineHandle bye = s->startRoutine(press(s, "TalkButtons/ByeButton", "Bye button"));
  co_await bye;
  // The end of the talk is not enough: the hands must accept interaction again, since the pieces
  // are picked up with the same key.
  auto closed = [&e] {
    DialogueScript* d = DialogueScript::Singleton(e);
    InteractionScript* h = hands(e);
    return d && !d->isTalking && h && h->CanInteract;
  };
  co_await hv::WaitUntil(closed);

  DialogueScript* d = DialogueScript::Singleton(e);
  hv::GameObject* set = d ? d->piecesOfCheeseQuestPrefab.live() : nullptr;
  if (!set || !set->activeSelf()) {
    s->fail("the cheese pieces never came out");
    co_return;
  }
  // References are gathered before the first pickup, so the loop does not depend on the set's
  // child list staying unchanged while pieces are taken.
  std::vector<hv::Ref<hv::GameObject>> pieces;
  for (int i = 0; i < set->transform().childCount(); ++i) pieces.push_back(set->transform().child(i)->gameObject().ref());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // A piece that no longer exists is passed over without failing; the "cheese" field still shows
    // how many are held.
    if (!pieces[i].live()) continue;
    // Taken anew for each piece, so the wait below looks for growth: with 3 held, it ends at 4 or
    // more.
    const int before = cheeseHeld(e);
    hv::RoutineHandle walk = s->startRoutine(walkTo(s, pieces[i], kReach));
    co_await walk;
    s->expect(fmt::format("piece {} picked up with the interaction key", i + 1));
    devices(e).setKey(hv::Key::Q, true);
    auto picked = [&e, before] { return cheeseHeld(e) > before; };
    co_await hv::WaitUntil(picked);
    // Released only after the count has risen, and before the next walk, so each piece gets its
    // own press.
    devices(e).setKey(hv::Key::Q, false);
    auto handsFree = [&e] {
      InteractionScript* h = hands(e);
      return h && h->CanInteract && !h->isPerformingASpecialAction;
    };
    co_await hv::WaitUntil(handsFree);
  }
  // Read before the second talk, so it records what was gathered and not what is left after Corvin
  // takes the count.
  s->setField("cheese", std::to_string(cheeseHeld(e)));

  // The hunt took the morning on: back before the bell, Corvin waits in the yard again.
  clock(e)->SetTimeManually(8, 20);
  // Many frames have passed since Corvin was found, so the reference is tested before it is
  // dereferenced.
  if (!corvinRef.live() || !standNpc(*corvinRef, kCorvinSpot, {0, 0, -1})) {
    s->fail(fmt::format("{} cannot stand in the yard again", kCorvin));
    co_return;
  }
  hv::RoutineHandle again = s->startRoutine(talkTo(s, corvinRef, kTalkDistance));
  co_await again;
  hv::RoutineHandle done = s->startRoutine(press(s, "TalkButtons/TaskButton", "Task button"));
  co_await done;
  s->expect(fmt::format("{}'s task completed", kCorvin));
  auto completed = [&e] {
    DialogueScript* d = DialogueScript::Singleton(e);
    return d && !d->completedTasks.empty();
  };
  co_await hv::WaitUntil(completed);
  co_await hv::WaitSeconds(4.5);

  s->setField("tasks_known", namesField(services.tasks->acceptedTaskNpcNames()));
  s->setField("tasks_done", namesField(services.tasks->completedTaskNpcNames()));
  auto* bar = ReputationBarScript::Singleton(e);
  // The cast drops any fraction, and a missing bar reads as 0, just like a real zero.
  s->setField("reputation", std::to_string(bar ? static_cast<int>(bar->Reputation()) : 0));
  // Adds one for each direct child of the head bone with "Cheese" in its name, so a hat attached
  // twice would give 2. It stays 0 if the hub, the model or the bone is missing.
  int hats = 0;
  if (GameScript* hub = GameScript::Singleton(e))
    if (hv::GameObject* model = hub->instantiatedPlayerModel.live())
      if (hv::Transform* head = GameScript::HeadBone(model))
        for (int i = 0; i < head->childCount(); ++i) hats += head->child(i)->gameObject().name().find("Cheese") != std::string::npos;
  s->setField("cheese_hat", std::to_string(hats));
  // An empty optional compares unequal to QuestCompleted, so the value is dereferenced only after
  // the second test. Hints other than QuestCompleted appear as their enum number.
  s->setField("hint", hints->last == HintText::QuestCompleted ? "QuestCompleted" : (hints->last ? std::to_string(static_cast<int>(*hints->last)) : "none"));
  services.hints = hints->inner;
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(corvinCheese, "corvin-cheese",
                     "talk to Corvin Pumble, accept his task, pick up the eight pieces of cheese and hand them in", 240,
                     [](hv::Scenario& s) { return play(&s); });
