#pragma once
// The one object of the run that outlives scene changes. It carries the run from scene to scene
// and performs every change of scene: a loader starts the asynchronous load, covers the screen
// with a loading picture under the old scene's "Canvas", waits for the load, releases unused
// assets and calls exactly one entry of the new scene's hub. The loaders are routines of the
// handler, so they keep running after the scene that asked for the change is gone.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GlobalSettings.h"
#include "core/RunRecords.h"
#include "platform/ui/LocalizedString.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class AsyncOperation;
class GameObject;
}  // namespace hv

struct SenpaiObjectives {
  hv::LocalizedString senpaiFirstLevel;
  hv::LocalizedString senpaiSecondLevel;
  hv::LocalizedString senpaiThirdLevel;
  hv::LocalizedString senpaiAttractionBroken;
  hv::LocalizedString senpaiTooLate;
};

class InfoHandlerScript : public hv::Component {
 public:
  struct LoadedOutlineSettings {
    bool outlinesEnabledInGameScene = false;
    bool outlinesEnabledInRoomScene = false;
  };

  static inline const std::string kObjectName = "InformationHandler";
  static inline const std::string kSchoolScene = "Game 1";
  static inline const std::string kHomeScene = "GirlRoom";
  static inline const std::string kTownScene = "TownScene";
  static inline const std::string kLibraryScene = "LibraryScene";
  static inline const std::string kMenuScene = "MainMenuAlt";
  static inline const std::string kTownCutsceneScene = "TownSceneCutscene";
  static constexpr int kLoadingPictures = 13;
  // Saves older than this are refused.
  static constexpr int kMinimumSaveVersion = 60;

  // Template of the loading-screen overlay (resource path).
  std::string loadingScreen = "InformationHandler/LoadingScreen";
  std::string currentCharactersName;
  MindControlledCharacterInfo mindControlledCharacterInfo;
  std::string headAccessory;
  std::string faceAccessory;
  int ingameMoney = 0;
  int thisDaydeadStudentsCount = 0;
  int dayCount = 0;
  bool wasRivalKilled = false;
  GameScript::CurrentPlace currentPlace = GameScript::CurrentPlace::HouseMorning;
  GameScript::GameMode gameMode = GameScript::GameMode::Yandere;
  GameScript::NeededHelp neededHelp = GameScript::NeededHelp::Nothing;
  std::string currentRival;
  std::string kidnappedCharacter;
  int notKillingRivalStreak = 0;
  int KillingRivalStreak = 0;
  std::vector<std::string> deadstudentsList;
  std::vector<std::string> completedTasks;
  std::vector<RelationshipData> relationshipDatas;
  std::shared_ptr<ReputationData> reputationData;
  bool senpaiEndingBroken = false;
  int senpaiAttractionLevel = 1;
  bool noticedBySenpai = false;
  SenpaiObjectives senpaiObjectives;
  ControlledPuppetCharacterInfo controlledPuppetCharacterInfo;
  LoadedOutlineSettings outlineSettings;
  GlobalSettings globalSettings = GlobalSettings::DesktopRecommended();

  static InfoHandlerScript* Singleton(hv::Engine& e);

  void awake() override;
  void start() override;

  bool AreOutlinesEnabled() const;
  const std::string& GetCharacterName() const { return currentCharactersName; }
  void SetCharacterName(std::string n) { currentCharactersName = std::move(n); }
  // The character a loader was started with becomes the run's character (an empty name keeps
  // the one recorded).
  void RecordCharacterName(const std::string& characterName);
  std::optional<std::string> CheckIfHasRival() const;
  // The committed and the live reputation; 0 before the first day was committed.
  int CurrentReputation() const { return reputationData ? reputationData->currentReputation : 0; }
  int DynamicReputation() const { return reputationData ? reputationData->dynamicReputation : 0; }
  void PlayAsCursedPrisoner(std::shared_ptr<const NPCScript> def);
  void AddCursedPuppet(std::shared_ptr<const NPCScript> def);
  std::string GetLoadingScreen();
  std::optional<std::string> GetCurseQuote();
  void ClearValues();

  // Loaders. Each returns false (and changes nothing) when another load is in flight or the
  // scene cannot be loaded.
  bool StartNewGame(const std::string& characterName, hv::Ref<hv::GameObject> sceneobjects = {});
  bool LoadGame(const std::string& savename, hv::Ref<hv::GameObject> sceneobjects = {});
  // From a saved game's load being asked for until the school is there to judge it: the menu
  // still showing then is the way in, not a refusal.
  bool savedGameLoading = false;
  bool LoadGirlRoomScene(const std::string& characterName, bool IsWithFirstPrey);
  bool LoadTownScene(const std::string& characterName);
  bool LoadLibraryScene();
  bool LoadMenuScene(bool throwError = false);
  bool StartTownCutsceneSecondRival();
  // Resumes a save made at home; started as a routine by the caller. Ignored while another
  // scene change (or resume) is under way.
  hv::Routine LoadDataFromJSONGirlRoom(std::string savename);

  bool IsLoading() const { return loadInFlight_; }
  // The overlay placed by the last loader (for whoever wants to fade it).
  hv::Ref<hv::GameObject> lastLoadingScreen;

  // The path of a slot's save file; empty for a slot name that could leave the save folder.
  std::string SavePath(const std::string& savename);

 private:
  hv::Routine StartGameProcess(std::shared_ptr<hv::AsyncOperation> op, std::string characterName);
  hv::Routine LoadGirlRoomSceneIE(std::shared_ptr<hv::AsyncOperation> op, std::string characterName, bool firstPrey);
  hv::Routine LoadTownSceneIE(std::shared_ptr<hv::AsyncOperation> op, std::string characterName);
  hv::Routine LoadLibrarySceneIE(std::shared_ptr<hv::AsyncOperation> op);
  hv::Routine BackToMenu(bool throwError);
  hv::Routine StartTownCutsceneSecondRivalProcess(std::shared_ptr<hv::AsyncOperation> op);
  hv::Routine LoadGameIE(std::string savename, hv::Ref<hv::GameObject> sceneobjects);
  hv::Routine LoadInfo(std::shared_ptr<hv::AsyncOperation> op, std::string savename);

  std::shared_ptr<hv::AsyncOperation> BeginLoad(const std::string& scene);
  void ShowLoadingScreen();
  GameScript* HubAtCorePath();
  GameScript* HubUnderProcessors();

  bool loadInFlight_ = false;
  bool startedOnce_ = false;
};
