// Greybox builders of the six scenes. Each holds what the game core needs of it: the interface
// root "Canvas" and, in the game scenes, the hub under "GameProcessors/GameCore".
#include "content/scenes/GreyboxBlock.h"
#include "content/scenes/SceneKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace {

void buildMainMenu(hv::Engine& e, hv::Scene&) {
  scenekit::makeCanvas(e);
  // The menu makes the cross-scene handler when the run has none.
  scenekit::ensureInformationHandler(e);
}
HV_REGISTER_SCENE("MainMenuAlt", buildMainMenu);

void buildLibrary(hv::Engine& e, hv::Scene&) { scenekit::makeCanvas(e); }
HV_REGISTER_SCENE("LibraryScene", buildLibrary);

void buildTownCutscene(hv::Engine& e, hv::Scene&) { scenekit::makeCanvas(e); }
HV_REGISTER_SCENE("TownSceneCutscene", buildTownCutscene);

void buildGirlRoom(hv::Engine& e, hv::Scene&) {
  scenekit::makeCanvas(e);
  GameScript* hub = scenekit::makeHub(e, false);
  scenekit::fillRosters(e, *hub);
}
HV_REGISTER_SCENE("GirlRoom", buildGirlRoom);

void buildTown(hv::Engine& e, hv::Scene&) {
  scenekit::makeCanvas(e);
  GameScript* hub = scenekit::makeHub(e, false);
  scenekit::fillRosters(e, *hub);
}
HV_REGISTER_SCENE("TownScene", buildTown);

void buildSchool(hv::Engine& e, hv::Scene&) {
  scenekit::makeCanvas(e);
  GameScript* hub = scenekit::makeHub(e, true);
  InGameTime* clock = scenekit::addSchoolClock(e, *hub);

  // One slab under the whole school grounds, its top at height 0.
  hv::GameObject* ground = e.createObject("Ground");
  ground->transform().setPosition({15, -0.25f, 2});
  ground->addComponent<GreyboxBlock>()->size = {60, 0.5f, 100};

  // Public seats along the courtyard, indexed by a schedule entry's seat index.
  hv::GameObject* seats = e.createObject("PublicSeats");
  for (int i = 0; i < scenekit::kPublicSeats; ++i) {
    hv::GameObject* seat = e.createObject("PublicSeat" + std::to_string(i), &seats->transform());
    seat->transform().setPosition({static_cast<float>(i) * 2.0f, 0.5f, 5.0f});
    hub->publicSeats.push_back(seat->ref());
  }
  scenekit::fillRosters(e, *hub);

  hv::GameObject* npcDoor = e.createObject("GoToHomeNPCDoor");
  npcDoor->transform().setPosition({8, 0.5f, 40});
  hub->goToHomeNPCDoor = npcDoor->ref();
  // The way out for the player opens at the end of classes.
  hv::GameObject* exit = e.createObject("GoToHomeObject");
  exit->transform().setPosition({8, 0.5f, 41});
  exit->setActive(false);
  clock->goToHomeObject = exit->ref();
  hub->goToHomeDoor = exit->ref();
  scenekit::addSchoolDay(e, *hub);
}
HV_REGISTER_SCENE("Game 1", buildSchool);

}  // namespace
