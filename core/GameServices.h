#pragma once
// The calls one subsystem offers the others, one set per engine. A component reaches them
// through its engine, `GameServices::of(engine())`, so two engines (a test after another, or
// two side by side) never share a call, a recorder or a cached scene object.
//
// Each port is a small interface named after the subsystem that offers it. A port whose
// subsystem the game has is served by it (the hint pop-ups, the noise service); a port whose
// subsystem is still to come is its base class, whose calls do nothing and whose questions
// answer "no", until that subsystem puts its own in place when it starts. A test puts in a
// recorder to watch.
#include <memory>
#include <optional>
#include <string>

#include <vector>

#include "core/RunRecords.h"
#include "core/SaveInfo.h"
#include "crime/InvestigationSteps.h"
#include "platform/core/Math.h"
#include "ui/HeardSound.h"
#include "ui/HintText.h"

namespace hv {
class Engine;
class GameObject;
class Transform;
class Animator;
}  // namespace hv
struct PhoneNotification;
class GetHandScript;
class Interactable;
class InteractableEntity;
class ItemInteractable;
class ToolInteractable;

// The pieces of a freshly prepared player model the controller and the tools take over.
struct PreparedPlayer {
  hv::GameObject* model = nullptr;
  hv::GameObject* ragdoll = nullptr;  // none in the home and the town
  hv::Animator* animator = nullptr;
  GetHandScript* hand = nullptr;
  hv::Transform* toolHand = nullptr;  // where the tool models hang
  hv::GameObject* sanityProjector = nullptr;
  hv::GameObject* desk = nullptr;
  bool isReviving = false;
};

// The hint pop-ups of the loaded scene.
class Hints {
 public:
  virtual ~Hints() = default;
  virtual void show(HintText hint) = 0;
};

// Ads: their start-up once per run, the school's banners and the rewarded ad of a revive.
class Ads {
 public:
  virtual ~Ads() = default;
  virtual void startAdInitialization() {}
  virtual void startSchoolAds() {}
  virtual void loadRewardedAd() {}
  // The interstitial ad before the menu.
  virtual void playAnAd() {}
  // The tip window's revive button, and the counters that decide whether it is offered: revives
  // watched in this run and the game time of the last.
  virtual void watchAnAdToReviveCharacter() {}
  virtual int timesRewardedAdPlayedInSession() { return 0; }
  virtual float timeWhenRewardedAdWasSuccessfullyShown() { return 0.0f; }
};

// The achievements.
class Achievements {
 public:
  virtual ~Achievements() = default;
  virtual void onGettingArrested() {}
  // Unlocks one achievement by its id; an id already unlocked or pending changes nothing.
  virtual void addAchievement(int /*achievementID*/) {}
  // The cat at home was petted (the petting streak counts days).
  virtual void onPettingCat() {}
};

// The main menu and the opening.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The follow-us prompt, asked after a return to the menu.
  virtual void checkIfShouldPromptToSub() {}
  // The opening's graphics set-up, run after its scene loaded.
  virtual void setLibraryGraphicsSettings() {}
};

// The phone: its messages, whether it holds the screen (camera mode, raised, or skipping
// time), and its contact list.
class Phone {
 public:
  virtual ~Phone() = default;
  virtual void deliverNotification(const PhoneNotification&, bool /*withSound*/) {}
  virtual bool busy() { return false; }
  virtual void putAway() {}
  virtual void closeSkipTime() {}
  virtual void setRelationshipInStudentList(const std::string& /*npcName*/, int /*relationship*/) {}
  // A row of the contact list shows the NPC's relationship to the player.
  virtual void setContactRelationship(hv::GameObject& /*contact*/, int /*relationship*/) {}
  // The items app rebuilds its list from the player's items.
  virtual void refreshInventoryList() {}
  // Raised in the player's hand, and in its first-person or selfie camera.
  virtual bool isOut() { return false; }
  virtual bool inCameraMode() { return false; }
  // The selfie look-at component's flag.
  virtual void setSelfieLookAt(bool) {}
  // One record per contact, as the day's end keeps them for the next day.
  virtual std::vector<RelationshipData> saveRelationships() { return {}; }
  // The phone key raises the phone or puts it away; its close key leaves the camera.
  virtual void togglePhone() {}
  virtual void closeCamera() {}
  // Skipping time runs the clock fast until it ends; its button hides with the HUD.
  virtual bool isSkippingTime() { return false; }
  virtual void hideSkipTimeButton() {}
  // Messages not read yet, as the badge on the phone's icon counts them.
  virtual int notifCounter() { return 0; }
};

// The pause menu and the on-screen controls around cutscenes, windows and special actions,
// served by the scene's pause menu (`PauseMenu`) while the scene has one.
class PauseMenuPort {
 public:
  virtual ~PauseMenuPort() = default;
  // The flag alone: whoever sets it switches the HUD and the camera around it.
  virtual void setCutsceneMode(bool) {}
  // The menu's orbit camera on or off; leaving cutscene mode turns it on again.
  virtual void toggleCamera(bool) {}
  virtual void showGUI(bool) {}
  virtual void showCursor(bool) {}
  // The on-screen controls hide (true) during a special action.
  virtual void hideControls(bool) {}
  // The victim window holds the screen: the menu locks; false gives it back.
  virtual void victimWindowHolds(bool) {}
  virtual bool isOpen() { return false; }
  // The settings' look inversion for the phone's look pad.
  virtual bool invertX() { return false; }
  virtual bool invertY() { return false; }
  // The menu's own scripts run again (true) after a window held the game.
  virtual void disableScripts(bool) {}
  // The game over: no pausing any more.
  virtual void disablePausing() {}
  // Locked by the victim window, cutscene mode, talking, a tip on screen or a special action.
  virtual bool isLocked() { return false; }
  // The menu's component off while a class or the day's summary holds the screen.
  virtual void setMenuEnabled(bool) {}
  // The saves panel's save of the school day into the slot; nothing while the screen is held.
  virtual void saveDataToJSON(const std::string& /*savename*/) {}
};

// What the school day shows beside the hub: objectives, reputation, the pointer arrow, the gore
// and scene settings, the senpai's appointment.
class SchoolHud {
 public:
  virtual ~SchoolHud() = default;
  virtual void setMainObjective(const std::string&) {}
  // The rival is gone: the main objective shows as done.
  virtual void mainObjectiveCompleted() {}
  virtual void setObjectiveTitle(const std::string&) {}
  virtual void toggleObjectiveList() {}
  virtual void setReputation(int) {}
  virtual void showHelpArrow(hv::Transform* /*target*/) {}
  // The arrow's object hidden and its target cleared.
  virtual void hideHelpArrow() {}
  // Gore settings and, with the camera, the phone camera's view.
  virtual void applyGamePlayChanges(bool /*withCamera*/) {}
  virtual void applySceneSettings() {}
  virtual void initializeAppointment() {}
  // The sanity read-outs (text, background, music pitch, colour saturation).
  virtual void sanityChanged(int /*sanity*/) {}
  virtual void takeScreenshot() {}
  // The screen's speed lines flash (as a victim turns on the player), red for the senpai and
  // the worst sights.
  virtual void speedLines(bool /*red*/) {}
};

// Whoever follows the player's model: the phone, the animation events, the love-sick
// background.
class PlayerModelFollowers {
 public:
  virtual ~PlayerModelFollowers() = default;
  // The model is in place (the controller and the tool models have been given their parts).
  virtual void playerPrepared(const PreparedPlayer&) {}
  // An accessory object placed on the model's head (type: 0 head, 1 face).
  virtual void attachAccessory(int /*type*/, hv::GameObject* /*accessory*/) {}
  virtual void playerRevived() {}
};

// The evidence registry: tools in the world, the security level, a police caution.
class Evidence {
 public:
  virtual ~Evidence() = default;
  virtual void addToolEvidence(ToolInteractable&) {}
  virtual void removeToolEvidence(ToolInteractable&) {}
  virtual void setSecurityLevel(int) {}
  virtual bool cautionPresent() { return false; }
};

// Noise that NPCs hear, by kind and radius, and the alarms an NPC spreads to its neighbours.
class Noise {
 public:
  virtual ~Noise() = default;
  // The kind by its name ("ThrownItem", "Scream").
  virtual void make(const std::string& /*type*/, float /*radius*/, const hv::Vec3& /*at*/) {}
  virtual void make(HeardSound /*kind*/, float /*radius*/, const hv::Vec3& /*at*/) {}
  // A rampaging NPC scares its neighbours within 6 m.
  virtual void scareAround(Interactable& /*source*/) {}
  // The NPCs within 6 m of `source` with a clear line to it hear that something is wrong there
  // (an NPC set on fire).
  virtual void alertNPCsAroundOfCrime(Interactable& /*source*/) {}
};

// What an NPC's eyes answer for the other senses: whether a point is in a clear line from the
// eyes, and whether the player is in sight.
class NpcSight {
 public:
  virtual ~NpcSight() = default;
  virtual bool seesPoint(Interactable& /*npc*/, const hv::Vec3& /*point*/) { return false; }
  virtual bool seesPlayer(Interactable& /*npc*/) { return false; }
};

// What the player's hands start in other subsystems: conversations, attacks, the doors, the
// NPCs' reactions, body pulling, the mop and the gas can, giggling, the phone's action buttons.
class PlayerActions {
 public:
  virtual ~PlayerActions() = default;
  // Where the NPC being talked to stands, while a conversation is on.
  virtual std::optional<hv::Vec3> talkingTo() { return std::nullopt; }
  // The attack target, while an attack is on.
  virtual std::optional<hv::Vec3> preyPosition() { return std::nullopt; }
  virtual void talk(InteractableEntity& /*npc*/) {}
  virtual void attack(InteractableEntity& /*npc*/) {}
  virtual bool isDesk(InteractableEntity&) { return false; }
  virtual bool isDoor(InteractableEntity&) { return false; }
  virtual void doorAction(InteractableEntity& /*door*/) {}
  // The nurse sees the player pick up the syringe.
  virtual void nurseCheck() {}
  // The pulled body let go of (the phone raised, the police arriving, a tip on screen).
  virtual void dropPulledBody() {}
  virtual void giggle() {}
  // A glove pick-up left at the feet when the gloves come off.
  virtual void dropGlovesPickUp(const hv::Vec3& /*at*/) {}
};

// The phone's throw and glove buttons (the action buttons follow the hands' button type).
class ActionButtons {
 public:
  virtual ~ActionButtons() = default;
  virtual void setThrowButtonVisible(bool) {}
  virtual void setTakeOffGlovesButton(bool) {}
};

// The hub's evening in bed and the class attended at the player's desk.
class DayEvents {
 public:
  virtual ~DayEvents() = default;
  virtual void onSleepTrigger() {}
  virtual void onAttendingToClass() {}
  // The police left without an arrest: the day is closed and the evening at home follows.
  virtual void afterPoliceInvestigationNotExposed() {}
};

// Doors drop a collider that stopped being an NPC in their doorway.
class Doors {
 public:
  virtual ~Doors() = default;
  // Every door whose trigger lies within 1 m of `pos` (the doors' layer, triggers included)
  // drops every entry of the capsule collider of `interactable`: an owner of an owner-only door
  // is listed twice, and a body must hold no door open.
  virtual void removeFromDoorColliders(const hv::Vec3& /*pos*/, hv::GameObject* /*interactable*/) {}
};

// The reactions an NPC's sight starts: at once (a crime, a body, blood), or through its
// detection arrow once it fills (an armed, bloody, strange or trespassing player).
enum class SightReaction {
  OnCrimeWitness, OnPlayerArmedNearACorpse, OnCorpseNotice, OnBloodSeen, OnPlayerSeenBloodyAndArmed,
  OnPlayerArmed, OnPlayerSeenBloody, OnPlayerBehavingStrange, OnTrespassingWitness
};

// How NPCs react to what they see the player do. Each call starts the reaction as the NPC's
// own routine (the school's set does; this base does nothing).
class Witnesses {
 public:
  virtual ~Witnesses() = default;
  // The NPC saw or suffered a crime (gasoline poured on it) and reacts as a witness.
  virtual void onCrimeWitness(Interactable&) {}
  virtual void onPlayerArmedNearACorpse(Interactable&) {}
  virtual void onPlayerSeenBloodyAndArmed(Interactable&) {}
  virtual void onPlayerArmed(Interactable&) {}
  virtual void onPlayerSeenBloody(Interactable&) {}
  virtual void onPlayerBehavingStrange(Interactable&) {}
  virtual void onStealingWitness(Interactable&) {}
  // `hit` is the body or the blood pool seen.
  virtual void onCorpseNotice(Interactable&, hv::Transform& /*hit*/) {}
  virtual void onBloodSeen(Interactable&, hv::Transform& /*hit*/) {}
  virtual void onTrespassingWitness(Interactable&) {}
  // A victim that overpowered the player's attack holds the player down.
  virtual void apprehendPlayer(Interactable&) {}
  // After a neighbour's alarm: a Responsible NPC goes after the alarming one, any other reacts
  // by its personality with no target.
  virtual void followNPCToKnockOut(Interactable& /*npc*/, Interactable& /*alarming*/) {}
  virtual void reactByPersonality(Interactable& /*npc*/) {}
  // The senpai has seen the player's crime.
  virtual void onSenpaiDetection() {}
  // What the NPC's sight starts, handed to the reaction's own call; `finding` is the body or
  // pool seen, else null (a body or pool reaction without one starts nothing).
  virtual void react(Interactable& npc, SightReaction r, hv::GameObject* finding);
};

// The conversations: the one open now, and their part in the follows they start (Come with me,
// the escort after a crime report).
class Conversation {
 public:
  virtual ~Conversation() = default;
  // The ring over the head of an NPC that follows the player (the investigating one after a
  // report), a child of the NPC; none when there is no conversation component.
  virtual hv::GameObject* addCircleOnNpcFollow(Interactable&, bool /*isInvestigating*/) { return nullptr; }
  virtual void removeCircleOnNpcFollow(Interactable&) {}
  // The NPC of the player's current conversation, if any.
  virtual Interactable* currentNpc() { return nullptr; }
  // The escort ran out: the NPC has to go.
  virtual void npcHasToGo(bool) {}
  virtual void reportedACrimeSuccessfully() {}
  // Whether a report of a crime was believed in this scene, as the dialogue records it.
  virtual bool hasReportedACrimeSuccessfully() { return false; }
  // A conversation is open; a kill scene that starts meanwhile ends it at once.
  virtual bool isTalking() { return false; }
  virtual void forceStopTalk() {}
};

// The police: their arrival countdown and their investigation of the school.
class Police {
 public:
  virtual ~Police() = default;
  virtual void startTimer(int /*seconds*/) {}
  virtual void stopTimer() {}
  virtual bool timerRunning() { return false; }
  virtual void investigate() {}
};

// The conversation tasks: the NPCs whose tasks the player took on, and whose are done.
class Tasks {
 public:
  virtual ~Tasks() = default;
  virtual std::vector<std::string> acceptedTaskNpcNames() { return {}; }
  virtual std::vector<std::string> completedTaskNpcNames() { return {}; }
};

// The hiding spots with a store of their own, as the day's end asks of them.
class HidingSpots {
 public:
  virtual ~HidingSpots() = default;
  // The one held in the kidnapping box; empty when it is empty.
  virtual std::string kidnappingBoxVictim() { return {}; }
  virtual bool isSewerOpen() { return false; }
};

// The screen after a class that found evidence: it shows the texts in turn and then lets the
// police in.
class AfterClassesWindow {
 public:
  virtual ~AfterClassesWindow() = default;
  virtual void show(const std::vector<std::string>& /*texts*/) {}
};

// The investigation screen, which plays the police's steps one by one.
class InvestigationScreen {
 public:
  virtual ~InvestigationScreen() = default;
  virtual void init(const InvestigationSteps& /*steps*/) {}
};

// What a saved school day asks of the hiding spots that keep their own bodies: the limited
// spots' bodies to write, and on load those bodies and the lockers' bodies back in place.
class SavedHidingSpots {
 public:
  virtual ~SavedHidingSpots() = default;
  virtual std::vector<LimitedSpotBody> limitedSpotBodies() { return {}; }
  virtual void restoreLimitedSpotBodies(const std::vector<LimitedSpotBody>& /*bodies*/) {}
  // The first locker of that id with room takes the body (and hides it); false when none can.
  virtual bool putBodyInLocker(int /*lockerID*/, CorpsePropertiesScript& /*body*/) { return false; }
};

// The developer console's panel, which the pause menu hides as it opens.
class DeveloperConsole {
 public:
  virtual ~DeveloperConsole() = default;
  virtual void toggle() {}
  virtual void hide() {}
};

class GameServices {
 public:
  explicit GameServices(hv::Engine& engine);
  // The engine's one set, made on its first use.
  static GameServices& of(hv::Engine& engine);

  std::shared_ptr<Hints> hints;
  std::shared_ptr<Ads> ads = std::make_shared<Ads>();
  std::shared_ptr<Achievements> achievements = std::make_shared<Achievements>();
  std::shared_ptr<FrontEnd> frontEnd = std::make_shared<FrontEnd>();
  std::shared_ptr<Phone> phone = std::make_shared<Phone>();
  std::shared_ptr<PauseMenuPort> pauseMenu = std::make_shared<PauseMenuPort>();
  std::shared_ptr<SchoolHud> hud = std::make_shared<SchoolHud>();
  std::shared_ptr<PlayerModelFollowers> playerModel = std::make_shared<PlayerModelFollowers>();
  std::shared_ptr<Evidence> evidence = std::make_shared<Evidence>();
  std::shared_ptr<Noise> noise;
  std::shared_ptr<NpcSight> sight;
  std::shared_ptr<PlayerActions> actions = std::make_shared<PlayerActions>();
  std::shared_ptr<ActionButtons> buttons = std::make_shared<ActionButtons>();
  std::shared_ptr<Doors> doors = std::make_shared<Doors>();
  std::shared_ptr<DayEvents> day;
  std::shared_ptr<Witnesses> witnesses;
  std::shared_ptr<Police> police;
  std::shared_ptr<InvestigationScreen> investigationScreen;
  std::shared_ptr<Conversation> conversation = std::make_shared<Conversation>();
  std::shared_ptr<Tasks> tasks = std::make_shared<Tasks>();
  std::shared_ptr<HidingSpots> hidingSpots = std::make_shared<HidingSpots>();
  std::shared_ptr<AfterClassesWindow> afterClasses;
  std::shared_ptr<SavedHidingSpots> savedHidingSpots = std::make_shared<SavedHidingSpots>();
  std::shared_ptr<DeveloperConsole> console = std::make_shared<DeveloperConsole>();

  void hint(HintText h) { hints->show(h); }
};
