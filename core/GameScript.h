#pragma once
// The hub of a game scene (school, home, town): it holds the scene's references and data, the
// day's bookkeeping and the scene entries. It has no per-frame work: after a scene loads, the
// cross-scene handler calls exactly one entry, and everything the scene does starts there.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CharacterShaders.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class InfoHandlerScript;
class InGameTime;
class Interactable;
namespace hv {
class Text;
}
struct NPCScript;
class ListOfNPCs;
namespace hv {
class AudioMixerGroup;
class GameObject;
class Transform;
}  // namespace hv

struct StudentInformation {
  std::shared_ptr<const NPCScript> NPC;
};

struct CharacterInformation {
  std::shared_ptr<const NPCScript> info;
  std::string name;
};

class GameScript : public hv::Component {
 public:
  enum class CurrentPlace { HouseMorning = 0, School = 1, HouseEvening = 2 };
  enum class GameMode { Yandere = 0, Yangire = 1 };
  enum class NeededHelp { Nothing = 0, LoveLetter = 1 };
  enum class GameOverType { Arrested = 0, Exposed = 1 };
  enum class SecondaryEventOnLeaving { None = 0, SenpaiAppointment = 1 };

  // Clips of the fade overlay.
  static inline const std::string kFadeOutClip = "MainMenu_FadeOut";
  static inline const std::string kFadeInClip = "MainMenu_OnStart";
  // Physics layer of every NPC.
  static constexpr int kNPCLayer = 9;

  // ---- scene references and data ----------------------------------------------------------
  hv::Ref<hv::GameObject> player;
  hv::Ref<hv::GameObject> canvas;
  hv::Ref<hv::Text> tipText;
  hv::Ref<hv::Text> passiveText;
  hv::Ref<InGameTime> gameTimeScript;
  hv::Ref<hv::GameObject> desks;
  hv::Ref<hv::GameObject> goToSchoolDoor;
  hv::Ref<hv::GameObject> goToHomeDoor;
  hv::Ref<hv::GameObject> goToHomeNPCDoor;
  // Mixer group of the NPCs' voices.
  std::shared_ptr<hv::AudioMixerGroup> audioMixer;
  std::string fadeOutBackgroundPrefab = "UI/FadeOutBackground";
  CharacterShaders characterShaders;
  std::vector<StudentInformation> studentInformation;
  std::vector<StudentInformation> teachers;
  std::vector<StudentInformation> playableCharactersList;
  std::vector<CharacterInformation> characters;
  // Every NPC definition, to turn saved names back into definitions.
  std::shared_ptr<const ListOfNPCs> allNPCDefinitions;
  std::vector<hv::Ref<hv::GameObject>> publicSeats;
  std::string locStringTable = "GameStrings";
  std::string locEndingsTable = "Endings";
  std::string locObjectivesTable = "Objectives";
  bool isSchoolScene = false;

  // ---- state of the hub --------------------------------------------------------------------
  CurrentPlace currentGamePlace = CurrentPlace::HouseMorning;
  hv::Ref<InfoHandlerScript> infoHandler;
  hv::Ref<Interactable> rival;
  std::shared_ptr<const NPCScript> rivalInfo;
  hv::Ref<Interactable> senpai;
  hv::Ref<Interactable> trackedNPC;
  std::vector<hv::Ref<Interactable>> listofnpcs;
  std::vector<hv::Ref<Interactable>> listOfNpcsExcludingTeachers;
  std::vector<hv::Ref<Interactable>> teacherslist;
  std::vector<hv::Ref<Interactable>> aliveFemaleStudents;
  std::vector<hv::Ref<Interactable>> aliveMaleStudents;
  std::string playerName;
  std::string mindControlledCharacterName;
  bool isPlayingAsMindControlled = false;
  bool isRivalDead = false;
  bool heartbroken = false;
  bool policeCalled = false;
  bool policeInvestigating = false;
  bool m_leftSchool = false;
  bool areVRMSpringBonesEnabled = true;
  bool arePlayerSpringBonesEnabled = true;
  bool gameover = true;
  std::vector<std::string> deadStudents;
  std::vector<std::string> foundDeadStudents;
  std::vector<std::string> listOfStudentsWhoDiedThisDay;
  std::vector<std::string> goneStudents;
  std::vector<std::string> perms{"android.permission.WRITE_EXTERNAL_STORAGE"};
  std::string rootHierarchyName = "Root";
  std::string apprehendedByTeacher = "Arrested";
  std::string apprehendedByStud = "WereArrested";
  std::string informedPlayerTrespassed = "OnTrespassingTold";
  std::string informedPlayerCommCrime = "OnTold";
  float cappedTime = 0;

  // Which entry the handler called last, and how many times one was called in this scene.
  std::string enteredBy;
  int sceneEntries = 0;
  int rampageDay = 0;
  std::optional<std::string> rivalNameAtStart;
  GameMode gameMode = GameMode::Yandere;

  static GameScript* Singleton();

  bool LeftSchool() const { return m_leftSchool; }
  void SetLeftSchool(bool v) { m_leftSchool = v; }
  bool IsPoliceInvestigating() const { return policeInvestigating; }
  void SetPoliceInvestigating(bool v) { policeInvestigating = v; }
  bool IsPoliceCalled() const { return policeCalled; }
  CharacterShaders ChShaders() const { return characterShaders; }

  std::string LocString(const std::string& key);
  std::string LocString(const std::string& key, const std::vector<std::string>& args);
  std::string LoadCharacterIcon(const NPCScript& def) const;

  void FreezeAllNPCS();
  hv::GameObject* LoadResourceIfItNotNull(const std::string& path, bool state, hv::Transform* parent = nullptr);

  // ---- scene entries ------------------------------------------------------------------------
  void StartNewGame(std::string charName, std::vector<std::string> deadStudentsList, int day,
                    std::optional<std::string> rivalName, GameMode mode);
  void LoadGame(std::string savename);
  void LoadGirlRoomScene(std::string characterName, bool isFirstDay, int day, std::optional<std::string> curseQuoteKey);
  void LoadTownScene(std::string characterName, int day);

  // ---- spawning (the school's NPCs are built in code from the rosters) ----------------------
  enum class SpawnRole { Student, StoryCharacter, Teacher };
  hv::Routine SpawnTeachers();
  hv::Routine SpawnMajorCharacters(bool isDead, std::optional<std::string> rivalName);
  hv::Routine SpawnNPCS(bool excludenpcs, std::optional<std::string> rivalName);
  Interactable* BuildNPC(const std::shared_ptr<const NPCScript>& def, const hv::Vec3& position, SpawnRole role);
  bool IsListed(const std::vector<std::string>& list, const std::string& name) const;

  // ---- outlines ------------------------------------------------------------------------------
  void AddOutlinesToTools(int sceneInt);
  void ShowNPCOutlines(hv::GameObject* model);
  void SetCharacterOutlines(hv::GameObject* characterComponent, bool state);
  void RememberOutlineSetting(int sceneInt);
  bool OutlinesEnabled();

  // ---- fades, tip line, cutscene mode ----------------------------------------------------
  hv::Routine FadeScreen();
  hv::Routine FadeScreenAndLaterShowBack();
  void FadeScreenOutAndFadeIn();
  hv::Routine TipTextVoid(std::string text, float timeToShow);
  void MutePlayerEnableCutsceneModeShowCursor(bool state);
  // Starts a clip of the overlay's clip player; its length, 0 when the overlay lacks it.
  float PlayFadeClip(hv::GameObject* overlay, const std::string& clip);
};
