#pragma once
// Pieces every greybox scene builder shares: the interface root, the hub and its clock.
#include <string>

namespace hv {
class Engine;
class GameObject;
}  // namespace hv

class GameScript;
class InGameTime;

namespace scenekit {

// "Canvas" with the text lines the core writes to (clock, period label, tip line, speech).
hv::GameObject* makeCanvas(hv::Engine& e);
// "GameProcessors" with its child "GameCore" carrying the hub.
GameScript* makeHub(hv::Engine& e, bool isSchool);
// The school's clock on the hub's object, with the day's periods.
InGameTime* addSchoolClock(hv::Engine& e, GameScript& hub);
// The NPC rosters of the hub, filled from the roster asset by role.
// Seat indexes are checked against the hub's public seats, so set those first.
void fillRosters(hv::Engine& e, GameScript& hub);
// How many public seats the school has; every seat index of the roster lies below it.
inline constexpr int kPublicSeats = 12;
// What a school day starts from: the player object, a desk for every seated NPC, the spawn
// boxes, the tools' start positions, the phone's contact rows, the day banner, the victim window
// and the objects the game mode switches. Call it after the rosters are filled.
void addSchoolDay(hv::Engine& e, GameScript& hub);
// The day banner under "Canvas" ("Start", and the home's "DayChange").
void addDayBanner(hv::Engine& e, GameScript& hub);
// What the NPCs' endings look and sound like: their scream and gasp clips and the burned look.
void addEndingLooks(GameScript& hub);
// The cross-scene handler, made from its template when the run has none yet.
void ensureInformationHandler(hv::Engine& e);

}  // namespace scenekit
