// A school that has lost students on earlier days has its cameras and metal detectors up. The
// player walks through a gate with a knife in the bag's slot: the alarm sounds and the police
// will hear of it. Then, knife in hand, the player walks into a camera's view.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/InGameTime.h"
#include "crime/MetalDetectorScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/SurveillanceCameraScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/data/Resources.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"

namespace {

using namespace scenariokit;

constexpr float kStartBeforeGate = 3.0f;
constexpr float kPastGate = 1.2f;

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);  // past the morning's note

  // Fixture: the security of the second level, as the day's start puts it up after enough
  // deaths on earlier days, and a knife carried in the second slot.
  e.resources().instantiate("Props/SecurityCameras");
  e.resources().instantiate("Props/MetalDetectors");
  auto tools = ListOfTools::load(e);
  ToolRef knife = tools ? tools->byName("Knife") : nullptr;
  MetalDetectorScript* gate = e.findObjectOfType<MetalDetectorScript>();
  if (!gate || !knife) {
    s->fail("no metal detector or no knife");
    co_return;
  }
  hands(e)->AssignSlotFromSave(1, knife, false, false);
  const hv::Vec3 g = gate->transform().position();
  placePlayer(e, {g.x, 0.0f, g.z - kStartBeforeGate}, {0, 0, 1});
  co_await hv::NextFrame();

  s->expect("the player to walk through the gate and set off the alarm");
  hv::GameObject* beyond = e.createObject("BeyondTheGate");
  beyond->transform().setPosition({g.x, 0.0f, g.z + kPastGate});
  auto alarmed = [gate] { return gate->alarms() > 0; };
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, beyond->ref(), 0.3f, alarmed));
  co_await walk;
  hv::AudioSource* alarm = gate->metalDetectorSource.live();
  s->setField("alarm_sounding", alarm && alarm->isPlaying() ? "1" : "0");
  hv::RoutineHandle through = s->startRoutine(walkTo(s, beyond->ref(), 0.3f));
  co_await through;
  s->setField("alarm", fmt::format("{}", gate->alarms()));
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(e);
  s->setField("spotted_by_detector", registry && registry->playerSpottedByMetalDetector ? "1" : "0");

  // Under the camera over the hall the player looks innocent until the knife comes out.
  SurveillanceCameraScript* camera = nullptr;
  for (SurveillanceCameraScript* c : e.findObjectsOfType<SurveillanceCameraScript>())
    if (!camera || (c->transform().position() - g).sqrLength() < (camera->transform().position() - g).sqrLength()) camera = c;
  s->expect("the player to walk under the camera");
  hv::GameObject* view = e.createObject("InCameraView");
  const hv::Vec3 c = camera->transform().position();
  view->transform().setPosition({c.x, 0.0f, c.z - 3.0f});
  hv::RoutineHandle toView = s->startRoutine(walkTo(s, view->ref(), 0.5f));
  co_await toView;
  co_await hv::WaitSeconds(0.5);
  s->setField("camera_in_sight", camera->isPlayerInSight ? "1" : "0");
  s->setField("camera_before_knife", camera->hasReportedCrime ? "1" : "0");

  s->expect("the knife in hand and the camera to see it");
  hv::RoutineHandle choose = s->startRoutine(tapKey(s, hv::Key::Digit2));
  co_await choose;
  auto reported = [camera] { return camera->hasReportedCrime; };
  co_await hv::WaitUntil(reported);
  s->setField("spotted_by_camera", registry && registry->playerSpottedByCamera ? "1" : "0");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(metalDetector, "metal-detector",
                     "with the security up, walk through a metal detector with a knife in a slot (the alarm), then under a camera with it in hand",
                     120, [](hv::Scenario& s) { return play(&s); });
