/*
 * Keeps the state of a run between scenes and carries out the scene changes. A public call starts
 * the load through BeginLoad, which lets one change run at a time by means of loadInFlight_, and
 * then starts a routine. That routine shows the loading picture, waits for the load, frees unused
 * assets and lowers the flag. For the school, the home and the town it then passes the run to the
 * hub of the new scene. Saved games wait a second before their load, with the flag raised by hand
 * meanwhile.
 */
#include "core/InfoHandlerScript.h"

#include <algorithm>
#include <fmt/format.h>

#include "core/GameServices.h"
#include "core/SaveInfo.h"
#include "core/SceneSingleton.h"
#include "npc/ListOfNPCs.h"
#include "npc/NPCScript.h"
#include "platform/ui/Image.h"
#include "core/StaticFunctions.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Files.h"
#include "platform/data/Resources.h"


InfoHandlerScript* InfoHandlerScript::Singleton(hv::Engine& e) { return SceneSingletons::of<InfoHandlerScript>(e, true); }

// The loading routines run on this component and go on after the old scene is gone, so its object
// has to outlive scene changes.
void InfoHandlerScript::awake() { engine().dontDestroyOnLoad(&gameObject()); }

void InfoHandlerScript::start() {
  // Keeps the ads and touch input from being started again if start runs more than once.
  if (startedOnce_) return;
  startedOnce_ = true;
  GameServices::of(engine()).ads->startAdInitialization();
  StaticFunctions::EnableEnhancedTouch();
}

bool InfoHandlerScript::AreOutlinesEnabled() const {
  auto& g = globalSettings.m_graphicsSettings;
  // Index 9 needs at least ten entries; a shorter list counts as outlines off and is not read past
  // its end.
  return static_cast<int>(g.size()) > GlobalSettings::kOutlinesIndex && g[GlobalSettings::kOutlinesIndex].toggleBool;
}

std::optional<std::string> InfoHandlerScript::CheckIfHasRival() const {
  if (currentRival.empty()) return std::nullopt;
  return currentRival;
}

void InfoHandlerScript::PlayAsCursedPrisoner(std::shared_ptr<const NPCScript> def) {
  // Without a definition there is no name to read, and the info set earlier stays as it was.
  if (!def) return;
  mindControlledCharacterInfo = MindControlledCharacterInfo(true, def->npcName, def);
}

void InfoHandlerScript::AddCursedPuppet(std::shared_ptr<const NPCScript> def) {
  if (!def) return;
  controlledPuppetCharacterInfo = ControlledPuppetCharacterInfo(true, def->npcName, def);
}

std::string InfoHandlerScript::GetLoadingScreen() {
  int n = engine().random().range(1, kLoadingPictures + 1);
  return fmt::format("LoadingScreenCover/{}", n);
}

std::optional<std::string> InfoHandlerScript::GetCurseQuote() {
  // The first day has no day before it to comment on, so this comes ahead of the other rules.
  if (dayCount == 0) return std::nullopt;
  // A rival kidnapped into the box counts as removed.
  if (!wasRivalKilled) {
    if (thisDaydeadStudentsCount != 0) return "DidNotKillRivalButKillOthers";
    // A streak of 1 gives the first quote, and any other value gives the second.
    return notKillingRivalStreak == 1 ? "DidNotKillRival" : "DidNotKillRival2";
  }
  // The numbered quotes need one to four deaths today and a streak of 1 to 3: two deaths with a
  // streak of 3 give "DidKillRival3". Everything else with the rival gone falls through to the
  // last quote, such as five deaths or a streak of 4.
  if (thisDaydeadStudentsCount >= 1 && thisDaydeadStudentsCount <= 4) {
    if (KillingRivalStreak == 1) return "DidKillRival";
    if (KillingRivalStreak == 2) return "DidKillRival2";
    if (KillingRivalStreak == 3) return "DidKillRival3";
  }
  return "DidKillRivalInsane";
}

// Puts the run's data back to its starting values, since this object lives on into the next run.
// The global settings are not part of a run and are left alone. A new field that belongs to a run
// needs its reset here, or it leaks into the next game.
void InfoHandlerScript::ClearValues() {
  currentCharactersName.clear();
  currentRival.clear();
  // Lets go of the shared object without changing it, so another holder keeps its values.
  reputationData.reset();
  mindControlledCharacterInfo = MindControlledCharacterInfo(false, "", nullptr);
  controlledPuppetCharacterInfo = ControlledPuppetCharacterInfo(false, "", nullptr);
  headAccessory.clear();
  faceAccessory.clear();
  ingameMoney = 0;
  dayCount = 0;
  notKillingRivalStreak = 0;
  KillingRivalStreak = 0;
  wasRivalKilled = false;
  senpaiEndingBroken = false;
  noticedBySenpai = false;
  thisDaydeadStudentsCount = 0;
  neededHelp = GameScript::NeededHelp::Nothing;
  kidnappedCharacter = "";
  // The starting level is 1, unlike the counters around it, which start at 0.
  senpaiAttractionLevel = 1;
  deadstudentsList.clear();
  completedTasks.clear();
  relationshipDatas.clear();
}

// ---- loading ---------------------------------------------------------------------------------

std::shared_ptr<hv::AsyncOperation> InfoHandlerScript::BeginLoad(const std::string& scene) {
  if (loadInFlight_) {
    // A second bed press or button while the first load runs must not add a second change.
    hv::Log::warning("scene '{}' asked for while another scene change is under way; ignored", scene);
    return nullptr;
  }
  auto op = engine().loadSceneAsync(scene);
  // Raised only when a load really began, so a failed start does not block later changes. Whoever
  // gets an operation back must start a routine that lowers the flag again, or no other scene can
  // be loaded.
  if (op) loadInFlight_ = true;
  return op;
}

void InfoHandlerScript::ShowLoadingScreen() {
  hv::GameObject* canvas = engine().find("Canvas");
  // A canvas in the persistent scene is passed over: a loading picture hung there would not go
  // away with the scene being left.
  if (canvas && canvas->scene() == &engine().persistentScene()) canvas = nullptr;
  if (!canvas) hv::Log::warning("no 'Canvas' in scene '{}'; the loading picture is placed at the root", engine().activeScene().name());
  hv::GameObject* overlay = engine().resources().instantiate(loadingScreen, canvas ? &canvas->transform() : nullptr);
  if (!overlay) return;
  if (auto* image = overlay->getComponentInChildren<hv::Image>(true)) image->sprite = GetLoadingScreen();
  overlay->setActive(true);
  // Kept as a reference and not as a pointer, because the picture can be destroyed along with the
  // scene it was placed in.
  lastLoadingScreen = overlay->ref();
}

GameScript* InfoHandlerScript::HubAtCorePath() {
  // Looks at one exact path, while HubUnderProcessors searches the children of "GameProcessors"
  // and so accepts a hub under another name.
  hv::GameObject* core = engine().find("/GameProcessors/GameCore");
  return core ? core->getComponent<GameScript>() : nullptr;
}

GameScript* InfoHandlerScript::HubUnderProcessors() {
  hv::GameObject* processors = engine().find("GameProcessors");
  return processors ? processors->getComponentInChildren<GameScript>() : nullptr;
}


void InfoHandlerScript::RecordCharacterName(const std::string& characterName) {
  // Whoever starts a scene with a character (the menu, the opening, a save) makes it the run's
  // character, so every later scene and save knows who is played.
  if (!characterName.empty()) currentCharactersName = characterName;
}

bool InfoHandlerScript::StartNewGame(const std::string& characterName, hv::Ref<hv::GameObject> sceneobjects) {
  // The load is asked for before anything is changed, so a refused request leaves the character's
  // name and the objects of the current scene as they were.
  auto op = BeginLoad(kSchoolScene);
  if (!op) return false;
  RecordCharacterName(characterName);
  if (auto* objs = sceneobjects.live()) objs->setActive(false);
  startRoutine(StartGameProcess(op, characterName));
  return true;
}

// The routine takes its arguments by value because it goes on after the caller has returned;
// references to the caller's strings would dangle at the first wait. The other loading routines
// here do the same.
hv::Routine InfoHandlerScript::StartGameProcess(std::shared_ptr<hv::AsyncOperation> op, std::string characterName) {
  ShowLoadingScreen();
  while (!op->isDone()) co_await hv::NextFrame();
  // A time scale of 0 left from the old scene would keep the school clock from moving, since its
  // ticks wait in scaled time.
  engine().setTimeScale(1);
  co_await hv::WaitEndOfFrame();
  engine().resources().unloadUnusedAssets();
  // Lowered before the hub is called, so the hub can ask for a scene change of its own, and
  // lowered even when no hub is found.
  loadInFlight_ = false;
  if (auto* hub = HubAtCorePath())
    hub->StartNewGame(characterName, deadstudentsList, dayCount, CheckIfHasRival(), gameMode);
  else
    hv::Log::error("scene '{}' has no hub at /GameProcessors/GameCore", kSchoolScene);
}

bool InfoHandlerScript::LoadGame(const std::string& savename, hv::Ref<hv::GameObject> sceneobjects) {
  if (loadInFlight_) {
    hv::Log::warning("a saved game asked for while another scene change is under way; ignored");
    return false;
  }
  // The load itself starts after the routine's first wait; the change counts as under way now.
  loadInFlight_ = true;
  // Tells the rest of the game that a saved game is on its way; it stays true until the school
  // scene is loaded or its load is refused.
  savedGameLoading = true;
  startRoutine(LoadGameIE(savename, sceneobjects));
  return true;
}

hv::Routine InfoHandlerScript::LoadGameIE(std::string savename, hv::Ref<hv::GameObject> sceneobjects) {
  co_await hv::WaitSeconds(1.0);
  if (auto* objs = sceneobjects.live()) objs->setActive(false);
  // BeginLoad refuses while the flag is up, so it is lowered just before the call. There is no
  // wait between the two lines, so no other request can slip in.
  loadInFlight_ = false;
  auto op = BeginLoad(kSchoolScene);
  if (!op) {
    savedGameLoading = false;
    co_return;
  }
  startRoutine(LoadInfo(op, savename));
}

hv::Routine InfoHandlerScript::LoadInfo(std::shared_ptr<hv::AsyncOperation> op, std::string savename) {
  ShowLoadingScreen();
  while (!op->isDone()) co_await hv::NextFrame();
  co_await hv::WaitSeconds(0.1);
  engine().resources().unloadUnusedAssets();
  loadInFlight_ = false;
  // Both flags are down before the hub reads the save, so it sees a finished scene change.
  savedGameLoading = false;
  if (auto* hub = HubUnderProcessors())
    hub->LoadGame(savename);
  else
    hv::Log::error("scene '{}' has no hub under GameProcessors", kSchoolScene);
}

bool InfoHandlerScript::LoadGirlRoomScene(const std::string& characterName, bool IsWithFirstPrey) {
  // BeginLoad makes the same test, but currentPlace is written before that call; testing here
  // keeps an ignored request from changing the place.
  if (loadInFlight_) {
    hv::Log::warning("home asked for while another scene change is under way; ignored");
    return false;
  }
  if (IsWithFirstPrey) currentPlace = GameScript::CurrentPlace::HouseMorning;
  auto op = BeginLoad(kHomeScene);
  if (!op) return false;
  RecordCharacterName(characterName);
  startRoutine(LoadGirlRoomSceneIE(op, characterName, IsWithFirstPrey));
  return true;
}

hv::Routine InfoHandlerScript::LoadGirlRoomSceneIE(std::shared_ptr<hv::AsyncOperation> op, std::string characterName, bool firstPrey) {
  ShowLoadingScreen();
  while (!op->isDone()) co_await hv::NextFrame();
  co_await hv::WaitEndOfFrame();
  engine().resources().unloadUnusedAssets();
  loadInFlight_ = false;
  if (auto* hub = HubUnderProcessors())
    hub->LoadGirlRoomScene(characterName, firstPrey, dayCount, GetCurseQuote());
  else
    hv::Log::error("scene '{}' has no hub under GameProcessors", kHomeScene);
}

bool InfoHandlerScript::LoadTownScene(const std::string& characterName) {
  auto op = BeginLoad(kTownScene);
  if (!op) return false;
  RecordCharacterName(characterName);
  startRoutine(LoadTownSceneIE(op, characterName));
  return true;
}

hv::Routine InfoHandlerScript::LoadTownSceneIE(std::shared_ptr<hv::AsyncOperation> op, std::string characterName) {
  ShowLoadingScreen();
  while (!op->isDone()) co_await hv::NextFrame();
  co_await hv::WaitEndOfFrame();
  engine().resources().unloadUnusedAssets();
  loadInFlight_ = false;
  if (auto* hub = HubUnderProcessors())
    hub->LoadTownScene(characterName, dayCount);
  else
    hv::Log::error("scene '{}' has no hub under GameProcessors", kTownScene);
}

bool InfoHandlerScript::LoadLibraryScene() {
  auto op = BeginLoad(kLibraryScene);
  if (!op) return false;
  startRoutine(LoadLibrarySceneIE(op));
  return true;
}

hv::Routine InfoHandlerScript::LoadLibrarySceneIE(std::shared_ptr<hv::AsyncOperation> op) {
  ShowLoadingScreen();
  while (!op->isDone()) co_await hv::NextFrame();
  co_await hv::WaitEndOfFrame();
  engine().resources().unloadUnusedAssets();
  loadInFlight_ = false;
  // The library gets no character or day from here, just its graphics set-up, which has to wait
  // until the scene is there to work on.
  GameServices::of(engine()).frontEnd->setLibraryGraphicsSettings();
}

bool InfoHandlerScript::LoadMenuScene(bool throwError) {
  if (loadInFlight_) {
    hv::Log::warning("menu asked for while another scene change is under way; ignored");
    return false;
  }
  // Tested before the routine starts because BackToMenu clears the run first. A scene that is not
  // registered would otherwise cost the player the run without leading to the menu.
  if (!hv::SceneRegistry::find(kMenuScene)) {
    hv::Log::error("scene '{}' is not registered", kMenuScene);
    return false;
  }
  startRoutine(BackToMenu(throwError));
  return true;
}

hv::Routine InfoHandlerScript::BackToMenu(bool throwError) {
  // From here the run's values are gone, so anything that must be kept has to be saved before
  // LoadMenuScene is called.
  ClearValues();
  auto op = BeginLoad(kMenuScene);
  if (!op) co_return;
  ShowLoadingScreen();
  while (!op->isDone()) co_await hv::NextFrame();
  engine().resources().unloadUnusedAssets();
  engine().setTimeScale(1);
  loadInFlight_ = false;
  // The error hint and the prompt come after the load, so they are raised in the menu and not in
  // the scene being left.
  GameServices& s = GameServices::of(engine());
  if (throwError) s.hint(HintText::Error);
  s.frontEnd->checkIfShouldPromptToSub();
}

bool InfoHandlerScript::StartTownCutsceneSecondRival() {
  auto op = BeginLoad(kTownCutsceneScene);
  if (!op) return false;
  startRoutine(StartTownCutsceneSecondRivalProcess(op));
  return true;
}

hv::Routine InfoHandlerScript::StartTownCutsceneSecondRivalProcess(std::shared_ptr<hv::AsyncOperation> op) {
  ShowLoadingScreen();
  while (!op->isDone()) co_await hv::NextFrame();
  engine().setTimeScale(1);
  co_await hv::WaitEndOfFrame();
  engine().resources().unloadUnusedAssets();
  // Nothing is passed to a hub here; lowering the flag is the last step of this change.
  loadInFlight_ = false;
}

// ---- resuming a save made at home -------------------------------------------------------------

std::string InfoHandlerScript::SavePath(const std::string& savename) {
  // A name that is refused gives an empty path, which the caller has to test before reading. A
  // valid slot "a" gives the file "a.vurk" in the persistent data folder.
  if (!SaveInfo::IsValidSlotName(savename)) return {};
  return engine().files().persistentDataPath() + "/" + savename + ".vurk";
}

hv::Routine InfoHandlerScript::LoadDataFromJSONGirlRoom(std::string savename) {
  // The save's lists are appended to the run's: a second resume started before the first has
  // handed over to the home load would add them twice.
  if (loadInFlight_) {
    hv::Log::warning("the home save '{}' asked for while another scene change is under way; ignored", savename);
    co_return;
  }
  std::string path = SavePath(savename);
  GameServices* services = &GameServices::of(engine());
  // Each failure below logs its reason, raises the error hint and ends the routine before any
  // field of the run is written.
  auto fail = [services](const std::string& why) {
    hv::Log::error("{}", why);
    services->hint(HintText::Error);
  };
  if (path.empty()) {
    fail(fmt::format("'{}' is not a save slot name", savename));
    co_return;
  }
  std::string why;
  // The size limit keeps an oversized file from being read into memory. An empty result covers
  // both a file that is not there and one that could not be read, and `why` tells them apart for
  // the message.
  auto text = hv::Files::readRegularFile(path, SaveInfo::kMaxFileBytes, &why);
  if (!text) {
    fail(why == hv::Files::kNotFound ? fmt::format("Save was not found: {}", path) : fmt::format("the save {} could not be read: {}", path, why));
    co_return;
  }
  std::shared_ptr<ListOfNPCs> roster = ListOfNPCs::Load(engine());
  SaveInfo::Names names;
  // The lambda shares ownership of the roster, so the roster lives as long as the check does. If
  // no roster loaded, no name counts as a roster name.
  names.isRosterName = [roster](const std::string& n) { return roster && roster->Find(n) != nullptr; };
  hv::Engine* e = &engine();
  // An accessory name is accepted only if there is a template to build it from.
  names.isAccessory = [e](const std::string& n) { return e->resources().hasTemplate("Accessories/" + n); };
  std::vector<std::string> skipped;
  auto save = SaveInfo::FromJson(*text, SaveInfo::Reader::Room, names, why, &skipped);
  if (!save) {
    fail(fmt::format("the save {} was not loaded: {}", path, why));
    co_return;
  }
  // Skipped entries are reported as warnings and do not stop the load; a save rejected as a whole
  // has already ended the routine above.
  for (const std::string& s : skipped) hv::Log::warning("save {}: {}", path, s);
  SaveInfo& r = *save;
  // Keeps what the run already has, in its order, and adds just the new names: A, B in the run and
  // B, C in the save give A, B, C.
  auto appendOnce = [](std::vector<std::string>& to, const std::vector<std::string>& from) {
    for (const std::string& n : from)
      if (std::find(to.begin(), to.end(), n) == to.end()) to.push_back(n);
  };
  // The run is changed only from here on, after all checks have passed, so a bad save leaves it as
  // it was.
  dayCount = r.dayCount;
  currentPlace = static_cast<GameScript::CurrentPlace>(r.currentPlace);
  currentCharactersName = r.charName;
  headAccessory = r.headAccessory;
  faceAccessory = r.faceAccessory;
  gameMode = static_cast<GameScript::GameMode>(r.gameMode);
  ingameMoney = r.ingameMoney;
  appendOnce(deadstudentsList, r.deadNPCS);
  if (r.isRivalDead)
    wasRivalKilled = true;
  else
    currentRival = r.rivalInfo;
  kidnappedCharacter = r.kidnappedNPC;
  // What is taken from the save is the name and whether the character exists, so the definition
  // pointer is null and code that uses it must allow for that.
  mindControlledCharacterInfo = MindControlledCharacterInfo(r.mindControlledCharInfo.doesExist, r.mindControlledCharInfo.characterName, nullptr);
  notKillingRivalStreak = r.notKillingRivalStreak;
  KillingRivalStreak = r.KillingRivalStreak;
  senpaiEndingBroken = r.senpaiEndingBroken;
  noticedBySenpai = r.isNoticedBySenpai;
  thisDaydeadStudentsCount = r.countOfStudentsWhoDiedToday;
  senpaiAttractionLevel = r.senpaiAttractionLevel;
  appendOnce(completedTasks, r.completedTasks);
  // A relationship the run already holds wins over the saved one for the same npcName.
  for (const RelationshipData& d : r.relationships)
    if (std::none_of(relationshipDatas.begin(), relationshipDatas.end(), [&](auto& o) { return o.npcName == d.npcName; }))
      relationshipDatas.push_back(d);
  // A new object is made, so a holder of the old pointer does not see its values change.
  reputationData = r.reputationData ? std::make_shared<ReputationData>(*r.reputationData) : nullptr;
  // On day 0 this makes LoadGirlRoomScene set the place to HouseMorning, replacing the place just
  // read from the save.
  bool firstDay = dayCount == 0;
  // From here the change counts as under way, as a school save's does during its wait.
  loadInFlight_ = true;
  co_await hv::WaitSeconds(1.0);
  // LoadGirlRoomScene ignores requests while the flag is up, so it is lowered right before the
  // call, with no wait between them.
  loadInFlight_ = false;
  LoadGirlRoomScene(currentCharactersName, firstDay);
}
