// The school scene's pieces for the start of a day (see SceneKit.h).
#include <set>
#include <string>

#include "content/scenes/SceneKit.h"
#include "core/DeskScript.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "npc/NPCScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/ItemScript.h"
#include "player/ListOfTools.h"
#include "platform/data/Resources.h"
#include "player/PlayerRig.h"
#include "player/ThirdPersonCam.h"
#include "ui/TipScript.h"

namespace scenekit {

namespace {

// Where tools lie when the day starts: kitchen, shed, janitor's room, art room, club room, and
// the caretaker's table by the gate (its top is 0.72 m up).
struct ToolSpot {
  const char* name;
  hv::Vec3 position;
};
const ToolSpot kToolSpots[] = {{"Knife", {24.5f, 1.0f, -6.0f}},       {"KitchenKnife", {25.0f, 1.0f, -6.5f}},
                               {"BaseballBat", {-6.0f, 0.6f, 12.0f}}, {"Crowbar", {30.0f, 0.4f, 30.0f}},
                               {"Hammer", {30.5f, 0.4f, 29.0f}},      {"Mop", {-2.0f, 0.5f, 18.0f}},
                               {"Bucket", {-2.5f, 0.3f, 18.5f}},      {"Scissors", {4.0f, 0.9f, 15.0f}},
                               {"Vase", {12.0f, 1.0f, -10.0f}},       {"PackOfFlour", {25.5f, 1.0f, -7.0f}},
                               {"Syringe", {-8.0f, 1.0f, -4.0f}},     {"GasCan", {31.0f, 0.3f, 31.0f}},
                               {"Screwdriver", {9.4f, 0.74f, -43.1f}},
                               {"Katana", {33.0f, 4.9f, 76.0f}}};  // on the club hall's rack

bool sitsInClass(const NPCScript& def) {
  for (const Schedule& s : def.schedules)
    if (s.typeOfEvent == Schedule::TypeOfEvent::ClassTime) return true;
  return false;
}

hv::Text* uiText(hv::Engine& e, hv::GameObject& parent, const char* name, hv::Vec2 anchor, hv::Vec2 size, int fontSize) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  auto* t = g->addComponent<hv::Text>();
  t->fontSize = fontSize;
  t->alignment = hv::UiTextAlign::Center;
  auto& rt = hv::RectTransform::of(*g);
  rt.setAnchors(anchor, anchor);
  rt.sizeDelta = size;
  return t;
}

hv::ClipPlayer* clips(hv::GameObject& g, const std::vector<std::pair<std::string, double>>& named) {
  nlohmann::json list = nlohmann::json::array();
  for (auto& [name, length] : named) list.push_back({{"name", name}, {"length", length}, {"curves", nlohmann::json::array()}});
  auto* c = g.addComponent<hv::ClipPlayer>();
  c->loadClips(nlohmann::json{{"clips", list}});
  return c;
}

void addDesks(hv::Engine& e, GameScript& hub) {
  // The level's classroom desks are taken in their order; without a level, a row of plain desks.
  hv::GameObject* desks = hub.desks.live();
  if (!desks) {
    desks = e.createObject("Desks");
    hub.desks = desks->ref();
  }
  std::vector<hv::GameObject*> free;
  for (int i = 0; i < desks->transform().childCount(); ++i) {
    hv::GameObject& d = desks->transform().child(i)->gameObject();
    if (d.name().rfind("StaffRoom", 0) != 0 && !d.getComponent<DeskScript>()) free.push_back(&d);
  }
  std::set<std::string> seen;
  std::size_t used = 0;
  auto place = [&](const std::shared_ptr<const NPCScript>& def) {
    if (!def || !sitsInClass(*def) || !seen.insert(def->npcName).second) return;
    hv::GameObject* desk = used < free.size() ? free[used] : nullptr;
    if (!desk) {
      desk = e.createObject("Desk", &desks->transform());
      desk->transform().setPosition({2.0f + static_cast<float>(used % 6) * 2.2f, 0.5f, -30.0f + static_cast<float>(used / 6) * 3.0f});
    }
    auto* script = desk->addComponent<DeskScript>();
    script->SetNPC(def);
    // Whoever is played sits at their own desk: every desk is within the hands' reach.
    script->MakeReachable();
    // The classrooms' windows run along their outer walls, on the right of the first column.
    script->windowSideToRight = desk->name().size() > 2 && desk->name().compare(desk->name().size() - 2, 2, "_0") == 0;
    ++used;
  };
  // The story characters first: whichever of them is played, that desk is the player's.
  for (auto& c : hub.playableCharactersList) place(c.NPC);
  for (auto& s : hub.studentInformation) place(s.NPC);
}

void addSpawnBoxes(hv::Engine& e) {
  // The level may already mark them.
  if (e.find("SpawnBoxes/Students")) return;
  hv::GameObject* boxes = e.createObject("SpawnBoxes");
  auto box = [&](const char* name, const hv::Vec3& lo, const hv::Vec3& hi) {
    hv::GameObject* b = e.createObject(name, &boxes->transform());
    b->transform().setPosition((lo + hi) * 0.5f);
    b->transform().setLocalScale({hi.x - lo.x, 1, hi.z - lo.z});
  };
  box("Students", GameScript::kStudentSpawnMin, GameScript::kStudentSpawnMax);
  box("Teachers", GameScript::kTeacherSpawnMin, GameScript::kTeacherSpawnMax);
  hv::GameObject* puppet = e.createObject("ControlledPuppetStart", &boxes->transform());
  puppet->transform().setPosition(GameScript::kPuppetSpawn);
}

void addTools(hv::Engine& e, GameScript& hub) {
  auto tools = ListOfTools::load(e);
  if (!tools) return;
  for (const ToolSpot& spot : kToolSpots)
    if (ToolRef tool = tools->byName(spot.name)) hub.toolInformation.push_back({tool, tool->toolModel, spot.position});
  if (auto items = ItemScript::loadList(e)) hub.gameItems = *items;
}

void addPhoneAndScreens(hv::Engine& e, GameScript& hub) {
  hv::GameObject* canvas = e.find("Canvas");
  if (!canvas) return;
  // The phone's contact rows, one per NPC name, hidden until the phone opens its contacts.
  hv::GameObject* phone = e.createObject("Phone", &canvas->transform());
  phone->setActive(false);
  hv::GameObject* contacts = e.createObject("ContactsList", &phone->transform());
  for (auto* roster : {&hub.teachers, &hub.playableCharactersList, &hub.studentInformation})
    for (auto& s : *roster)
      if (s.NPC) e.createObject(s.NPC->npcName, &contacts->transform())->addComponent<hv::Text>()->setText(s.NPC->npcName);
  hub.contactsContentList = contacts->ref();
  hub.phoneSenpaiMenu = e.createObject("SenpaiMenu", &phone->transform())->ref();
  hub.myRivalPhoneText = hv::Ref<hv::Text>(uiText(e, *phone, "MyRivalTitle", {0.5f, 0.9f}, {300, 40}, 24));
  hub.myRivalPhoneContentText = hv::Ref<hv::Text>(uiText(e, *phone, "MyRivalPage", {0.5f, 0.8f}, {300, 40}, 20));

  addDayBanner(e, hub);

  // The victim window: the rival's picture and the morning's text on a panel, hidden until the
  // morning's note opens it; its button closes it and gives the player back.
  hv::GameObject* victim = e.createObject("VictimWindow", &canvas->transform());
  auto& vr = hv::RectTransform::of(*victim);
  vr.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  vr.sizeDelta = {700, 400};
  victim->addComponent<hv::Image>()->color = {0.1f, 0.07f, 0.12f, 0.92f};
  auto* group = victim->addComponent<hv::CanvasGroup>();
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;
  auto flags = [](float on) {
    return nlohmann::json::array({{{"path", ""}, {"property", "interactable"}, {"interpolation", "constant"}, {"keys", {{0, on}}}},
                                  {{"path", ""}, {"property", "blocksRaycasts"}, {"interpolation", "constant"}, {"keys", {{0, on}}}}});
  };
  nlohmann::json openCurves = flags(1), closeCurves = flags(0);
  openCurves.push_back({{"path", ""}, {"property", "alpha"}, {"keys", {{0, 0}, {0.3, 1}}}});
  closeCurves.push_back({{"path", ""}, {"property", "alpha"}, {"keys", {{0, 1}, {0.3, 0}}}});
  victim->addComponent<hv::ClipPlayer>()->loadClips(nlohmann::json{
      {"clips",
       {{{"name", "Game_TaskButtons_Open"}, {"length", 0.3}, {"curves", openCurves}},
        {{"name", "Game_TaskButtons_Close"}, {"length", 0.3}, {"curves", closeCurves}}}}});
  hv::GameObject* picture = e.createObject("VictimSprite", &victim->transform());
  auto* image = picture->addComponent<hv::Image>();
  auto& pr = hv::RectTransform::of(*picture);
  pr.setAnchors({0.2f, 0.55f}, {0.2f, 0.55f});
  pr.sizeDelta = {200, 200};
  hub.victimSprite = hv::Ref<hv::Image>(image);
  hub.victimText = hv::Ref<hv::Text>(uiText(e, *victim, "VictimText", {0.65f, 0.55f}, {420, 300}, 22));
  hv::GameObject* close = e.createObject("VictimCloseButton", &victim->transform());
  hv::RectTransform::of(*close).anchorAt({0.5f, 0.0f}, {240, 56}, {0, 48});
  close->addComponent<hv::Image>()->color = {0.85f, 0.2f, 0.35f, 1};
  hv::Ref<GameScript> hubRef = hub.self<GameScript>();
  close->addComponent<hv::Button>()->onClick.addListener([hubRef] {
    if (GameScript* h = hubRef.live()) h->CloseVictimWindow();
  });
  hv::Text* caption = uiText(e, *close, "Text", {0.5f, 0.5f}, {240, 56}, 22);
  caption->setLocalizedString({"AlertWindow", "TipContinue", {}});
  hub.victimScreenAnim = victim->ref();

  // The tip window waits hidden until a tip or a game over opens it.
  if (e.resources().hasTemplate("UI/TipWindow"))
    if (hv::GameObject* tip = e.resources().instantiate("UI/TipWindow", &canvas->transform())) {
      tip->setActive(false);
      hub.tipScript = hv::Ref<TipScript>(tip->getComponent<TipScript>());
    }

  // Touch-only buttons, switched on on handheld devices.
  hv::GameObject* b1 = e.createObject("B1", &canvas->transform());
  b1->setActive(false);
  hub.b1 = b1->ref();
  hv::GameObject* phoneButton = e.createObject("PhoneButton", &canvas->transform());
  phoneButton->setActive(false);
  hub.phoneButton = phoneButton->ref();
}

}  // namespace

void addDayBanner(hv::Engine& e, GameScript& hub) {
  hv::GameObject* canvas = e.find("Canvas");
  if (!canvas) return;
  // The day banner: the date over the day's name, for a few seconds; the day change of the
  // home runs on the same object.
  hv::GameObject* banner = e.createObject("StartScreen", &canvas->transform());
  hv::RectTransform::of(*banner).stretchToParent();
  clips(*banner, {{"Start", GameScript::kBannerSeconds}, {GameScript::kDayChangeState, GameScript::kDayChangeBanner}});
  hub.startscreentext1 = hv::Ref<hv::Text>(uiText(e, *banner, "StartScreenText1", {0.5f, 0.55f}, {800, 60}, 44));
  hub.startscreentext2 = hv::Ref<hv::Text>(uiText(e, *banner, "StartScreenText2", {0.5f, 0.45f}, {800, 50}, 32));
  // The banner stands over the open sky of the morning: a rim keeps it readable there.
  hub.startscreentext1->outlineWidth = 3;
  hub.startscreentext2->outlineWidth = 2;
  banner->setActive(false);
  hub.startScreenAnimator = banner->ref();
}

void addSchoolDay(hv::Engine& e, GameScript& hub) {
  hv::GameObject* start = e.find("PlayerStart");
  PlayerRig rig = PlayerRig::assemble(e, start ? start->transform().position() : hv::Vec3{8, 0, -20});
  hub.player = rig.player->ref();
  hub.playerscript = hv::Ref<ThirdPersonCam>(rig.controller);
  hub.cam = rig.mainCamera->ref();
  addDesks(e, hub);
  addSpawnBoxes(e);
  addTools(e, hub);
  addPhoneAndScreens(e, hub);
  addEndingLooks(hub);
  // The teacher's tests appear on the second day; the senpai's desk is only for Yandere days.
  hv::GameObject* exams = e.createObject("Exams");
  exams->setActive(false);
  hub.exams = exams->ref();
  hub.senpaiDeskScripts = e.createObject("SenpaiDesk")->ref();
}

}  // namespace scenekit
