#pragma once
// The hub of a game scene (school, home, town): it holds the scene's references and data, the
// day's bookkeeping and the scene entries. It has no per-frame work: after a scene loads, the
// cross-scene handler calls exactly one entry, and everything the scene does starts there.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AccessoryInfo.h"
#include "core/CharacterShaders.h"
#include "core/RunRecords.h"
#include "core/SaveInfo.h"
#include "npc/Interactable.h"
#include "player/ItemScript.h"
#include "player/ToolScript.h"
#include "player/WeaponEquipScript.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Layers.h"

class InfoHandlerScript;
class InGameTime;
class Interactable;
class InteractionScript;
class TipScript;
class GameoverScreenScript;
class ThirdPersonCam;
class ToolInteractable;
namespace hv {
class Text;
}
struct NPCScript;
class ListOfNPCs;
class PlaceToSit;
class LockerHidingSpot;
class StudentMapIconScript;
class GetHandScript;
class ConclusionPanel;
struct Material;
struct SchoolSurroundingInfo;
namespace hv {
class Engine;
class Animator;
class AnimationClipLibrary;
class AnimatorController;
class Collider;
class Light;
class Selectable;
class SpringBoneHair;
class Image;
class AudioMixerGroup;
class AudioClip;
class Material;
class GameObject;
class Transform;
}  // namespace hv

struct StudentInformation {
  std::shared_ptr<const NPCScript> NPC;
};

// An ending of the run: its banner's caption and text, both localized.
struct Ending {
  std::string caption;
  std::string text;
};

struct CharacterInformation {
  std::shared_ptr<const NPCScript> info;
  std::string name;
};


class GameScript : public hv::Component {
 public:
  // An NPC on its way home walked into the school's leaving trigger: it is on the gone list,
  // with whether it had seen the player kill, and leaves the world.
  void NPCGoneHome(Interactable& npcInfo);
  bool DidCharacterEscape(const std::string& npcName) const;

  // ---- deaths and the day's lists ---------------------------------------------------------
  // Every death of an NPC, before its object goes: the rival's completes the main objective,
  // the name goes on the dead and died-today lists (once each), its contact is crossed out and a
  // teacher leaves the teacher list.
  void NPCDied(Interactable& npc);
  // A cross over the contact of that name, when the phone's contact list is in the scene.
  void MarkThisNPCAsDead(const std::string& npcName);
  // Once per name: a body recorded by two callers is still one death, so a single removal
  // clears a prisoner who turns out to be alive.
  void AddNPCToDeadStudentsList(const std::string& npcName);
  void RemoveNPCFromDeadStudentsList(const std::string& npcName);
  // Destroys the NPC and its ragdoll without recording anything.
  void StudentLeavesSchool(hv::GameObject& studentGO);
  bool DidSomeoneDie() const { return !deadStudents.empty(); }
  bool WasCharacterKilledToday(const std::string& npcName) const;
  // Only NPCs still in the world; none for a dead or departed one.
  Interactable* GetInteractableByName(const std::string& npcName) const;
  bool IsThisNPCTheRival(const std::string& npcName) const;
  std::shared_ptr<const NPCScript> GetRival() const { return rivalInfo; }
  std::optional<std::string> GetRivalName() const;
  Interactable* GetRivalInteractable() const;
  // A living female student still in the world and not being killed; none when none is left.
  Interactable* GetRandomFemaleNPC();
  const std::vector<InfoFromAGoneStudent>& GetWitnessesThatLeftSchool() const { return infoFromGoneStudents; }
  std::vector<Interactable*> GetWitnessesInSchool() const;
  const std::string& GetPlayerName() const { return playerName; }
  std::string GetNeverHaveSenpaiStringIfYandere();
  void MakeNPCSForgetPlayer();
  // A question mark over the NPC's head, a child of the NPC; none without an NPC or a head bone.
  hv::GameObject* AddQuestionMarkToNPCAboveHead(Interactable* npc);
  void TryToAddSleepingEffect(hv::GameObject& targetInteractable);
  void AddSleepingEffect(hv::Transform& target);
  void SetRelationshipUISpecificNPC(Interactable& npc, int stateToSet);
  void ToggleStructureBlocker(bool state);
  void RemoveAllTools();
  // The player picked up an item: every NPC near enough, on the same floor, facing the player
  // with a clear line of sight starts its stealing-witness reaction.
  void OnStealingItemCheck();
  static constexpr float kStealingWitnessRadius = 8.0f;
  static constexpr float kQuestionMarkRaise = 0.45f;
  // The staff member with this id sees a theft while distracted, spooked or blind.
  static constexpr int kWatchfulStaffID = 50;
  std::string questionMarkEffect = "Props/QuestionMark";
  std::string sleepEffect = "Props/SleepEffect";
  hv::Ref<hv::GameObject> crouchStructureTrigger;
  // The tip window's restart: the same day again from 8:00 with the run state of that morning,
  // except that no prisoner is recorded any more and the senpai has not noticed the player.
  // False (and nothing changes) without a cross-scene handler or while another load runs.
  bool RestartGame();
  enum class CurrentPlace { HouseMorning = 0, School = 1, HouseEvening = 2 };
  enum class GameMode { Yandere = 0, Yangire = 1 };
  enum class NeededHelp { Nothing = 0, LoveLetter = 1 };
  enum class GameOverType { Arrested = 0, Exposed = 1 };
  enum class SecondaryEventOnLeaving { None = 0, SenpaiAppointment = 1 };

  // Clips of the fade overlay.
  static inline const std::string kFadeOutClip = "MainMenu_FadeOut";
  static inline const std::string kFadeInClip = "MainMenu_OnStart";
  // Physics layer of every NPC.
  static constexpr int kNPCLayer = hv::Layers::kNPC;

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
  // Every place to sit of the scene, in the order they were made.
  std::vector<hv::Ref<PlaceToSit>> placesToSit;
  // Every locker of the school, which a loaded day's bodies are put back into by locker id.
  std::vector<hv::Ref<LockerHidingSpot>> lockersInScene;
  std::string locStringTable = "GameStrings";
  std::string locEndingsTable = "Endings";
  std::string locObjectivesTable = "Objectives";
  bool isSchoolScene = false;

  // Templates (resource paths) and the animator controllers of the models.
  std::string shadowProjector = "Props/ShadowProjector";
  std::string sanityProjector = "Props/SanityProjector";
  std::string studentMapIcon = "UI/StudentMapIcon";
  std::string christmasHat = "Props/ChristmasHat";
  std::string cheeseOnHead = "Props/CheeseOnHead";
  std::string keyPrefabPath = "Props/KeyPrefabOnLeg";
  std::string securityCamerasPath = "Props/SecurityCameras";
  std::string metalDetectorsPath = "Props/MetalDetectors";
  std::string controller = "Animators/NPC";
  std::string playerController = "Animators/Player";
  std::string xSprite = "UI/Cross";
  std::string animatorSwitcherSphere = "Props/AnimatorSwitcherSphere";
  hv::Vec3 defaultScale{1, 1, 1};
  // The burned look; a plain black material when the scene sets none. The first is what the
  // game's materials record, the second what the window draws.
  std::shared_ptr<Material> blackMat;
  std::shared_ptr<hv::Material> blackRenderMat;
  // The NPCs' reaction sounds, handed to every NPC as it is built.
  std::shared_ptr<hv::AudioClip> maleGasp, gaspFemale, screamMale, screamFemale;
  hv::Ref<hv::GameObject> cam;
  hv::Ref<hv::GameObject> detectionArrowParent;
  std::string detectionArrowGO = "UI/DetectionArrow";
  // The phone's contact rows, one child per NPC name.
  hv::Ref<hv::GameObject> contactsContentList;
  hv::Ref<hv::GameObject> selfieModeLookAtTransform;
  // Where each tool lies at the start of a school day.
  std::vector<ToolInformation> toolInformation;
  hv::Ref<WeaponEquipScript> weaponEquipScript;
  // The game's items; a saved or carried item is an index into it.
  std::vector<ItemRef> gameItems;
  hv::Ref<InteractionScript> interactionScript;
  hv::Ref<TipScript> tipScript;
  // The player controller on the player object.
  hv::Ref<ThirdPersonCam> playerscript;
  std::vector<std::shared_ptr<ToolMaterial>> bloodSplatterableToolMaterials;
  // The day banner and the victim window.
  hv::Ref<hv::GameObject> startScreenAnimator;
  hv::Ref<hv::Text> startscreentext1;
  hv::Ref<hv::Text> startscreentext2;
  hv::Ref<hv::GameObject> victimScreenAnim;
  hv::Ref<hv::Text> victimText;
  hv::Ref<hv::Image> victimSprite;
  hv::Ref<hv::Text> myRivalPhoneText;
  hv::Ref<hv::Text> myRivalPhoneContentText;
  std::string myRivalLocStr = "MyRival";
  std::string myVictimLocStr = "MyVictim";
  // Touch-only buttons and the objects the game mode switches.
  hv::Ref<hv::GameObject> b1;
  hv::Ref<hv::GameObject> phoneButton;
  hv::Ref<hv::GameObject> exams;
  hv::Ref<hv::GameObject> senpaiDeskScripts;
  hv::Ref<hv::GameObject> phoneSenpaiMenu;
  // Item indexes of the keys three NPCs carry.
  static constexpr int kKeyOfStudent14 = 12;
  static constexpr int kKeyOfTeacher48 = 11;
  static constexpr int kKeyOfStaff50 = 13;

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
  // The katana as an NPC holds it in its right hand (the rampage).
  std::string katanaInHand = "Props/Tools/KatanaInHand";
  std::string playerName;
  std::string mindControlledCharacterName;
  // The player model template last used (kept for the revive) and its instance.
  std::string character;
  hv::Ref<hv::GameObject> instantiatedPlayerModel;
  hv::Ref<hv::GameObject> playerRagdoll;
  CharacterInformation charModel;
  std::vector<std::vector<hv::Ref<hv::SpringBoneHair>>> modelvisuals;
  std::vector<hv::Ref<hv::SpringBoneHair>> playerHairPhysics;
  std::vector<hv::Ref<StudentMapIconScript>> studentMapIcons;
  // The school day's start: the reputation set, the security level, the completed tasks.
  int startReputation = 0;
  int securityLevel = 0;
  std::vector<std::shared_ptr<const NPCScript>> completedTasks;
  bool victimWindowShowing = false;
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
  std::vector<InfoFromAGoneStudent> infoFromGoneStudents;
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

  static GameScript* Singleton(hv::Engine& e);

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
  // Fills placesToSit afresh from the loaded scenes; done once the scene is built.
  void RefreshPublicSeatsList();
  hv::GameObject* LoadResourceIfItNotNull(const std::string& path, bool state, hv::Transform* parent = nullptr);

  // ---- scene entries ------------------------------------------------------------------------
  void StartNewGame(std::string charName, std::vector<std::string> deadStudentsList, int day,
                    std::optional<std::string> rivalName, GameMode mode);
  void LoadGame(std::string savename);
  void LoadGirlRoomScene(std::string characterName, bool isFirstDay, int day, std::optional<std::string> curseQuoteKey);
  void LoadTownScene(std::string characterName, int day);

  // ---- the new school day -------------------------------------------------------------------
  static inline const std::string kFirstStoryRival = "Velisse Korunda";
  static inline const std::string kSecondStoryRival = "Rudvik Paldrane";
  static constexpr int kVictimWindowTime = 802;
  static constexpr float kBannerSeconds = 4.083f;
  // Earlier deaths from which cameras, and then metal detectors, guard the school.
  static constexpr int kCamerasFromDeaths = 5;
  static constexpr int kDetectorsFromDeaths = 10;
  static inline const hv::Vec3 kPuppetSpawn{-4.75f, 0.75f, -15.25f};
  // The boxes NPCs appear in (corners, both ends included), before they walk to their schedules.
  static inline const hv::Vec3 kStudentSpawnMin{-0.5f, 0.5f, -37.5f};
  static inline const hv::Vec3 kStudentSpawnMax{16.75f, 0.5f, -14.0f};
  static inline const hv::Vec3 kTeacherSpawnMin{18.0f, 0.5f, 21.75f};
  static inline const hv::Vec3 kTeacherSpawnMax{23.0f, 0.5f, 24.75f};
  static std::string GetCurrentDayName(int day);
  static int GetCurrentDayNumber(int day);
  void ApplyGamePlayChangesToGame(bool withCamera);
  void ChangeMyRivalText();
  void SpawnProps();
  // A tool put into the world by an NPC; none for a missing tool.
  ToolInteractable* InstantiateTool(const ToolRef& tool, const hv::Vec3& posToInstantiateAt);
  static constexpr int kToolLayer = hv::Layers::kTool;
  void MarkAlreadyDeadNPCS();
  void CleanBloodFromMaterials();
  void CleanBloodFromTools();
  void SetSecurityLevel();
  void AssignRivalObjective();
  hv::Routine WaitUntilRivalIsNotNull();
  void DefineGamemode(GameMode mode);
  // The student the player character is in love with, found among the spawned NPCs by name.
  static inline const std::string kSenpaiName = "Adelrik Prane";
  void SetSenpai();
  // The ending the run has reached, shown on its banner; none lets the day banner show.
  std::optional<Ending> GetEnding();
  // The ending banner: the day banner's object with the caption and the text, the pause menu
  // frozen. The plain one offers the way back to the menu, the other the way on.
  void ShowEndingBackground(const std::string& text1, const std::string& text2);
  void ShowEndingBackgroundWithContinuation(const std::string& text1, const std::string& text2);
  // The continue control of the senpai's ending: the town cutscene of the second rival.
  void ContinueAfterEnding();
  // The last text of the class screen, on today's deaths and the rival.
  std::string CurseQuote();
  static inline const std::string kEndingState = "Game_StartScreenEnding";
  static inline const std::string kEndingContinueState = "Game_StartScreenEndingContinue";
  static inline const std::string kEndingScreenTemplate = "UI/EndingScreen";
  // Achievements the endings grant.
  static constexpr int kReputation70Achievement = 1;
  static constexpr int kSenpaiEndingAchievement = 4;
  static constexpr int kRivalSparedYandereAchievement = 12;
  static constexpr int kRivalSparedYangireAchievement = 13;
  static constexpr int kGenocideAchievement = 10;
  static constexpr int kOverkillAchievement = 7;
  static constexpr int kHatedAchievement = 9;
  static constexpr int kEndingReputationBonus = 70;
  static constexpr int kHatedReputation = -250;
  static constexpr int kGenocideDeaths = 30;
  static constexpr int kOverkillStreak = 5;
  static constexpr int kGoodEndingTasks = 5;
  static constexpr int kSparedRivalStreak = 3;
  static constexpr int kSenpaiEndingAttraction = 4;
  // The senpai ending moves the run to the second part of the story.
  static constexpr int kSecondPartAttraction = 5;
  static constexpr int kSecondPartDay = 6;
  // The ending banner's caption and text.
  hv::Ref<hv::Text> startscreentext3;
  hv::Ref<hv::Text> startscreentext4;
  // The senpai, looked for first when none was found yet; none (and an error) in a scene
  // without him.
  Interactable* GetSenpai();
  // The relationship the handler carries for the NPC's name (the first entry of it); Neutral
  // when there is none or it holds no relationship's value.
  Interactable::Relationship GetRelationship(const Interactable& activeNPC) const;
  bool isPlayersRelationshipWithThisNPCGood(const Interactable& activeNPC) const;
  // The senpai saw the player's crime: once per scene the camera turns to his head and, a
  // moment later, the tip ends the day with a restart.
  hv::Routine OnSenpaiDetection();
  static constexpr int kSenpaiSawCrimeAchievement = 3;
  static constexpr float kSenpaiCameraBlend = 2.0f;
  static constexpr double kSenpaiTipDelay = 3.5;
  void CheckDevice();
  void ShowStartBackground(const std::string& dayNameKey, const std::string& dayNumberKey);
  hv::Routine PlayStartBackground();
  void SendFirstRivalNotifications();
  void GetFemaleRival();
  void GetRandomRival();
  std::string CheckGenderAndReturnLocVictimTex(GameMode mode);
  void CheckIfShouldAddControlledPuppet();
  // The rival chosen this morning is presented at 8:02.
  void PrepareVictimInfo(const std::string& text);
  void OpenVictimWindow(const std::string& image, const std::string& text);
  void CloseVictimWindow();

  // ---- the player's model ---------------------------------------------------------------------
  // False when the character cannot be built: the run goes back to the menu with an error hint.
  bool PreparePlayer(const std::string& chname, bool isReviving, bool isInRoom);
  // The model template of the run's character (or the cursed prisoner's); empty when unknown.
  std::string GetLoadedCharacterObject(bool withGloves);
  std::string GetLoadedCharacterRagdollObject();
  void RevivePlayer();
  void AddAccessoryFromResources(const AccessoryInfo& accessoryInfo);
  void AddAccessoryToPlayerHeadWriteInfo(const AccessoryInfo& accessoryInfo);
  void AddAccessoryToPlayerHead(AccessoryType type, hv::GameObject* objCopy);
  void AddCheesePrefabToTheHead();
  static hv::Transform* HeadBone(hv::GameObject* model);
  // Where the model stands under the player object: the controller's capsule bottom, and 0.97 m
  // under the object's origin when the player has no capsule.
  float PlayerModelHeight() const;

  // ---- spawning (the school's NPCs are built in code from the rosters) ----------------------
  enum class SpawnRole { Student, StoryCharacter, Teacher, OneByOne };
  hv::Routine SpawnTeachers();
  hv::Routine SpawnMajorCharacters(bool isDead, std::optional<std::string> rivalName);
  hv::Routine SpawnNPCS(bool excludenpcs, std::optional<std::string> rivalName);
  Interactable* SpawnASpecificCharacter(int ID, const hv::Vec3& position, bool shouldBeTracked, bool disablePathSystem);
  Interactable* SpawnASpecificCharacter(const std::shared_ptr<const NPCScript>& npcInfo, const hv::Vec3& position, bool shouldBeTracked,
                                        bool disablePathSystem, bool isAControlledPuppet = false);
  hv::GameObject* SpawnNPCByName(const std::string& npcName);
  // One NPC object with its components, shadow, model, ragdoll and skirt (by the role's rules).
  Interactable* BuildNPC(const std::shared_ptr<const NPCScript>& def, const hv::Vec3& position, SpawnRole role, bool puppet = false);
  void ApplyRelationship(Interactable& npc);
  hv::GameObject* AddKeyToNPC(int keyType, hv::GameObject* model);
  StudentMapIconScript* AddAMapIcon(const std::shared_ptr<const NPCScript>& npcInfo, hv::GameObject& npcObject, bool isRival);
  bool CheckIfIsARival(const NPCScript& npcInfo) const;
  // The phone's map shows each icon's contact picture.
  void LoadCharacterIconsForMapIcons();
  // A burned body: every slot of every skinned renderer under it shows the burned material.
  void SetBurnedMaterial(hv::GameObject* characterObject);
  // Runs the animator only while the player's trigger touches a sphere of that radius.
  void AddAnimatorSwitcher(hv::GameObject* characterObject, hv::Animator* characterAnimator, float radiusToSet);
  // Quest items of tasks already known when a saved day is loaded.
  void LoadQuestObjects(const std::vector<std::string>& ids);
  void InstantiateQuestSpecificItem(int characterID);
  void AssignDesksToNPCS();
  bool IsListed(const std::vector<std::string>& list, const std::string& name) const;
  // Kidnapped, controlled as a puppet or played as the prisoner: not at school as an NPC.
  bool IsTakenAway(const std::string& name) const;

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

  // ---- the bad endings of a day, the police, the gloves -----------------------------------
  // Each ending shows one tip or the game-over screen. Once the day has ended badly (a restart
  // tip not lifted by a revive, the game-over screen) or the player has left the school, a
  // later ending does nothing: the first text stays and one arrest is counted.
  void OnArrest(bool isTeacher);
  void OnTrespassApprehending();
  void OnBeingToldTeacher(std::string npcname, Interactable::RunToTeacherMotive motive);
  // Arrested or Exposed: the player frozen and the game-over screen; other values do nothing.
  void GameOver(GameOverType gameOverType);
  void FreezePlayer();
  void ShowGameOverScreen();
  void HideTipArrow();
  bool DayHasEnded() const;
  void SendToMenu();
  void SendToMenuCrash();
  // Once per scene: the hint and the police countdown.
  void CallPolice();
  void SetPoliceTimer(int timeToArrive);
  void ResetPoliceTimer();
  void StartPoliceInvestigation();
  void InstantiateGlovesOnPlayersPlace();
  static constexpr int kPoliceArrivalSeconds = 180;
  static constexpr float kGlovesDropBelowPlayer = 0.9f;
  static inline const std::string informedPlayerTrespassedCaught = "OnTrespassingTold2";
  hv::Ref<GameoverScreenScript> gameoverScreenScript;
  // The gloves lying on the ground (a template); none set, none dropped.
  std::string glovesPrefab;
  // The prisoner the handler held when this school day began; a restart brings it back.
  std::optional<std::string> prisonerAtDayStart;
  // The hub's game-over screen, or the scene's when the hub was not given one.
  GameoverScreenScript* GameoverScreen() const;
  // ---- class attendance ------------------------------------------------------------------
  // The player sat down at the own desk: with evidence about, the police road; otherwise the
  // class screen, the clock at the next period and the students back at their desks.
  void OnAttendingToClass();
  void FreezePlayerOnClassAttended();
  SchoolSurroundingInfo SearchForSuspiciousActions();
  // The reputation the NPCs cost the player is committed: none of it can be given back.
  void OnDynamicReputationSynced();
  hv::Routine UsualClassAttendance();
  std::string GetInfoBeforeClassTime();
  hv::Routine AfterClasses();
  void TeleportAllStudents();
  // The period a class attended at `worldTime` ends at, as hour x 100 + minute, and whether it is
  // the last of the day. From noon on the clock stays where it is: time never runs backwards.
  struct ClassPeriod {
    int time = 0;
    bool lastOfDay = false;
  };
  static ClassPeriod NextClassPeriod(int worldTime);
  static constexpr int kFirstPeriodEnd = 925;
  static constexpr int kSecondPeriodEnd = 1035;
  static constexpr int kLastPeriodEnd = 1200;
  // The class screen's waits, in real seconds.
  static constexpr float kClassIntro = 1.5f, kClassResults = 3.0f, kClassFinalShort = 2.5f, kClassFinalLong = 4.5f,
                         kClassFinalFadeOut = 2.0f;
  static constexpr float kClassCooldown = 35.0f;
  static constexpr float kLeaveSeatDistance = 1.0f;
  hv::Ref<ConclusionPanel> conclusion;

  // ---- the end of the school day ----------------------------------------------------------
  // The school exit (and the skip-day control): the day is committed and the summary shown,
  // once; a second call changes nothing.
  void OnPlayerLeftSchool();
  void SkipDay();
  void OnSenpaiMet();
  void AfterPoliceInvestigationNotExposed();
  void ContinueDayAfterSchool();
  // Writes the day into the cross-scene handler; once per day, later calls do nothing.
  void StoreDataToInfoHandler();
  hv::Routine SummarizeGameResults(SecondaryEventOnLeaving secondaryEvent);
  // Saved games. The pause menu's saves panel starts the school form, the home scene's save
  // control the room form; both write the slot's record and thumbnail.
  hv::Routine SaveProcess(std::string savename, bool isInGirlRoom);
  void SaveInARoom(const std::string& savename);
  // The bodies the registry knows of, those of them lying in view, and the lockers holding one.
  struct BodyTally {
    int bodies = 0, lying = 0, inLockers = 0;
  };
  BodyTally CountBodies();
  // True while a save runs, so a second save or closing the menu waits for it.
  bool isSaving = false;
  // The record of the last save (each save makes a new one) and what the last one did.
  std::shared_ptr<SaveInfo> saveInfo;
  enum class SaveOutcome { None, Saved, Refused };
  SaveOutcome lastSaveOutcome = SaveOutcome::None;
  // The record of a school save, or of a room save at home; filled from copies of the lists.
  SaveInfo AssignSaveData(bool isInGirlRoom);
  // Writes the slot's picture (24-bit RGB, the screen's size); false when it could not be.
  hv::Routine ScreenshotProcess(std::string savename, std::shared_ptr<bool> written);
  std::string SaveFilePath(const std::string& savename, const std::string& extension);
  // The names a record may hold, as this scene knows them.
  SaveInfo::Names SaveNames();
  // The load of a saved school day; how it ended ("ok", "refused", or empty while it runs).
  hv::Routine LoadData(std::shared_ptr<LoadInfo> loadInfo, std::optional<std::string> savedLivingRival);
  std::string loadOutcome;
  // Names whose saved body, store record or box place stands for them: never spawned alive.
  std::vector<std::string> notSpawnedAliveFromSave;
  void SpawnRagdollFromSavedGame(const std::shared_ptr<const NPCScript>& def, const SerializableBodyInfo& corpseInfo);
  void SpawnToolFromSave(const ToolRef& toolScr, const SerializableToolInfo& toolInfo);
  std::vector<std::string> GetInventoryConvertToStringList() const;
  std::optional<ToolInSlotInfo> GetToolInSlotInfo(int neededSlot) const;
  // The summary's results text; sets `gameover` (true: the player got away).
  std::string GetAnalyticalInformation();
  bool IsRivalDead();
  bool IsRivalKidnapped();
  void WritePrisonerToInfo();
  void EliminateCursedPuppetIfExists();
  void CheckIfCanGiveCatchMeIfYouCanAchievement();
  void ActivateGoHomePanel();
  // Every name of a victim the summary lists: bodies dead in any way on the grounds, those in
  // the incinerator, and the sewer's while it is open.
  std::vector<std::string> SummaryVictims();
  std::vector<std::string> SummaryWitnesses();
  static constexpr float kSummaryStep = 1.5f;
  static constexpr int kRivalRemovedAchievement = 5;
  static constexpr int kDayCompletedAchievement = 6;
  static constexpr int kCatchMeAchievement = 18;
  std::string killedStudents;
  std::string murderer;
  std::string listOfKilledStudents;
  bool dayCommitted = false;
  bool summaryStarted = false;

  // ---- home and town ------------------------------------------------------------------------
  // The guest of the first day waits in the kitchen; the kill path and the cutscene path both
  // end the day with the first school day.
  static inline const hv::Vec3 kGuestSpawn{6.15f, 26.5f, -71.54f};
  static constexpr float kCurseQuoteSeconds = 10.0f;
  static constexpr float kGuestTipDelay = 4.0f, kGuestTipSeconds = 10.0f, kGuestDeadDelay = 2.0f;
  // The day change after the bed: the banner after 2 s, the player back 5 s later.
  static constexpr float kDayChangeBanner = 2.0f, kDayChangeControl = 5.0f;
  // The book's day change: the basement left after 2 s, the cutscene over after 3 more, the
  // player back after 2 more.
  static constexpr float kBookLeave = 2.0f, kBookCutsceneEnd = 3.0f, kBookControl = 2.0f;
  static inline const std::string kDayChangeState = "DayChange";
  static inline const std::string kBalanceFormat = "{0} $";
  hv::Ref<hv::GameObject> firstDayCups;
  // Template of the kitchen trigger of the first day.
  std::string firstDayTrigger = "Props/FirstDayKitchenTrigger";
  hv::Ref<hv::Collider> homeMaindokontororu;
  hv::Ref<hv::Selectable> goToSchoolButton;
  hv::Ref<hv::GameObject> cafeEntranceTrigger;
  hv::Ref<hv::Text> currentBalanceInPhone;
  hv::Ref<hv::Text> currentBalanceInStore;
  // The home's player stands here after the basement, and here in the basement.
  hv::Ref<hv::GameObject> housePlayerPlace;
  hv::Ref<hv::GameObject> basementPlayerPlace;
  hv::Ref<hv::GameObject> houseRoot;
  hv::Ref<hv::GameObject> basementRoot;
  // The scene's sun, coloured by the time of day.
  hv::Ref<hv::Light> sceneLight;
  // The last day banner shown: its day-name key and date number.
  std::string bannerDayName;
  std::string bannerDayNumber;
  // The ending judged on entering the home; none lets the day banner show.
  std::optional<Ending> homeEnding;
  // The main objective's key set last in the home or town.
  std::string mainObjectiveKey;
  bool isDayTimeVisuals = true;
  void UpdateBalanceText(int balance);
  hv::Routine FirstDayEventCallback();
  hv::Routine SabethLunwickFirstDayCutscene();
  void SetDayTimeVisuals(bool isDay);
  void SetHomeObjective(const std::string& key);
  // Travel. Each fades the screen and asks the handler for the next scene; the first request
  // of a scene is the one: a second press while the fade runs changes nothing.
  void GoToSchool();
  void GoBackToHouse();
  void GoToTown();
  void OnSleepTrigger();
  hv::Routine DayChangeAnimation();
  void OnBookUsed();
  hv::Routine FastForwardDay();
  CurrentPlace CurrentPlaceSwapped() const;
  void PlayAsCursedPrisoner();
  void PlayWithCursedPrisonerAsPuppet();
  // The basement, reached by the exit prompt's button and left by its door or the book.
  void EnterBasement();
  void QuitBasement();
  // Seats the handler's prisoner, looked up by name, at the basement's place (nobody when the
  // name matches no definition).
  void LoadVictimInBasementIfExists();
  // The prisoner's definition by the handler's name, or none.
  std::shared_ptr<const NPCScript> GetNPCIfExists();
  // True once this scene asked for its change of scene (or its change of day).
  bool SceneChangeAsked() const { return sceneChangeAsked_; }

 private:
  // The first caller of a scene change gets true, every later one false.
  bool AskSceneChange();
  hv::Routine TravelIE(int where);
  hv::Routine PlayAsCursedPrisonerIE();
  hv::Routine PlayWithCursedPrisonerAsPuppetIE();
  // Gives an NPC's model the NPCs' controller (see the definition for why it is shared).
  void LoadNPCController(hv::Animator& animator);
  bool sceneChangeAsked_ = false;
  std::shared_ptr<const hv::AnimatorController> npcController_;
  std::string npcControllerPath_;
  std::shared_ptr<const hv::AnimationClipLibrary> npcControllerClips_;
};
