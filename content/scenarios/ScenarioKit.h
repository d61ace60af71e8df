#pragma once
// What every scenario uses: the input devices it presses, the fixtures it may set (the player's
// place, the clock), and the waits on what a player could see (the school day running, the
// player within reach of something). Routines take their arguments by value.
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/input/InputDevices.h"

namespace hv {
class Engine;
class GameObject;
class Scenario;
}  // namespace hv
class GameScript;
class InGameTime;
class AfterClassesScreen;
class Interactable;
class InteractionScript;

namespace scenariokit {

hv::InputDevices& devices(hv::Engine& e);

// The school day as a player meets it: the hub entered, the NPCs spawned, the clock running and
// the player's hands in place.
bool schoolDayRunning(hv::Engine& e);
hv::GameObject* player(hv::Engine& e);
InteractionScript* hands(hv::Engine& e);
InGameTime* clock(hv::Engine& e);

// Fixture: the player stands at `at` looking along `facing` (on the ground plane).
void placePlayer(hv::Engine& e, const hv::Vec3& at, const hv::Vec3& facing);

// Waits for the school day to run (the scenario's time limit ends a day that never starts).
hv::Routine waitForSchoolDay(hv::Scenario* s);
// A key pressed for one frame and released in the next.
hv::Routine tapKey(hv::Scenario* s, hv::Key key);
// The first gamepad's south (A) button, the pad connected, pressed for one frame and released.
hv::Routine tapGamepadSouth(hv::Scenario* s);
// As a keyboard player presses a window's button: `step` (Tab, an arrow) until the button is
// chosen (outlined), at most `mostPresses` times, then Enter on it. A button that no press
// reaches fails the scenario; `what` names the button in its messages.
hv::Routine pressButtonWithKeys(hv::Scenario* s, hv::Ref<hv::GameObject> button, hv::Key step, std::string what,
                                int mostPresses = 6);
// As a mouse player presses a button on screen: the pointer moved over its middle, the left
// button pressed for a frame and let go. A button that is not on screen fails the scenario.
hv::Routine clickButton(hv::Scenario* s, hv::Ref<hv::GameObject> button, std::string what);
// The morning's note about the rival, as a keyboard player meets it: waits for it to show, Tab to
// its button and Enter, then waits for it to close. A button no press reaches fails the scenario.
hv::Routine closeRivalNote(hv::Scenario* s);
// The tip's button chosen with the arrow keys and pressed with Enter, then a wait for the school
// day begun again at 8:00 in a fresh hub (`firstDay` is the hub of the day that ended).
hv::Routine restartFromTip(hv::Scenario* s, hv::Ref<hv::GameObject> tipButton, hv::Ref<GameScript> firstDay);
// Walks the player with W A S D, steering by what the camera shows, until it stands within
// `within` metres (on the ground plane) of the target, or until `arrived` holds (what the player
// sees telling them they are close enough); the target gone ends the walk.
hv::Routine walkTo(hv::Scenario* s, hv::Ref<hv::GameObject> target, float within, std::function<bool()> arrived = {});
// Walks up to the NPC, holds the interaction key until the conversation opens and lets the talk
// ring open.
hv::Routine talkTo(hv::Scenario* s, hv::Ref<Interactable> npc, float within);

// The stab from the front as a player makes it, as a condition to wait on: the player kept
// `inFront` metres ahead of `victimAt` along `way` and facing back, the interaction key held
// while the prompt offers the victim. Holds once the stab has begun; the key is left as it is.
std::function<bool()> stabbingFromFront(hv::Engine& e, hv::Ref<Interactable> victim, hv::Vec3 victimAt, hv::Vec3 way,
                                        float inFront);

// Fixture: the NPC stands at `at` looking along `facing` (on the ground plane), held there until
// something moves it. False when the spot is off the walkable ground.
bool standNpc(Interactable& npc, const hv::Vec3& at, const hv::Vec3& facing);
// Fixture: the tool named in the first slot, as if picked up earlier; then its key pressed and a
// wait for it in hand. A tool the game lacks fails the scenario.
hv::Routine takeToolInHand(hv::Scenario* s, std::string toolName);
// The attack from behind as a player makes it: the player keeps to the victim's back as it moves,
// holds the interaction key while the prompt offers the attack on it (a hold another prompt
// interrupted is let go and begun again), and waits for the scene to let the player go. An attack
// that came from the front fails the scenario; `who` names the victim in its messages.
hv::Routine attackFromBehind(hv::Scenario* s, hv::Ref<Interactable> victim, std::string who);

// The after-classes screen pressed through with the gamepad's A as each text is ready, until it
// closes and lets the police in (or, with `stopAtLastText`, once the fourth text shows); counts
// the presses into `presses`, at most `mostPresses` of them.
hv::Routine pressThroughAfterClasses(hv::Scenario* s, hv::Ref<AfterClassesScreen> screen, bool stopAtLastText, int* presses,
                                     int mostPresses = 8);

// The tool slots as the slot tab shows them: "Knife,-,-,-" (the fifth, big tool's slot last
// when it shows).
std::string slotsField(const InteractionScript& hands);

}  // namespace scenariokit
