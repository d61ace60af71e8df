// Each bad ending of a school day as the player meets it: the tip of an arrest or of a witness
// who told a teacher, or the game-over screen after the police arrested the player. The ending
// arrives as its caller (an NPC, the police) makes it; a second ending right after it must
// change nothing. Each run ends with its window on screen, so a screenshot shows it.
#include <fmt/format.h>

#include <string>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/data/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "player/ThirdPersonCam.h"
#include "ui/GameoverScreenScript.h"
#include "ui/TipScript.h"

namespace {

using namespace scenariokit;
using Motive = Interactable::RunToTeacherMotive;

enum class DayEnd { TeacherArrest, StudentArrest, Told, TrespassTold, GameOver };

// Late enough in the morning for the day's banner and the rival's note to be gone.
constexpr int kEndingHour = 9, kEndingMinute = 30;
constexpr double kSettleSeconds = 4.5;

// The first student still in school: the witness who tells.
std::string witnessName(GameScript& hub) {
  for (auto& r : hub.listOfNpcsExcludingTeachers)
    if (Interactable* n = r.live(); n && n->npc) return n->npc->npcName;
  return "Somebody";
}

void arrive(GameScript& hub, DayEnd ending, const std::string& witness) {
  switch (ending) {
    case DayEnd::TeacherArrest: hub.OnArrest(true); break;
    case DayEnd::StudentArrest: hub.OnArrest(false); break;
    case DayEnd::Told: hub.OnBeingToldTeacher(witness, Motive::InformPlayerCommittedCrime); break;
    case DayEnd::TrespassTold: hub.OnBeingToldTeacher(witness, Motive::InformPlayerTrespass); break;
    case DayEnd::GameOver: hub.GameOver(GameScript::GameOverType::Arrested); break;
  }
}

// The key of the tip's text among the endings' texts; "other" for any other text.
std::string tipKey(GameScript& hub, const std::string& shown, const std::string& witness) {
  for (const char* key : {"Arrested", "WereArrested", "OnTrespassingTold2"})
    if (shown == hub.LocString(key)) return key;
  for (const char* key : {"OnTold", "OnTrespassingTold"})
    if (shown == hub.LocString(key, {witness})) return key;
  return "other";
}

bool tipShowing(const TipScript* tip) { return tip && tip->isOnScreen && tip->gameObject().activeInHierarchy(); }

hv::Routine play(hv::Scenario* s, DayEnd ending) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  GameScript* hub = GameScript::Singleton(e);
  clock(e)->SetTimeManually(kEndingHour, kEndingMinute);
  co_await hv::WaitSeconds(kSettleSeconds);
  const std::string witness = witnessName(*hub);

  arrive(*hub, ending, witness);
  // Another NPC catching up a moment later: the day has already ended.
  arrive(*hub, ending == DayEnd::StudentArrest ? DayEnd::TeacherArrest : DayEnd::StudentArrest, witness);
  arrive(*hub, DayEnd::Told, witness);

  if (ending == DayEnd::GameOver) {
    hv::Ref<GameoverScreenScript> screen(hub->GameoverScreen());
    hv::Ref<hv::ClipPlayer> show(screen.live() ? screen->gameOverScreen.live() : nullptr);
    s->expect("the game-over text fading in");
    auto showing = [show] { return show.live() && show->isPlaying(GameoverScreenScript::kShowClip); };
    co_await hv::WaitUntil(showing);
    s->expect("the game-over text shown");
    co_await hv::WaitWhile(showing);
    ThirdPersonCam* controller = hub->playerscript.live();
    s->setField("ending", "gameover");
    s->setField("frozen", controller && controller->halted ? "1" : "0");
    s->setField("tips", tipShowing(hub->tipScript.live()) ? "1" : "0");
    s->setField("menu_button", screen.live() && screen->menuButton.live() && screen->menuButton->activeInHierarchy() ? "1" : "0");
    s->pass();
    co_return;
  }

  hv::Ref<TipScript> tip(hub->tipScript.live());
  s->expect("the ending's tip on screen");
  auto shown = [tip] { return tipShowing(tip.live()); };
  co_await hv::WaitUntil(shown);
  // A few frames more, so the window is drawn as it stays.
  co_await hv::WaitRealSeconds(0.25);
  s->setField("ending", "tip:" + tipKey(*hub, tip->shownText(), witness));
  s->setField("task", std::to_string(static_cast<int>(tip->buttonTask)));
  s->setField("revive", tip->watchAdButton.live() && tip->watchAdButton->gameObject().activeSelf() ? "1" : "0");
  s->setField("gameover_screen", hub->GameoverScreen() && hub->GameoverScreen()->IsShown() ? "1" : "0");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(endingArrested, "ending-arrested",
                     "a teacher arrests the player at 9:30, a student's arrest and a telling follow; the first tip stays", 120,
                     [](hv::Scenario& s) { return play(&s, DayEnd::TeacherArrest); });
HV_REGISTER_SCENARIO(endingWereArrested, "ending-were-arrested",
                     "a student arrests the player at 9:30, a teacher's arrest and a telling follow; the first tip stays", 120,
                     [](hv::Scenario& s) { return play(&s, DayEnd::StudentArrest); });
HV_REGISTER_SCENARIO(endingTold, "ending-told",
                     "a witness tells a teacher what the player did at 9:30; later endings change nothing", 120,
                     [](hv::Scenario& s) { return play(&s, DayEnd::Told); });
HV_REGISTER_SCENARIO(endingTrespassingTold, "ending-trespassing-told",
                     "a witness tells a teacher the player trespassed at 9:30; later endings change nothing", 120,
                     [](hv::Scenario& s) { return play(&s, DayEnd::TrespassTold); });
HV_REGISTER_SCENARIO(endingGameOver, "ending-game-over",
                     "the police arrest the player at 9:30: the player freezes and the game-over screen fades in; no tip follows",
                     120, [](hv::Scenario& s) { return play(&s, DayEnd::GameOver); });
