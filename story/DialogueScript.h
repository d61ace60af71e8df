#pragma once
// The school's conversations: one component per school scene. A completed hold on an NPC opens a
// conversation: the player stands halted, the main camera sits over the player's shoulder, the
// NPC turns to the player and the talk ring (Talk, Task, Ask, Bye) opens. The NPC's lines show
// one at a time in one label, each for a fixed number of scaled seconds. The ask ring (Help me,
// Come with me, Report crime, Do the job, Back) sends the NPC along with the player, reports a
// crime to a teacher or has a controlled puppet do the job. The same component keeps the lists
// of accepted and completed tasks and whether a reported crime was believed in this scene.
//
// Every routine of a conversation is started through StartTalkRoutine, so ForceStopTalk (a kill
// scene starting mid-line) ends exactly the conversation. The follow timers of NPCs sent along
// with the player run apart from it: a follower asked along earlier keeps its timer.
#include <memory>
#include <string>
#include <vector>

#include "npc/NPCScript.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/ui/LocalizedString.h"
#include "player/ItemScript.h"
#include "story/DialogueTemplates.h"

namespace hv {
class CameraBrain;
class CanvasGroup;
class ClipPlayer;
class Engine;
class FreeLookCamera;
class GameObject;
class Selectable;
class Text;
class Transform;
}  // namespace hv
class AlertWindowManager;
class GameServices;
class Interactable;
class InteractionScript;
class PauseMenu;
class PlayerInventory;
class PoliceInvestigationScript;
class Tests;
class ThirdPersonCam;
class TipScript;

class DialogueScript : public hv::Component {
 public:
  // ---- the scene contract ------------------------------------------------------------------
  static inline const std::string kTalkRingOpen = "TalkButtons_OpenScale";
  static inline const std::string kTalkRingClose = "TalkButtons_CloseScale";
  static inline const std::string kAskRingClose = "AskButtons_Close";
  static inline const std::string kTaskChoiceOpen = "Game_TaskButtons_Open";
  static inline const std::string kTaskChoiceClose = "Game_TaskButtons_Close";
  static inline const std::string kTalkTrigger = "TalkAnim";
  static inline const std::string kTaskTrigger = "task";
  static inline const std::string kTaskProposalTrigger = "TaskPropos";
  static inline const std::string kThreeDotsKey = "IdrinaHavercroftGreeting1";
  // The camera over the player's shoulder, in the frame of its parent on the player.
  static inline const hv::Vec3 kTalkCameraLocalPosition{0.4f, 0.433f, -0.2879f};
  static inline const hv::Quat kTalkCameraLocalRotation{0.0f, -0.1333038f, 0.0f, 0.9910752f};
  // What the talk camera hangs from on the player, and how high above the feet.
  static constexpr const char* kTalkCameraMount = "TalkCameraMount";
  static constexpr float kTalkCameraMountHeight = 1.0f;
  // The follow ring floats this far above the NPC's head bone.
  static constexpr float kCircleAboveHead = 0.45f;
  static inline const std::string kHeadHierarchyName = hv::humanoid::kHeadPath;

  // Scaled seconds a line stands.
  static constexpr double kFirstLineSeconds = 3.0;
  static constexpr double kNextLineSeconds = 4.0;
  static constexpr double kShortLineSeconds = 2.0;

  static constexpr int kReportFoundReputation = 10;
  static constexpr int kReportTimedOutReputation = 30;

  // ---- state --------------------------------------------------------------------------------
  // A conversation is open; the pause menu's lock and the player controller read it.
  bool isTalking = false;
  // The suspicion tip was shown in this scene; set once, never cleared.
  bool hasShownSuspicionTip = false;

  // ---- the scene's references (set by the school's wiring) ----------------------------------
  hv::Ref<AlertWindowManager> alertWindow;
  // The main camera's object; during a conversation it sits in its parent's frame on the player.
  hv::Ref<hv::GameObject> mCam;
  // The NPC being talked to, and its definition.
  hv::Ref<Interactable> npcApi;
  hv::Ref<PoliceInvestigationScript> polizeiInvestigation;
  hv::Ref<InteractionScript> playerapi;
  hv::Ref<PauseMenu> pauseMenu;
  // The phone is reached through the engine's services; this is its object, when the scene has one.
  hv::Ref<hv::GameObject> phoneScript;
  hv::Ref<PlayerInventory> playerInventory;
  hv::Ref<TipScript> tipScript;
  std::shared_ptr<const NPCScript> npcinteracting;
  // The one label of the NPC's current line, and the text above the task choice.
  hv::Ref<hv::Text> inttxt;
  hv::Ref<hv::Text> taskInfoTxt;
  hv::Ref<hv::ClipPlayer> talkButtonsAnim;
  hv::Ref<hv::ClipPlayer> askButtonsAnim;
  hv::Ref<hv::CanvasGroup> doTheJobButtonCG;
  hv::Ref<hv::CanvasGroup> reportCrimeButtonCG;
  // The buttons behind the two groups, pressable or not.
  hv::Ref<hv::Selectable> doTheJobButton;
  hv::Ref<hv::Selectable> reportCrimeButton;
  hv::Ref<hv::ClipPlayer> taskChoiceAnim;
  hv::Ref<hv::FreeLookCamera> cam;
  hv::Ref<hv::CameraBrain> cBrain;
  hv::Ref<ThirdPersonCam> playermovement;
  hv::Ref<hv::GameObject> playertransform;

  // ---- tasks --------------------------------------------------------------------------------
  // Accepted and not completed, in the order accepted; completed, in the order completed.
  std::vector<std::shared_ptr<const NPCScript>> knownTasks;
  std::vector<std::shared_ptr<const NPCScript>> completedTasks;
  // False while the Accept/Deny choice waits for the player.
  bool taskDecision = false;

  // ---- crime reports ----------------------------------------------------------------------------
  // A crime was reported in this scene (once per scene, whatever came of it).
  bool isBeingFollowedByAnEnforcerToReport = false;
  // The teacher led to the crime saw a body there.
  bool reportedACrimeSuccessfully = false;

  // Seconds an NPC follows the player after Come with me and after a crime report.
  int timeToFollow = DialogueTemplates::kFollowSeconds;
  int timeToFollowToReport = DialogueTemplates::kFollowToReportSeconds;
  // The rings over a following NPC: a plain follow and a crime report.
  std::string followingCircleAboveHead = DialogueTemplates::kFollowingCirclePath;
  std::string investigatingCircleAboveHead = DialogueTemplates::kInvestigatingCirclePath;

  // ---- the scripted quests' references ------------------------------------------------------------
  std::vector<std::shared_ptr<const NPCScript>> originalQuestNPCs;
  hv::Ref<Tests> testsScript;
  ItemRef cheese;
  ItemRef flaskItemScript;
  ItemRef initialTests;
  ItemRef rewrittenTests;
  ItemRef loveLetter;
  hv::Ref<hv::GameObject> piecesOfCheeseQuestPrefab;
  hv::Ref<hv::GameObject> flasksQuestPrefab;
  std::shared_ptr<const NPCScript> tharic;

  // ---- string tables and lines ----------------------------------------------------------------
  std::string objectivesLStrTable = "Objectives";
  std::string npcShortDialoguesTable = "NPCShortDialogues";
  static inline const std::string kLinesTable = "GameStrings";
  hv::LocalizedString helloLStr{kLinesTable, "helloLStr", {}};
  hv::LocalizedString byeLStr{kLinesTable, "byeLStr", {}};
  hv::LocalizedString noThanksLStr{kLinesTable, "noThanksLStr", {}};
  hv::LocalizedString iHavetogoLStr{kLinesTable, "iHavetogoLStr", {}};
  hv::LocalizedString stopWastingTimeLStr{kLinesTable, "stopWastingTimeLStr", {}};
  hv::LocalizedString alrLStr{kLinesTable, "alrLStr", {}};
  hv::LocalizedString notNowLStr{kLinesTable, "notNowLStr", {}};
  hv::LocalizedString frightenedLStr{kLinesTable, "frightenedLStr", {}};
  hv::LocalizedString suspiciousLStr{kLinesTable, "suspiciousLStr", {}};
  hv::LocalizedString reportCrimeLStr{kLinesTable, "reportCrimeLStr", {}};
  hv::LocalizedString wennaOstravLetterLStr{kLinesTable, "wennaOstravLetterLStr", {}};

  // The one 2-second wait of a temporary line.
  static constexpr double waitTwoSecs = 2.0;
  std::string rightHandHierarchyName = hv::humanoid::kRightHandPath;

  // ---- the scene's one conversation component ---------------------------------------------------
  static DialogueScript* Singleton(hv::Engine& e);

  // ---- called by other subsystems --------------------------------------------------------------
  // Opens a conversation with the NPC of this transform (the hands' completed hold).
  void Talk(hv::Transform& npc);
  // Ends the current conversation at once, wherever its routine stands.
  void ForceStopTalk();
  // The ring over a following NPC, as a child of it; none when `npc` is missing.
  hv::GameObject* AddCircleOnNpcFollow(Interactable* npc, bool isInvestigating);
  // The follower's parting line, also outside any conversation.
  void NPCHasToGo(bool investigateFollow);

  // ---- the rings' buttons ------------------------------------------------------------------------
  void OnTalkButtonPressed();
  void OnTaskButtonPressed();
  void OpenAskButtons(bool state);
  void OnByeButtonPressed();
  void OnHelpMeButtonPressed();
  void ComeWithMe();
  void OnReportCrimeButtonPressed();
  void OnEliminateTargetButtonPressed();
  // The task choice.
  void TaskStart();
  void TaskDeny();

  // ---- the conversation's parts ------------------------------------------------------------------
  void SetTalkButtonsInteractability();
  void TalkButtons(bool state);
  void TaskButtons(bool active);
  void RestoreUI();
  // The common end of Bye, Come with me, Report, Do the job and the katana hand-over.
  void CloseTalk();
  std::string GetGoodbye() const;
  hv::LocalizedString ThreeDotsLocalizedString() const { return {npcShortDialoguesTable, kThreeDotsKey, {}}; }
  // The line label shows this (empty clears it).
  void ShowLine(const std::string& text);
  void ShowLine(const hv::LocalizedString& line);
  std::string Resolve(const hv::LocalizedString& line) const;
  // The end step of a button's routine: the label cleared, the talk ring open again.
  void EndStep();
  // `delay` seconds of scaled time.
  hv::Routine Waitsecs(float delay);
  // A conversation wait: Waitsecs started as a conversation routine, for the caller to await.
  hv::RoutineHandle Wait(double seconds);
  hv::Routine PrintDialogueTextTemporarily(std::string stringToPrint);
  // Starts a routine of the conversation: ForceStopTalk stops exactly these.
  hv::RoutineHandle StartTalkRoutine(hv::Routine r);
  // The NPC of the conversation open now, if any.
  Interactable* CurrentNpc() const;

  // ---- tasks and scripted quests (DialogueScriptTasks.cpp) ----------------------------------------
  // How many entries of the player's inventory are that item.
  int CountItems(const ItemRef& neededItem) const;
  bool PlayerKnowsTheTask() const;
  bool IsTheTaskCompleted() const;
  bool PlayerKnowsSpecificTask(const NPCScript* target) const;
  // The katana out of the player's slots.
  void FindAndRemoveKatana();
  // The Task button's routine, the proposal of the NPC's first task (Help me), and the scripted
  // branch of a quest giver by name.
  hv::Routine TaskRoutine();
  hv::Routine HelpMeRoutine();
  hv::Routine TaskProposal();
  hv::Routine ScriptedQuest(std::string npcName);

  // ---- component --------------------------------------------------------------------------------
  void awake() override;
  void onDestroy() override;

 private:
  GameServices& game() const;
  hv::Routine TalkRoutine();
  hv::Routine ByeRoutine();
  hv::Routine ComeWithMeRoutine(bool unwillingRival);
  hv::Routine ReportCrimeRoutine();
  // Whether the player carries a handheld weapon in any slot.
  bool PlayerHasHandheldWeapon() const;
  void PlayRing(const hv::Ref<hv::ClipPlayer>& ring, const std::string& clip);
  std::vector<hv::RoutineHandle> talkRoutines_;
  // Where the main camera hung before the conversation took it over the shoulder.
  hv::Ref<hv::GameObject> cameraParent_;
};
