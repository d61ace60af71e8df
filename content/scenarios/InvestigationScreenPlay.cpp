// The police's investigation played on its screen from a fixed list of steps, pressed through
// with the gamepad's south button alone, as a player at a pad goes on: every step stages the
// set and writes its text, and the arrest ends in the game-over screen. The "hold" variant
// stops pressing on the step its seed names (1 is the first), so the window shows that step.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "crime/PoliceInvestigationScreenScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/ui/Text.h"
#include "player/ToolInteractable.h"

namespace {

using namespace scenariokit;
using Step = InvestigationStepType;
using Screen = PoliceInvestigationScreenScript;

// Seven witnesses, of whom five stand on the set.
constexpr int kWitnesses = 7;
// How long a step stays on screen before the press, in frames: time for the eye, not the game.
constexpr int kLookFrames = 30;

const std::vector<Step> kSteps = {Step::Arrival,          Step::CorpseDiscovery,        Step::FramedCharacterWeaponDiscovery,
                                  Step::WeaponDiscovery,  Step::FingerprintDiscovery,   Step::PlayerDetectedByCamera,
                                  Step::PlayerDetectedByMetalDetector, Step::WitnessAccusation, Step::PoliceConclusion,
                                  Step::Arrest};

const char* stepName(Step s) { return InvestigationStepName(s); }

// The police string table's texts belong to the investigation; these stand in for them.
std::string textOf(Step s, const std::string& player) {
  switch (s) {
    case Step::Arrival: return "The police arrive at the school.";
    case Step::CorpseDiscovery: return "The police found a body on the school grounds.";
    case Step::FramedCharacterWeaponDiscovery: return "A weapon was found in a student's bag.";
    case Step::WeaponDiscovery: return "The police found a bloody weapon.";
    case Step::FingerprintDiscovery: return fmt::format("{}'s fingerprints are on the weapon.", player);
    case Step::PlayerDetectedByCamera: return fmt::format("A security camera recorded {}.", player);
    case Step::PlayerDetectedByMetalDetector: return fmt::format("The metal detector caught {} carrying a weapon.", player);
    case Step::WitnessAccusation: return fmt::format("{} witnesses accuse {} of murder.", kWitnesses, player);
    case Step::PoliceConclusion: return fmt::format("The police have enough evidence against {}.", player);
    case Step::Arrest: return fmt::format("{} is arrested.", player);
    default: return "";
  }
}

hv::Routine play(hv::Scenario* s, bool hold) {
  hv::Engine& e = s->engine();
  hv::InputDevices& dev = devices(e);
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  GameScript* hub = GameScript::Singleton(e);
  Screen* screen = Screen::Singleton(e);
  if (!screen) {
    s->fail("the school has no investigation screen");
    co_return;
  }
  const int holdAt = hold ? static_cast<int>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(s->seed(), kSteps.size()))) : 0;
  // As the police's arrival leaves the school: every NPC stands still.
  hub->FreezeAllNPCS();

  InvestigationResults r;
  r.corpseFound = r.weaponFound = r.weaponContainsPlayersFingerprints = true;
  r.framedCharacterWeaponFound = true;
  r.playerSpottedOnCamera = r.playerSpottedOnMetalDetector = true;
  r.accusedByAPerson = r.accusedByMultiplePeople = true;
  r.numberOfWitnesses = kWitnesses;
  r.enoughEvidenceToArrestPlayer = r.playerArrested = true;
  InvestigationStaging staging;
  staging.results = r;
  staging.securityLevel = 2;
  const std::string player = hub->GetPlayerName();
  staging.stepText = [player](Step step) { return textOf(step, player); };
  for (ToolInteractable* t : e.findObjectsOfType<ToolInteractable>())
    if (t->tool && t->tool->toolName == "Knife") {
      staging.foundWeapon = t->gameObject().ref();
      break;
    }
  for (const hv::Ref<Interactable>& npc : hub->listofnpcs) {
    if (static_cast<int>(staging.witnessModels.size()) == kWitnesses) break;
    if (Interactable* n = npc.live(); n && !n->isATeacher) staging.witnessModels.push_back(n->gameObject().ref());
  }
  screen->Init(kSteps, std::move(staging));

  dev.setGamepadConnected(0, true);
  std::vector<std::string> shown;
  int presses = 0;
  for (std::size_t i = 0; i < kSteps.size(); ++i) {
    s->expect(fmt::format("step {} ({}) on screen", i + 1, stepName(kSteps[i])));
    hv::Ref<Screen> ref(screen);
    auto ready = [ref] { return ref.live() && ref.live()->readyForNextStep; };
    co_await hv::WaitUntil(ready);
    const std::string text = screen->investigationText.get() ? screen->investigationText->text() : "";
    if (text != textOf(kSteps[i], player)) {
      s->fail(fmt::format("step {} shows '{}'", stepName(kSteps[i]), text));
      co_return;
    }
    shown.push_back(stepName(kSteps[i]));
    if (holdAt == static_cast<int>(i) + 1) {
      s->setField("held", stepName(kSteps[i]));
      s->setField("investigation", fmt::format("{}", fmt::join(shown, ",")));
      // A few frames more so the fade has fully cleared in the picture.
      for (int f = 0; f < kLookFrames; ++f) co_await hv::NextFrame();
      s->pass();
      co_return;
    }
    for (int f = 0; f < kLookFrames; ++f) co_await hv::NextFrame();
    dev.setGamepadButton(0, hv::GamepadButton::South, true);
    co_await hv::NextFrame();
    dev.setGamepadButton(0, hv::GamepadButton::South, false);
    ++presses;
  }
  s->setField("investigation", fmt::format("{}", fmt::join(shown, ",")));
  s->expect("the end clip to lead into the game-over screen");
  auto over = [&e] { return GameScript::Singleton(e) && GameScript::Singleton(e)->DayHasEnded(); };
  co_await hv::WaitUntil(over);
  s->setField("presses", std::to_string(presses));
  s->setField("ending", "gameover:Arrested");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(investigationScreen, "investigation-screen",
                     "the investigation screen plays a fixed list of ten steps, pressed through with the gamepad's A button; the arrest "
                     "ends in the game-over screen",
                     120, [](hv::Scenario& s) { return play(&s, false); });
HV_REGISTER_SCENARIO(investigationScreenHold, "investigation-screen-hold",
                     "the investigation screen's fixed steps pressed through with the gamepad up to the step the seed names, which "
                     "stays on screen",
                     120, [](hv::Scenario& s) { return play(&s, true); });
