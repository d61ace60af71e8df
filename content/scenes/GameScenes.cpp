// Greybox builders of the six scenes. Each holds what the game core needs of it: the interface
// root "Canvas" with the hint windows and, in the game scenes, the hub under "GameProcessors/GameCore".
#include "content/level/Layouts.h"
#include "content/scenes/SceneKit.h"
#include "core/GameScript.h"
#include "core/GoHomeTrigger.h"
#include "core/InGameTime.h"
#include "crime/AfterClassesScreen.h"
#include "crime/PoliceArrivalTimerScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "frontend/GoreManager.h"
#include "npc/NPCGoHomePanel.h"
#include "npc/PlaceToSit.h"
#include "platform/physics/BoxCollider.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "ui/ReputationBarScript.h"

namespace {

void buildMainMenu(hv::Engine& e, hv::Scene&) {
  scenekit::makeCanvas(e);
  content::buildMenuLevel(e, nullptr);
  // The menu makes the cross-scene handler when the run has none.
  scenekit::ensureInformationHandler(e);
}
HV_REGISTER_SCENE("MainMenuAlt", buildMainMenu);

void buildLibrary(hv::Engine& e, hv::Scene&) {
  scenekit::makeCanvas(e);
  content::buildLibraryLevel(e, nullptr);
}
HV_REGISTER_SCENE("LibraryScene", buildLibrary);

void buildTownCutscene(hv::Engine& e, hv::Scene&) {
  scenekit::makeCanvas(e);
  content::buildTownCutsceneLevel(e, nullptr);
}
HV_REGISTER_SCENE("TownSceneCutscene", buildTownCutscene);

void buildGirlRoom(hv::Engine& e, hv::Scene&) {
  scenekit::makeCanvas(e);
  content::buildHomeLevel(e, nullptr);
  GameScript* hub = scenekit::makeHub(e, false);
  scenekit::fillRosters(e, *hub);
}
HV_REGISTER_SCENE("GirlRoom", buildGirlRoom);

void buildTown(hv::Engine& e, hv::Scene&) {
  scenekit::makeCanvas(e);
  content::buildTownLevel(e, nullptr);
  GameScript* hub = scenekit::makeHub(e, false);
  scenekit::fillRosters(e, *hub);
}
HV_REGISTER_SCENE("TownScene", buildTown);

void buildSchool(hv::Engine& e, hv::Scene&) {
  scenekit::makeCanvas(e);
  GameScript* hub = scenekit::makeHub(e, true);
  InGameTime* clock = scenekit::addSchoolClock(e, *hub);

  // The greybox school: buildings, grounds and the places the day's code hooks onto.
  hv::GameObject* level = content::buildSchoolLevel(e, nullptr);
  hv::Transform& school = level->transform();

  // Every desk is a direct child of "Desks"; the first classroom's front desk is the player's.
  hv::Transform* desks = school.find("Desks");
  hub->desks = desks->gameObject().ref();
  if (hv::Transform* mine = desks->find("ClassroomA_Desk0_0")) clock->playerDesk = mine->gameObject().ref();
  else if (desks->childCount() > 0) clock->playerDesk = desks->child(0)->gameObject().ref();

  // Public seats, indexed by a schedule entry's seat index; each of a bench's places seats one.
  if (hv::Transform* seats = school.find("PublicSeats"))
    for (int i = 0; i < seats->childCount(); ++i) {
      hv::Transform* bench = seats->child(i);
      hub->publicSeats.push_back(bench->gameObject().ref());
      for (int p = 0; p < bench->childCount(); ++p)
        if (bench->child(p)->gameObject().name().starts_with("Place")) bench->child(p)->gameObject().addComponent<PlaceToSit>();
    }
  hub->RefreshPublicSeatsList();
  if (hv::Transform* cover = school.find(content::kCrouchStructureTrigger)) hub->crouchStructureTrigger = cover->gameObject().ref();
  scenekit::fillRosters(e, *hub);

  hv::GameObject& npcExit = school.find("Exit/NPCGoHome")->gameObject();
  hub->goToHomeNPCDoor = npcExit.ref();
  // Leaving NPCs walk to the middle of this trigger and are taken off the day there.
  auto* leaving = npcExit.addComponent<hv::BoxCollider>();
  leaving->isTrigger = true;
  leaving->size = {6.0f, 3.0f, 3.0f};
  leaving->center = {0, 1.5f, 0};
  npcExit.addComponent<NPCGoHomePanel>()->GameCore = hub->self<GameScript>();
  // The way out for the player opens at the end of classes.
  hv::GameObject* exit = &school.find("Exit/GoHomeTrigger")->gameObject();
  exit->addComponent<GoHomeTrigger>()->GameCore = hub->self<GameScript>();
  exit->setActive(false);
  clock->goToHomeObject = exit->ref();
  hub->goToHomeDoor = exit->ref();
  scenekit::addSchoolDay(e, *hub);

  // The school's evidence and the player's standing in it live as long as the day's scene.
  hv::GameObject* canvas = e.find("Canvas");
  auto* reputation = e.createObject("ReputationBar", canvas ? &canvas->transform() : nullptr)->addComponent<ReputationBarScript>();
  hv::GameObject* processors = e.find("GameProcessors");
  auto* evidence = e.createObject("PoliceInvestigation", processors ? &processors->transform() : nullptr)->addComponent<PoliceInvestigationScript>();
  evidence->gameCore = hub->self<GameScript>();
  evidence->playerReputation = reputation->self<ReputationBarScript>();
  if (canvas) {
    e.resources().instantiate(PoliceArrivalTimerScript::kTemplatePath, &canvas->transform());
    if (hv::GameObject* after = e.resources().instantiate(AfterClassesScreen::kTemplatePath, &canvas->transform()))
      after->getComponent<AfterClassesScreen>()->policeInvestigation = evidence->self<PoliceInvestigationScript>();
  }
  // The blood of the day's kills looks as the gore setting says.
  e.createObject("GoreManager", processors ? &processors->transform() : nullptr)->addComponent<GoreManager>();
}
HV_REGISTER_SCENE("Game 1", buildSchool);

}  // namespace
