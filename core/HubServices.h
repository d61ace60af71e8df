#pragma once
// The calls the game core makes into subsystems that live elsewhere (ads, hint pop-ups, the
// phone, the pause menu, the victim window, the main menu, the opening). Each hook is empty by
// default and does nothing; the subsystem that owns the behaviour fills its hook when it starts,
// and tests fill them to watch what the core asks for.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace hv {
class Transform;
class GameObject;
}  // namespace hv

struct PhoneNotification;
class GetHandScript;
class ToolInteractable;
namespace hv {
class Animator;
}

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

// Numbers of the hint pop-ups the core raises.
namespace HintNumber {
inline constexpr int ClassTime = 4;
inline constexpr int Error = 10;
}  // namespace HintNumber

struct HubServices {
  // Ads and input start-up, once per run.
  std::function<void()> startAdInitialization;
  std::function<void()> enableEnhancedTouch;
  std::function<int()> activeTouchCount;

  // Hint pop-ups (AlertWindowManager).
  std::function<void(int hint)> showHint;

  // The main menu's follow-us prompt, asked after a return to the menu.
  std::function<void()> checkIfShouldPromptToSub;
  // The opening's graphics set-up, run after its scene loaded.
  std::function<void()> setLibraryGraphicsSettings;
  // The curse-quote key of the morning at home; none for no quote.
  std::function<std::optional<std::string>()> curseQuote;

  // The phone: a message handed over (with or without its sound), and whether the phone holds
  // the screen (camera mode, raised, or skipping time).
  std::function<void(const PhoneNotification&, bool withSound)> deliverPhoneNotification;
  std::function<bool()> phoneBusy;
  // The hub's victim window.
  std::function<void(const std::string& sprite, const std::string& text)> openVictimWindow;
  // The on-screen arrow pointing at a target.
  std::function<void(hv::Transform* target)> showHelpArrow;

  // Pause menu and player controller around cutscenes.
  std::function<void(bool)> setCutsceneMode;
  std::function<void(bool)> showGUI;
  std::function<void(bool)> toggleCamera;
  std::function<void(bool)> mutePlayer;
  std::function<void(bool)> showCursor;

  // The phone's contact list shows an NPC's relationship.
  std::function<void(const std::string& npcName, int relationship)> setRelationshipInStudentList;

  // ---- the player controller and the player's tools ---------------------------------------
  // The model is in place (the controller and the tool models have been given their parts):
  // for the subsystems that follow the model, such as the phone and the animation events.
  std::function<void(const PreparedPlayer&)> playerPrepared;
  // An accessory object placed on the model's head (type: 0 head, 1 face).
  std::function<void(int type, hv::GameObject* accessory)> attachAccessory;
  // The victim window holds the screen: the pause menu locks and the camera and joystick stop;
  // false gives them back.
  std::function<void(bool showing)> victimWindowHolds;
  // After a revive: the love-sick background shows again.
  std::function<void()> playerRevived;

  // ---- the school day's other services ---------------------------------------------------
  // Gore settings and, with the camera, the phone camera's view.
  std::function<void(bool withCamera)> applyGamePlayChanges;
  std::function<void(int)> setReputation;
  // The evidence registry's security level.
  std::function<void(int)> setSecurityLevel;
  std::function<void(const std::string& text)> setMainObjective;
  std::function<void(const std::string& text)> setObjectiveTitle;
  std::function<void()> applySceneSettings;
  std::function<void()> startSchoolAds;
  std::function<void()> initializeAppointment;
  // A tool put into the world is registered as evidence.
  std::function<void(ToolInteractable& tool)> addToolEvidence;

  // Doors drop a collider that stopped being an NPC in their doorway.
  std::function<void(const hv::Vec3& pos, hv::GameObject* interactable)> removeFromDoorColliders;

  static HubServices& get();
  // Back to the do-nothing defaults (tests call it between cases).
  static void reset();

  void hint(int h) const { if (showHint) showHint(h); }
};
