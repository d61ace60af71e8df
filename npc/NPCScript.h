#pragma once
// The definition of one student or teacher: identity, traits, model paths, the day's schedule,
// tasks, talk lines and farewell. Definitions never change while the game runs; the live state
// of an NPC is on its Interactable.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/ui/LocalizedString.h"
#include "platform/core/Math.h"

struct NPCScript;

struct Destinations {
  hv::Vec3 destination;
  bool operator==(const Destinations&) const = default;
};

struct Schedule {
  enum class TypeOfEvent {
    MultipleDestinations = 0,
    StayAtOneLocation = 1,
    ClassTime = 2,
    ClassmateInteraction = 3,
    FollowStudent = 4,
    SitAtPublicSeat = 5,
    GoHome = 6,
    StalkPlayer = 7,
    StalkCharacter = 8,
    StalkPlayerOptionally = 9,
    StalkFollowStudent = 10,
    SitHeartBroken = 11,
  };
  enum class FollowSide { FromLeft = 0, FromRight = 1, FromBehind = 2 };
  // The latest clock value an entry may name: the end of the day, 24:00.
  static constexpr int kEndOfDay = 2400;

  int startOfEvent = 0;
  TypeOfEvent typeOfEvent = TypeOfEvent::MultipleDestinations;
  int endOfEvent = 0;
  // The other NPC by name as the roster stores it, and the definition it names once the roster
  // is linked. The pointer is valid while any definition of the same roster is held.
  std::string npcName;
  const NPCScript* npc = nullptr;
  bool canBeDisturbed = false;
  bool doesntFollow = false;
  std::vector<Destinations> destinations;
  FollowSide followFromSide = FollowSide::FromLeft;
  int benchID = 0;
  bool equipPhone = false;
  bool eatBento = false;
  bool wearBag = false;
  bool isSmoking = false;

  // In force while worldTime lies in [startOfEvent, endOfEvent - 1].
  bool IsInForceAt(int worldTime) const { return worldTime >= startOfEvent && worldTime < endOfEvent; }
  static bool NeedsDestination(TypeOfEvent t);
  static bool NeedsOtherNPC(TypeOfEvent t);
};

struct NextDial {
  std::string dialoguename;
  std::string text;
  hv::LocalizedString localizedText;
  bool isLast = false;
};

struct Dialogue {
  std::string dialoguename;
  std::string text;
  hv::LocalizedString localizedText;
  std::vector<NextDial> next;
};

struct Message {
  std::string dialogueName;
  std::vector<Dialogue> dialogues;
};

struct Goodbye {
  bool isLocalized = false;
  std::string goodbye;
  hv::LocalizedString localizedGoodbye;
};

struct Task {
  enum class ActionAfterAcceptingTask { Nothing = 0, LoadItemFromResources = 1 };
  enum class ActionAfterCompletingTask { Nothing = 0, DrawKatanaAndAttack = 1 };
  ActionAfterAcceptingTask actionAfterTaskAccepted = ActionAfterAcceptingTask::Nothing;
  ActionAfterCompletingTask actionAfterCompletingTaskAccepted = ActionAfterCompletingTask::Nothing;
  std::string itemAssetAddress;
  // The quest item that completes the task, by its item id; -1 for none.
  int taskitem = -1;
  int taskID = 0;
  std::string shortName;
  hv::LocalizedString shortNameLocalized;
  std::string text;
  hv::LocalizedString textLocalized;
  bool showNextMessages = false;
  std::vector<hv::LocalizedString> textLocalizedNextMessages;
  std::string taskInfo;
  hv::LocalizedString taskInfoLocalized;
  std::string taskStart;
  hv::LocalizedString taskStartLocalized;
  std::string taskDeny;
  hv::LocalizedString taskDenyLocalized;
  std::string inProcess;
  hv::LocalizedString inProcessLocalized;
  std::string complete;
  hv::LocalizedString completeLocalized;
  std::string afterCompletion;
  hv::LocalizedString afterCompletionLocalized;
};

struct OfferableHelp {
  bool canHelp = false;
  int itemToHelpWith = -1;
  Dialogue dialogue;
};

struct SpecialBehaviour {
  bool isOn = false;
};

struct NPCScript {
  enum class Gender { Male = 0, Female = 1 };
  enum class Personality { Coward = 0, Brave = 1, Snitch = 2, Responsible = 3, Soulless = 4 };
  enum class Nationality { Japanese = 0, German = 1, Chinese = 2, Korean = 3, French = 4, Arabic = 5, Russian = 6, Spanish = 7, English = 8 };
  enum class SelfDefense { Weak = 0, Strong = 1, Invincible = 2 };

  int npcID = 0;
  std::string npcName;
  std::string verbalName;
  Gender gender = Gender::Male;
  Personality personality = Personality::Coward;
  Nationality nationality = Nationality::Japanese;
  SelfDefense selfDefense = SelfDefense::Weak;
  bool applySkirtShadow = false;
  bool isAnEnforcer = false;
  std::string contactIconPath;
  std::string normalModelPath;
  std::string LOD_ModelPath;
  std::string ragdollModelPath;
  std::vector<Schedule> schedules;
  Schedule alternativeSchedule;
  hv::Vec3 HidingPoint;
  OfferableHelp offerableHelp;
  std::vector<Task> tasks;
  std::vector<Message> messages;
  SpecialBehaviour specialBehaviour;
  std::string description;
  hv::LocalizedString localizedDescription;
  Goodbye goodbyes;
  std::string goodbye;
};

// The ids that rules single out.
namespace FixedNPCId {
inline constexpr int KeyItemStudent = 14;
inline constexpr int Blind = 36;
inline constexpr int ReportsTrespassAtOnce = 39;
inline constexpr int CannotBeCursed = 40;
inline constexpr int KeyItemTeacher = 48;
inline constexpr int StaffNotTeacher = 50;
}  // namespace FixedNPCId

// The roster's JSON form: field names as keys, enumerations as integers, the other NPC of a
// schedule entry by its name.
void to_json(nlohmann::json& j, const Schedule& s);
void to_json(nlohmann::json& j, const NPCScript& n);
// Reads a definition as it stands; ranges and references are checked by the roster's validator.
NPCScript NPCScriptFromJson(const nlohmann::json& j);
