/*
 * Plays the game for a scenario through simulated keyboard, mouse and gamepad input, then waits on
 * game state that shows the input took effect. Larger routines start smaller ones with
 * startRoutine and await the handle. A failure is recorded on the scenario and does not come back
 * through the handle, so a caller that would go on waiting has to look at the outcome first. Input
 * set here stays down until something clears it, so whatever holds a key must also release it.
 * Most conditions look up the hub and hands anew at each check, because a restarted day replaces
 * the hub.
 */
#include "content/scenarios/ScenarioKit.h"

#include <fmt/format.h>

#include <cmath>

#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "crime/AfterClassesScreen.h"
#include "npc/Interactable.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/input/InputSystem.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "player/InteractionScript.h"
#include "story/DialogueScript.h"
#include "player/ListOfTools.h"

namespace scenariokit {

namespace {
// The clock of a school day begun afresh.
constexpr int kSchoolDayStart = 800;
}  // namespace

// Returns a reference, so a missing input system throws here and callers need no null check.
hv::InputDevices& devices(hv::Engine& e) {
  auto* input = e.system<hv::InputSystem>();
  if (!input) throw std::runtime_error("the engine has no input system to play a scenario with");
  return input->devices();
}

// Null while there is no hub or the hub's player is gone. Callers either test it or run after
// schoolDayRunning has held.
hv::GameObject* player(hv::Engine& e) {
  GameScript* hub = GameScript::Singleton(e);
  return hub ? hub->player.live() : nullptr;
}

InteractionScript* hands(hv::Engine& e) {
  GameScript* hub = GameScript::Singleton(e);
  return hub ? hub->interactionScript.live() : nullptr;
}

InGameTime* clock(hv::Engine& e) { return e.findObjectOfType<InGameTime>(); }

// Each pointer is tested before its fields are read. Once this holds, the clock, hands and player
// all exist, which is why scenarios use them unchecked after waitForSchoolDay.
bool schoolDayRunning(hv::Engine& e) {
  GameScript* hub = GameScript::Singleton(e);
  InGameTime* c = clock(e);
  return hub && hub->sceneEntries > 0 && !hub->listofnpcs.empty() && c && c->IsStarted() && hands(e) && player(e);
}

void placePlayer(hv::Engine& e, const hv::Vec3& at, const hv::Vec3& facing) {
  hv::GameObject* p = player(e);
  if (!p) throw std::runtime_error("there is no player to place");
  p->transform().setPosition(at);
  // The height of the facing is dropped so the player stays upright even when given a tilted
  // direction.
  p->transform().setRotation(hv::Quat::lookRotation({facing.x, 0, facing.z}));
}

hv::Routine waitForSchoolDay(hv::Scenario* s) {
  s->expect("the school day to start");
  hv::Engine* e = &s->engine();
  auto running = [e] { return schoolDayRunning(*e); };
  co_await hv::WaitUntil(running);
}

// The second frame matters as much as the first: with the key seen up for a frame, two taps in a
// row count as two presses and not one long hold.
hv::Routine tapKey(hv::Scenario* s, hv::Key key) {
  hv::InputDevices& dev = devices(s->engine());
  dev.setKey(key, true);
  co_await hv::NextFrame();
  dev.setKey(key, false);
  co_await hv::NextFrame();
}

// Only the button is let go at the end; the pad stays connected for later taps.
hv::Routine tapGamepadSouth(hv::Scenario* s) {
  hv::InputDevices& d = devices(s->engine());
  d.setGamepadConnected(0, true);
  d.setGamepadButton(0, hv::GamepadButton::South, true);
  co_await hv::NextFrame();
  d.setGamepadButton(0, hv::GamepadButton::South, false);
  co_await hv::NextFrame();
}

hv::Routine pressButtonWithKeys(hv::Scenario* s, hv::Ref<hv::GameObject> button, hv::Key step, std::string what,
                                int mostPresses) {
  auto* events = s->engine().system<hv::UiEventSystem>();
  if (!events || !button.live()) {
    s->fail(fmt::format("there is no {} to press", what));
    co_return;
  }
  s->expect(fmt::format("the {} chosen with the keyboard", what));
  // The selection is checked before each tap, so a button already chosen gets no step key at all,
  // and one reached on the third tap gets exactly three.
  for (int i = 0; i < mostPresses && events->selectedGameObject() != button.live(); ++i) {
    hv::RoutineHandle press = s->startRoutine(tapKey(s, step));
    co_await press;
  }
  // The live test comes first because a destroyed button reads as null, which would match an empty
  // selection and send Enter to nothing.
  if (!button.live() || events->selectedGameObject() != button.live()) {
    s->fail(fmt::format("{} key presses never chose the {}", mostPresses, what));
    co_return;
  }
  hv::RoutineHandle enter = s->startRoutine(tapKey(s, hv::Key::Enter));
  co_await enter;
}

hv::Routine clickButton(hv::Scenario* s, hv::Ref<hv::GameObject> button, std::string what) {
  auto* events = s->engine().system<hv::UiEventSystem>();
  hv::GameObject* b = button.live();
  // A button that is gone gets an empty rectangle, so it fails the same size test as one laid out
  // with no area.
  const hv::UiRect r = b ? hv::RectTransform::of(*b).screenRect() : hv::UiRect{};
  if (!events || !b || r.w <= 0 || r.h <= 0) {
    s->fail(fmt::format("there is no {} on screen to click", what));
    co_return;
  }
  s->expect(fmt::format("the {} clicked with the mouse", what));
  // The pointer's frame is the window's, top left origin; screen rectangles count from the bottom.
  hv::UiPointerInput& pointer = events->pointerInput();
  pointer.mousePresent = true;
  // Flips the vertical axis. On a screen 1080 high, a button with y 100 and h 50 has its middle
  // 125 above the bottom, so the pointer goes to 955 from the top.
  pointer.mousePosition = {r.x + r.w * 0.5f, static_cast<float>(hv::Camera::screenHeight()) - (r.y + r.h * 0.5f)};
  // Moving, pressing and releasing each get a frame of their own, so the pointer is already over
  // the button when the press arrives.
  co_await hv::NextFrame();
  pointer.mouseLeft = true;
  co_await hv::NextFrame();
  pointer.mouseLeft = false;
  co_await hv::NextFrame();
}

hv::Routine closeRivalNote(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  s->expect(fmt::format("the note about the rival at {:04d}", GameScript::kVictimWindowTime));
  auto noteUp = [&e] {
    GameScript* hub = GameScript::Singleton(e);
    return hub && hub->victimWindowShowing;
  };
  co_await hv::WaitUntil(noteUp);
  s->expect("the note's button pressed");
  // The button is looked up by name only after the note is showing, and gets the default limit of
  // six presses.
  hv::RoutineHandle press =
      s->startRoutine(pressButtonWithKeys(s, hv::Ref<hv::GameObject>(e.find("VictimCloseButton")), hv::Key::Tab, "note's button"));
  co_await press;
  // Without this check a failed press would lead into a wait for a note that nothing has closed.
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  s->expect("the note to close after Enter on its button");
  auto noteGone = [&e] {
    GameScript* hub = GameScript::Singleton(e);
    return hub && !hub->victimWindowShowing;
  };
  co_await hv::WaitUntil(noteGone);
}

hv::Routine restartFromTip(hv::Scenario* s, hv::Ref<hv::GameObject> tipButton, hv::Ref<GameScript> firstDay) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle press = s->startRoutine(pressButtonWithKeys(s, tipButton, hv::Key::DownArrow, "tip's button"));
  co_await press;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  s->expect("the day to begin again after Enter on the tip's button");
  auto restarted = [&e, firstDay] {
    GameScript* now = GameScript::Singleton(e);
    // The first day's hub must be gone, or the old day could pass for the new one.
    // schoolDayRunning comes before the clock is read because it proves there is a clock. The time
    // must be exactly 800, that is 8:00.
    return !firstDay.alive() && now && schoolDayRunning(e) && clock(e)->worldTime == kSchoolDayStart;
  };
  co_await hv::WaitUntil(restarted);
}

// Ends in the same way whether the player arrived or the player or target vanished, and never
// fails the scenario itself. A caller that depends on arrival has to check for it afterwards.
hv::Routine walkTo(hv::Scenario* s, hv::Ref<hv::GameObject> target, float within, std::function<bool()> arrived) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  const hv::Key keys[] = {hv::Key::W, hv::Key::A, hv::Key::S, hv::Key::D};
  auto release = [&dev, &keys] {
    for (hv::Key k : keys) dev.setKey(k, false);
  };
  for (;;) {
    hv::GameObject* me = player(e);
    hv::GameObject* goal = target.live();
    if (!me || !goal) break;
    hv::Vec3 to = goal->transform().position() - me->transform().position();
    // Height is ignored, so a target whose origin sits higher or lower can still come within
    // reach.
    to.y = 0;
    if (to.length() <= within || (arrived && arrived())) break;
    // The keys move the player relative to the camera, so steer by the camera's view.
    hv::GameObject* cam = e.findWithTag("MainCamera");
    hv::Transform& view = cam ? cam->transform() : me->transform();
    hv::Vec3 fwd = view.forward(), right = view.right();
    // Flattening and normalising removes the camera's pitch; otherwise a camera looking down would
    // shorten the forward part and upset the thresholds below.
    fwd.y = 0;
    right.y = 0;
    fwd = fwd.normalized();
    right = right.normalized();
    hv::Vec3 dir = to.normalized();
    float ahead = hv::Vec3::dot(dir, fwd), side = hv::Vec3::dot(dir, right);
    // Gives eight walking directions. A target 30 degrees to the right has ahead 0.87 and side
    // 0.5, so W and D are held; at 10 degrees side is 0.17 and W is held alone. All four keys are
    // written each frame, so one no longer needed is let go when the direction changes.
    dev.setKey(hv::Key::W, ahead > 0.38f);
    dev.setKey(hv::Key::S, ahead < -0.38f);
    dev.setKey(hv::Key::D, side > 0.38f);
    dev.setKey(hv::Key::A, side < -0.38f);
    co_await hv::NextFrame();
  }
  // Every way out of the loop comes through here, so no movement key stays held. The frame after
  // it lets the game see them up.
  release();
  co_await hv::NextFrame();
}

bool standNpc(Interactable& n, const hv::Vec3& at, const hv::Vec3& facing) {
  hv::NavMeshAgent* agent = n.gameObject().getComponent<hv::NavMeshAgent>();
  // An NPC with an agent is moved through the agent, and a refused warp returns before the NPC is
  // turned or stopped. Only an NPC without one has its transform set directly.
  if (agent && !agent->warp(at)) return false;
  if (!agent) n.transform().setPosition(at);
  n.transform().setRotation(hv::Quat::lookRotation({facing.x, 0, facing.z}));
  // Drops the path it was following and stops it, or it would walk away from the spot.
  if (n.thisAI) {
    n.thisAI->resetPath();
    n.thisAI->setStopped(true);
  }
  return true;
}

hv::Routine takeToolInHand(hv::Scenario* s, std::string toolName) {
  hv::Engine& e = s->engine();
  auto tools = ListOfTools::load(e);
  ToolRef tool = tools ? tools->byName(toolName) : ToolRef{};
  if (!tool || !hands(e)) {
    s->fail(fmt::format("no {} among the tools, or no hands", toolName));
    co_return;
  }
  // Slot 0 is the one the Digit1 key chooses below.
  hands(e)->AssignSlotFromSave(0, tool, false, false);
  s->expect(fmt::format("the {} in hand after the first slot's key", toolName));
  hv::RoutineHandle choose = s->startRoutine(tapKey(s, hv::Key::Digit1));
  co_await choose;
  auto inHand = [&e, tool] {
    InteractionScript* h = hands(e);
    // Both are compared: the slot may already be active before the tool in hand has changed.
    return h && h->ActiveSlotPublic() == 0 && h->toolInform == tool;
  };
  co_await hv::WaitUntil(inHand);
}

namespace {
// Right behind the victim, as close as the attack from behind puts the player.
constexpr float kBehindVictim = 0.55f;

void standBehind(hv::Engine& e, const Interactable& victim) {
  const hv::Transform& t = victim.transform();
  hv::Vec3 fwd{t.forward().x, 0, t.forward().z};
  // A victim whose forward points almost straight up or down leaves nothing to normalise, so +z
  // stands in. A victim at the origin facing +z puts the player at z -0.55, also facing +z.
  fwd = fwd.length() > 1e-4f ? fwd.normalized() : hv::Vec3{0, 0, 1};
  const hv::Vec3 at = t.position() - fwd * kBehindVictim;
  // Keeps the player's own height, so a victim at another height does not lift or sink the player.
  // A player must exist.
  placePlayer(e, {at.x, player(e)->transform().position().y, at.z}, fwd);
}
}  // namespace

hv::Routine attackFromBehind(hv::Scenario* s, hv::Ref<Interactable> victim, std::string who) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  s->expect(fmt::format("the attack to start while the interaction key is held behind the {}", who));
  // This condition also acts: each check puts the player behind the victim again and sets or
  // clears the key. The started scene is tested first, because from then on the player must no
  // longer be moved.
  auto sceneStarted = [&e, &dev, victim] {
    InteractionScript* h = hands(e);
    if (!h) return false;
    if (h->isKillingAPerson) return true;
    Interactable* v = victim.live();
    if (!v || v->isBeingKilled || v->isDead) return false;
    standBehind(e, *v);
    dev.setKey(hv::Key::Q, h->pickUpPopUpShown && h->popUpText == h->attackLStr && h->currentInteractable.live() == v);
    return false;
  };
  co_await hv::WaitUntil(sceneStarted);
  // The condition returns true without touching the key, so it is released here.
  dev.setKey(hv::Key::Q, false);
  if (!victim.get() || hands(e)->GetAttackingPosition(victim->transform()) != InteractionScript::AttackingDirection::FromBehind) {
    s->fail(fmt::format("the attack came from the {}'s front", who));
    co_return;
  }
  s->expect("the scene to end and let the player go");
  auto sceneOver = [&e] {
    InteractionScript* h = hands(e);
    return h && !h->isKillingAPerson && h->CanInteract;
  };
  co_await hv::WaitUntil(sceneOver);
}

hv::Routine pressThroughAfterClasses(hv::Scenario* s, hv::Ref<AfterClassesScreen> screen, bool stopAtLastText, int* presses,
                                     int mostPresses) {
  // The fourth text is up once the screen's fourth state is reached.
  constexpr int kLastText = 4;
  // The count is not reset here, so presses made earlier use up the limit: entering with 2 and a
  // limit of 8 leaves six.
  while (screen.live() && screen->gameObject().activeSelf() && *presses < mostPresses) {
    s->expect(fmt::format("the after-classes screen ready for press {}", *presses + 1));
    // Also holds when the screen has gone or closed, so the wait cannot hang on it; the next line
    // tells the cases apart.
    auto ready = [screen] { return !screen.live() || screen->nextStepAllowed || !screen->gameObject().activeSelf(); };
    co_await hv::WaitUntil(ready);
    if (!screen.live() || !screen->gameObject().activeSelf()) break;
    if (stopAtLastText && screen->animationState == kLastText) break;
    hv::RoutineHandle tap = s->startRoutine(tapGamepadSouth(s));
    co_await tap;
    ++*presses;
    // The last press has been taken, so this waits for the screen to close instead of pressing
    // again.
    if (screen->animationState == kLastText && !screen->nextStepAllowed) {
      s->expect("the screen to close and the police to come in");
      auto closed = [screen] { return !screen.live() || !screen->gameObject().activeSelf(); };
      co_await hv::WaitUntil(closed);
    }
  }
}

std::string slotsField(const InteractionScript& h) {
  std::string out;
  for (int i = 0; i < InteractionScript::kSlotCount; ++i) {
    const Slot& slot = h.slots[static_cast<std::size_t>(i)];
    // The big tool's slot is left out only when it is both hidden and empty; a tool in it is
    // listed even while the slot is hidden.
    if (i == InteractionScript::kHandsSlot && !h.fifthSlotVisible && !slot.DoesContainItem()) continue;
    if (!out.empty()) out += ",";
    out += slot.DoesContainItem() && slot.tool ? slot.tool->toolName : "-";
  }
  return out;
}

std::function<bool()> stabbingFromFront(hv::Engine& e, hv::Ref<Interactable> victim, hv::Vec3 victimAt, hv::Vec3 way,
                                        float inFront) {
  hv::InputDevices& dev = devices(e);
  // Each check moves the player as well as testing. With victimAt at the origin, way +z and
  // inFront 1, the player stands at z 1 facing -z. The spot is fixed and does not follow the
  // victim, and way should have length 1 for inFront to be metres.
  return [&e, &dev, victim, victimAt, way, inFront] {
    InteractionScript* hh = hands(e);
    Interactable* v = victim.live();
    if (!hh || !v) return false;
    if (hh->isKillingAPerson) return true;
    if (v->isBeingKilled || v->isDead) return false;
    placePlayer(e, victimAt + way * inFront, way * -1.0f);
    dev.setKey(hv::Key::Q, hh->pickUpPopUpShown && hh->currentInteractable.live() == v);
    return false;
  };
}

hv::Routine talkTo(hv::Scenario* s, hv::Ref<Interactable> npc, float within) {
  hv::Engine& e = s->engine();
  // An NPC already gone ends the routine without failing the scenario.
  if (!npc.live()) co_return;
  // Copied before the walk, so the message below does not depend on the NPC still being there.
  const std::string name = npc->npc ? npc->npc->npcName : npc->gameObject().name();
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, npc->gameObject().ref(), within));
  co_await walk;
  s->expect(fmt::format("a conversation with {} after holding the interaction key", name));
  devices(e).setKey(hv::Key::Q, true);
  auto talking = [&e] {
    DialogueScript* d = DialogueScript::Singleton(e);
    return d && d->isTalking;
  };
  co_await hv::WaitUntil(talking);
  devices(e).setKey(hv::Key::Q, false);
  co_await hv::WaitSeconds(0.5);
}

}  // namespace scenariokit
