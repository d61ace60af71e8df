// The doors upstairs: the player walks along the corridor to the library's door, holds the
// interaction key to open it and walks through; at the security room's door, locked by the key
// its keeper carries, the same key only brings up the hint that it is locked.
#include <fmt/format.h>

#include <memory>
#include <set>
#include <string>

#include "content/scenarios/ScenarioKit.h"
#include "core/DoorScriptNew.h"
#include "core/InGameTime.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/input/InputDevices.h"
#include "player/InteractionScript.h"
#include "ui/AlertWindow.h"

namespace {

using namespace scenariokit;

// Shared by the player's start and all the walk targets below, so every leg stays on the upper
// floor.
constexpr float kUpper = 5.08f;
// In the upper corridor, south of the library's door (which opens east at z = 16).
const hv::Vec3 kCorridor{8.0f, kUpper, 12.0f};
// Same z as the spot inside the library, so the walk between them is a straight line east through
// the doorway, from x = 8.6 to x = 12. The x checks in play fall between those two.
const hv::Vec3 kBeforeLibrary{8.6f, kUpper, 16.0f};
const hv::Vec3 kInLibrary{12.0f, kUpper, 16.0f};
const hv::Vec3 kBeforeSecurityRoom{8.6f, kUpper, 20.0f};
// Measured in unscaled time, so a changed time scale neither stretches nor shortens the hold.
constexpr double kMostHoldSeconds = 3.0;

// walkTo heads for an object, not a point, so each destination gets an object of its own.
hv::GameObject* mark(hv::Engine& e, const char* name, const hv::Vec3& at) {
  hv::GameObject* g = e.createObject(name);
  g->transform().setPosition(at);
  return g;
}

// Walks to `at` until the door is the nearest thing in reach.
hv::Routine walkToDoor(hv::Scenario* s, hv::Ref<hv::GameObject> door, hv::Vec3 at) {
  hv::Engine& e = s->engine();
  InteractionScript* h = hands(e);
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, mark(e, "DoorApproach", at)->ref(), 0.3f));
  co_await walk;
  // Arriving is not enough: the key acts on what is in reach, so this also waits until the hands
  // report this very door as the closest interactable. The door is held by reference and tested
  // for life before it is compared.
  auto inReach = [h, door] { return h && door.alive() && h->ClosestInteractableTransform() == door.get(); };
  co_await hv::WaitUntil(inReach);
}

// Holds the interaction key until `done` holds or the hold is given up, then lets go.
hv::Routine holdInteraction(hv::Scenario* s, std::function<bool()> done) {
  hv::Engine& e = s->engine();
  devices(e).setKey(hv::Key::Q, true);
  const double until = e.time().unscaledTime + kMostHoldSeconds;
  // The caller is not told which of the two ended the hold, so it has to look at the door or the
  // hint afterwards.
  auto over = [&e, until, done] { return done() || e.time().unscaledTime > until; };
  co_await hv::WaitUntil(over);
  devices(e).setKey(hv::Key::Q, false);
  // Leaves one frame with the key up before the caller goes on.
  co_await hv::NextFrame();
}

// The first active window with text wins; an empty string means no hint is up, which the wait at
// the locked door relies on.
std::string hintShown(hv::Engine& e) {
  for (AlertWindow* w : e.findObjectsOfType<AlertWindow>())
    if (!w->shownText().empty() && w->gameObject().activeInHierarchy()) return w->shownText();
  return {};
}

// Counts the classroom doors downstairs that the students walking to class have opened.
hv::Routine watchClassroomDoors(hv::Scenario* s, std::shared_ptr<std::set<std::string>> opened) {
  // Loops without an end of its own, so it must be started and not awaited. The set is keyed by
  // door name: a door that opens in many frames, or opens again later, still counts once.
  hv::Engine& e = s->engine();
  for (;;) {
    for (DoorScriptNew* d : e.findObjectsOfType<DoorScriptNew>())
      if (d->name().starts_with("Classroom") && d->GetAnimBool()) opened->insert(d->name());
    co_await hv::NextFrame();
  }
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);  // past the morning's note

  hv::GameObject* library = e.find("LibraryDoor");
  hv::GameObject* security = e.find("SecurityRoomDoorSouth");
  DoorScriptNew* libraryDoor = library ? library->getComponent<DoorScriptNew>() : nullptr;
  DoorScriptNew* securityDoor = security ? security->getComponent<DoorScriptNew>() : nullptr;
  if (!libraryDoor || !securityDoor) {
    s->fail("the upper corridor has no library or security room door");
    co_return;
  }
  hv::Ref<DoorScriptNew> libraryRef = libraryDoor->self<DoorScriptNew>();
  auto byStudents = std::make_shared<std::set<std::string>>();
  s->startRoutine(watchClassroomDoors(s, byStudents));
  placePlayer(e, kCorridor, {0, 0, 1});
  co_await hv::NextFrame();

  s->expect("the player to walk up to the library's door");
  hv::RoutineHandle toLibrary = s->startRoutine(walkToDoor(s, library->ref(), kBeforeLibrary));
  co_await toLibrary;
  s->setField("prompt", fmt::format("\"{}\"", hands(e)->popUpText));

  s->expect("the shut door to stop the player walking into it");
  // The target lies behind the shut door, so the walk is ended by this one-second limit instead of
  // by arrival.
  const double pushUntil = e.time().unscaledTime + 1.0;
  auto pushed = [&e, pushUntil] { return e.time().unscaledTime > pushUntil; };
  hv::RoutineHandle push = s->startRoutine(walkTo(s, mark(e, "BeyondTheShutDoor", kInLibrary)->ref(), 0.4f, pushed));
  co_await push;
  // Reaching the target to within 0.4 would put the player at about x = 11.6, so an x below 10
  // means the door held.
  s->setField("stopped_by_door", player(e)->transform().position().x < 10.0f ? "1" : "0");
  // Pushing may have shifted the player, so the door is made the closest interactable again before
  // the key goes down.
  hv::RoutineHandle backToDoor = s->startRoutine(walkToDoor(s, library->ref(), kBeforeLibrary));
  co_await backToDoor;

  s->expect("holding the interaction key to open the library's door");
  hv::RoutineHandle open = s->startRoutine(holdInteraction(s, [libraryRef] { return libraryRef.alive() && libraryRef->GetAnimBool(); }));
  co_await open;
  // Catches a hold that ran out its three seconds without the door opening.
  if (!libraryDoor->GetAnimBool()) {
    s->fail("the library's door stayed shut");
    co_return;
  }
  // The hold ends once the door's flag is set; the walk waits further, until the animator has
  // reached its opened state.
  auto swungOpen = [libraryRef] { return libraryRef.alive() && libraryRef->doorAnim->currentState().isName("Opened"); };
  co_await hv::WaitUntil(swungOpen);
  s->setField("opened", "1");

  s->expect("the player to walk through the open doorway into the library");
  hv::RoutineHandle through = s->startRoutine(walkTo(s, mark(e, "InTheLibrary", kInLibrary)->ref(), 0.4f));
  co_await through;
  s->setField("walked_through", player(e)->transform().position().x > 10.5f ? "1" : "0");

  s->expect("the player to walk back out to the security room's door");
  // Goes back through the doorway first. Straight from the library to the security room's door,
  // the path would run diagonally, from z = 16 to z = 20, instead of through the opening.
  hv::RoutineHandle back = s->startRoutine(walkTo(s, mark(e, "BackInTheCorridor", kBeforeLibrary)->ref(), 0.4f));
  co_await back;
  hv::RoutineHandle toSecurity = s->startRoutine(walkToDoor(s, security->ref(), kBeforeSecurityRoom));
  co_await toSecurity;

  s->expect("the locked door to refuse with its hint");
  // Any hint ends the hold early; if none comes up within three seconds, the hint field is written
  // as an empty pair of quotes.
  auto hinted = [&e] { return !hintShown(e).empty(); };
  hv::RoutineHandle tryLock = s->startRoutine(holdInteraction(s, hinted));
  co_await tryLock;
  s->setField("hint", fmt::format("\"{}\"", hintShown(e)));
  s->setField("locked", securityDoor->isLocked ? "1" : "0");
  s->setField("locked_door_open", securityDoor->GetAnimBool() ? "1" : "0");
  s->setField("library_door_open", libraryDoor->GetAnimBool() ? "1" : "0");
  // A count as of this moment, since the watcher is still running beside this routine.
  s->setField("classroom_doors_opened_by_students", fmt::format("{}", byStudents->size()));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(openDoor, "open-door",
                     "open the library's door with the interaction key and walk through; the locked security room refuses", 60,
                     [](hv::Scenario& s) { return play(&s); });
