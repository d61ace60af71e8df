/*
 * Builds the parts a playable scene stands on: the canvas with its text lines, the hub, the school
 * clock and the sorted NPC rosters. The parts find each other by object name, so makeCanvas has to
 * run before makeHub and addSchoolClock, which look up "Canvas" and its lines and leave their
 * references unset where they find nothing. The hub is the shared state: the clock is added to its
 * object and linked both ways, and fillRosters sorts the NPC definitions into its lists. The
 * information handler stands apart from all this and outlasts no rule of order here.
 */
#include "content/scenes/SceneKit.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "npc/ListOfNPCs.h"
#include "ui/AlertWindowManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace scenekit {

namespace {
hv::Text* label(hv::Engine& e, hv::GameObject* parent, const char* name, hv::Vec2 anchor, hv::Vec2 size) {
  hv::GameObject* g = e.createObject(name, &parent->transform());
  auto* text = g->addComponent<hv::Text>();
  // These lines stand straight over the world, bright sky or dark wall: a dark rim keeps them
  // readable on either.
  text->outlineWidth = 2;
  // With both anchors at one point, sizeDelta is the plain width and height, whatever the canvas
  // measures.
  auto& rt = hv::RectTransform::of(*g);
  rt.setAnchors(anchor, anchor);
  rt.sizeDelta = size;
  return text;
}

// Staff by id, and the six characters who can also be played, in the opening's order.
constexpr std::array<int, 4> kStaffIds{47, 48, 49, 50};
const std::array<std::string, 6> kStoryCharacters{"Idrina Havercroft", "Tovali Quenby",   "Lirette Quenby",
                                                  "Yselde Dornquist",  "Mirel Castwell", "Essaly Torvanelle"};
}  // namespace

hv::GameObject* makeCanvas(hv::Engine& e) {
  hv::GameObject* canvas = e.createObject("Canvas");
  canvas->addComponent<hv::Canvas>();
  label(e, canvas, "Clock", {0.93f, 0.95f}, {140, 40})->fontSize = 28;
  label(e, canvas, "PeriodLabel", {0.93f, 0.90f}, {200, 30});
  label(e, canvas, "TipText", {0.5f, 0.15f}, {900, 40})->alignment = hv::UiTextAlign::Center;
  label(e, canvas, "PassiveText", {0.5f, 0.75f}, {700, 40})->alignment = hv::UiTextAlign::Center;
  // Every scene raises hints (the menu its load errors, home and town their own), so each
  // carries the hint service from the start.
  if (!e.resources().instantiate(AlertWindowManager::kTemplatePath, &canvas->transform()))
    hv::Log::error("no hint windows: the template '{}' did not load", AlertWindowManager::kTemplatePath);
  return canvas;
}

GameScript* makeHub(hv::Engine& e, bool isSchool) {
  hv::GameObject* processors = e.createObject("GameProcessors");
  hv::GameObject* core = e.createObject("GameCore", &processors->transform());
  auto* hub = core->addComponent<GameScript>();
  hub->isSchoolScene = isSchool;
  if (hv::GameObject* canvas = e.find("Canvas")) {
    hub->canvas = canvas->ref();
    if (auto* t = canvas->transform().find("TipText")) hub->tipText = hv::Ref<hv::Text>(t->gameObject().getComponent<hv::Text>());
    if (auto* t = canvas->transform().find("PassiveText")) hub->passiveText = hv::Ref<hv::Text>(t->gameObject().getComponent<hv::Text>());
  }
  return hub;
}

InGameTime* addSchoolClock(hv::Engine& e, GameScript& hub) {
  auto* clock = hub.gameObject().addComponent<InGameTime>();
  clock->gameCore = hub.self<GameScript>();
  hub.gameTimeScript = clock->self<InGameTime>();
  if (hv::GameObject* canvas = e.find("Canvas")) {
    if (auto* t = canvas->transform().find("Clock")) clock->clock = hv::Ref<hv::Text>(t->gameObject().getComponent<hv::Text>());
    if (auto* t = canvas->transform().find("PeriodLabel")) clock->clockText = hv::Ref<hv::Text>(t->gameObject().getComponent<hv::Text>());
  }
  clock->minduration = 1;
  using P = InGameTime::PlayerEvents;
  clock->clockTextChanger = {{P::ClassTime, 830}, {P::Break, 925}, {P::ClassTime, 935}, {P::Break, 1035},
                             {P::ClassTime, 1100}, {P::Break, 1200}, {P::GoHome, 1500}};
  // Assigned only once the table above is filled, so both start the day with the same periods.
  clock->schedules = clock->clockTextChanger;
  return clock;
}

void fillRosters(hv::Engine& e, GameScript& hub) {
  // -1 is passed when the hub has no seats yet, so that a missing count is not taken for a count
  // of zero.
  auto roster = ListOfNPCs::Load(e, hub.publicSeats.empty() ? -1 : static_cast<int>(hub.publicSeats.size()));
  if (!roster || roster->npcs.empty()) {
    // Without its people no scene of the game can be played; the roster's error names the file.
    hv::Log::error("the game stops: the NPC roster \"{}\" ({}) is needed to play", ListOfNPCs::kResourcePath,
                   e.resources().fileOf(ListOfNPCs::kResourcePath));
    e.quit();
    return;
  }
  hub.allNPCDefinitions = roster;
  for (std::size_t i = 0; i < roster->npcs.size(); ++i) {
    auto def = roster->At(i);
    // The id is tried before the name, and each definition lands in exactly one list: id 48 goes
    // to the teachers whatever its name, Mirel Castwell without a staff id to the playable
    // characters, anyone else to the students. A name has to match to the letter, or its owner
    // becomes a student.
    if (std::find(kStaffIds.begin(), kStaffIds.end(), def->npcID) != kStaffIds.end())
      hub.teachers.push_back({def});
    else if (std::find(kStoryCharacters.begin(), kStoryCharacters.end(), def->npcName) != kStoryCharacters.end())
      hub.playableCharactersList.push_back({def});
    else
      hub.studentInformation.push_back({def});
  }
  // Runs after the sorting, so characters keeps the order of playableCharactersList. Everything
  // here appends, so a second call on the same hub would add everyone twice.
  for (auto& s : hub.playableCharactersList) hub.characters.push_back({s.NPC, s.NPC->npcName});
}

void ensureInformationHandler(hv::Engine& e) {
  // A handler that already exists is kept with what it holds, and no second one is made here.
  if (InfoHandlerScript::Singleton(e)) return;
  hv::GameObject* handler = e.resources().instantiate(InfoHandlerScript::kObjectName);
  if (handler) handler->setName(InfoHandlerScript::kObjectName);
}

}  // namespace scenekit
