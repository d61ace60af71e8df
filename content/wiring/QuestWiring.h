#pragma once
// Hands the school's conversation component what its tasks and quests use: the Accept/Deny
// choice placed in its interface, the scripted quest givers, the quest items, the piece sets and
// the teacher's tests. Runs when the school is built, after the quest objects are placed.
namespace hv {
class Engine;
}
class DialogueScript;

class QuestWiring {
 public:
  static constexpr const char* kTaskChoicePath = "UI/TaskChoice";
  static constexpr const char* kTaskChoiceName = "TaskButtons";
  static constexpr const char* kTaskInfoLabel = "TaskInfo";
  static constexpr const char* kAcceptButton = "AcceptButton";
  static constexpr const char* kDenyButton = "DenyButton";

  static DialogueScript* wire(hv::Engine& engine);
};
