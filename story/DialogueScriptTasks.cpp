// The tasks NPCs ask of the player and the scripted quests of the story characters: the Task and
// Help me buttons, the Accept/Deny choice and the quest items.
#include <algorithm>
#include <string>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "core/StaticFunctions.h"
#include "npc/Interactable.h"
#include "npc/ListOfNPCs.h"
#include "npc/NpcAnimator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/PlayerInventory.h"
#include "story/DialogueScript.h"
#include "story/QuestItems.h"
#include "story/QuestPieces.h"
#include "story/Tests.h"
#include "ui/ReputationBarScript.h"

namespace {

constexpr double kTaskLineSeconds = 4.0;
constexpr int kTaskReputation = 10;
constexpr int kTaskAchievement = 0;
constexpr int kRivalTaskAchievement = 2;
constexpr int kFlasksAchievement = 16;
constexpr int kTestsDay = 2;
const std::string kHelpObjectiveKey = "HelpNPC";

const std::string kCorvin = "Corvin Pumble";
const std::string kBodric = "Bodric Tamsk";
const std::string kTharic = "Tharic Venmoor";
const std::string kWenna = "Wenna Ostrav";
const std::string kRudvik = "Rudvik Paldrane";
const std::string kQuellor = "Quellor Brackley";
const std::string kIlvar = "Ilvar Nemby";

using Def = std::shared_ptr<const NPCScript>;

bool listed(const std::vector<Def>& list, const NPCScript* def) {
  return def && std::any_of(list.begin(), list.end(), [&](const Def& d) { return d && d->npcName == def->npcName; });
}

void unlist(std::vector<Def>& list, const NPCScript* def) {
  if (def) std::erase_if(list, [&](const Def& d) { return d && d->npcName == def->npcName; });
}

// The text with its "{0}" filled in.
std::string withArgument(std::string text, const std::string& value) {
  if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
  return text;
}

std::string withCount(const std::string& text, int n) { return withArgument(text, std::to_string(n)); }

bool hasScriptedBranch(const std::string& name) {
  return name == kCorvin || name == kBodric || name == kTharic || name == kWenna || name == kRudvik || name == kQuellor;
}

GameServices& servicesOf(DialogueScript& d) { return GameServices::of(d.engine()); }

PlayerInventory* inventoryOf(DialogueScript& d) {
  if (PlayerInventory* inv = d.playerInventory.live()) return inv;
  return PlayerInventory::Singleton(d.engine());
}

// The hub's shared definition of an item the roster names by id.
ItemRef itemById(DialogueScript& d, int itemID) {
  GameScript* hub = GameScript::Singleton(d.engine());
  return hub && itemID >= 0 ? questitems::byId(*hub, itemID) : nullptr;
}

// The scene's reference, else the hub's definition of that id.
ItemRef questItem(DialogueScript& d, const ItemRef& wired, int itemID) { return wired ? wired : itemById(d, itemID); }

ItemRef taskItem(DialogueScript& d, const NPCScript& def, std::size_t task) {
  return task < def.tasks.size() ? itemById(d, def.tasks[task].taskitem) : nullptr;
}

void trigger(Interactable* npc, const std::string& name) {
  if (npc && npc->anim) npc->anim->setTrigger(name);
}

void setRelationshipPositive(Interactable* npc) {
  if (npc) npc->SetRelationship(static_cast<int>(Interactable::Relationship::Positive));
}

void raiseReputation(DialogueScript& d) {
  if (ReputationBarScript* bar = ReputationBarScript::Singleton(d.engine())) bar->RaiseReputation(kTaskReputation);
}

// The hand-in effects of a scripted quest, in their order.
void handIn(DialogueScript& d, Interactable* npc, const NPCScript* def) {
  GameServices& s = servicesOf(d);
  setRelationshipPositive(npc);
  s.hint(HintText::QuestCompleted);
  s.objectives->removeObjectiveFromTheList(def);
  s.achievements->addAchievement(kTaskAchievement);
}

// From the accepted list to the completed one, never listed twice.
void moveToCompleted(DialogueScript& d, Interactable* npc, const Def& def) {
  if (!def) return;
  trigger(npc, DialogueScript::kTaskTrigger);
  unlist(d.knownTasks, def.get());
  if (!listed(d.completedTasks, def.get())) d.completedTasks.push_back(def);
  servicesOf(d).phone->refreshQuestList();
}

Def tharicOf(DialogueScript& d) {
  if (d.tharic) return d.tharic;
  GameScript* hub = GameScript::Singleton(d.engine());
  return hub && hub->allNPCDefinitions ? hub->allNPCDefinitions->Find(kTharic) : nullptr;
}

// The in-process line; the counted quests show how many the player holds.
std::string inProcessLine(DialogueScript& d, const NPCScript& def) {
  std::string line = d.Resolve(def.tasks.front().inProcessLocalized);
  if (def.npcName == kCorvin) return withCount(line, d.CountItems(questItem(d, d.cheese, questitems::kCheeseId)));
  if (def.npcName == kBodric) return withCount(line, d.CountItems(questItem(d, d.flaskItemScript, questitems::kFlaskId)));
  return line;
}

void activate(const hv::Ref<hv::GameObject>& object) {
  if (hv::GameObject* g = object.live(); g && !g->activeSelf()) g->setActive(true);
}

}  // namespace

// ---- queries ----------------------------------------------------------------------------------

int DialogueScript::CountItems(const ItemRef& neededItem) const {
  PlayerInventory* inv = inventoryOf(const_cast<DialogueScript&>(*this));
  return inv ? CountItemsIn(*inv, neededItem.get()) : 0;
}

bool DialogueScript::PlayerKnowsTheTask() const { return listed(knownTasks, npcinteracting.get()); }

bool DialogueScript::IsTheTaskCompleted() const { return listed(completedTasks, npcinteracting.get()); }

bool DialogueScript::PlayerKnowsSpecificTask(const NPCScript* target) const { return listed(knownTasks, target); }

// ---- the Task button ----------------------------------------------------------------------------

void DialogueScript::OnTaskButtonPressed() {
  if (StaticFunctions::IsInputTouchCountMoreThanOne(engine())) return;
  StartTalkRoutine(TaskRoutine());
}

hv::Routine DialogueScript::TaskRoutine() {
  TalkButtons(false);
  // The definition stays alive for the routine whatever the conversation does meanwhile.
  const Def def = npcinteracting;
  Interactable* npc = npcApi.live();
  if (npc && npc->isAControlledPuppet) {
    ShowLine(ThreeDotsLocalizedString());
    co_await Wait(kShortLineSeconds);
    EndStep();
    co_return;
  }
  // A name the scripted branches do not know follows the rule of every other NPC.
  if (def && listed(originalQuestNPCs, def.get()) && hasScriptedBranch(def->npcName)) {
    co_await StartTalkRoutine(ScriptedQuest(def->npcName));
    co_return;
  }
  ItemRef item = def ? taskItem(*this, *def, 0) : nullptr;
  if (!def || def->tasks.empty()) {
    ShowLine(noThanksLStr);
    co_await Wait(kShortLineSeconds);
  } else if (IsTheTaskCompleted()) {
    ShowLine(def->tasks.front().afterCompletionLocalized);
    co_await Wait(kTaskLineSeconds);
  } else if (!PlayerKnowsTheTask()) {
    co_await StartTalkRoutine(TaskProposal());
  } else if (!item || CountItems(item) == 0) {
    ShowLine(def->tasks.front().inProcessLocalized);
    co_await Wait(kTaskLineSeconds);
  } else {
    GameServices& s = game();
    setRelationshipPositive(npc);
    s.hint(HintText::QuestCompleted);
    s.achievements->addAchievement(kTaskAchievement);
    if (GameScript* hub = GameScript::Singleton(engine()); hub && hub->IsThisNPCTheRival(def->npcName))
      s.achievements->addAchievement(kRivalTaskAchievement);
    s.objectives->removeObjectiveFromTheList(def.get());
    raiseReputation(*this);
    moveToCompleted(*this, npc, def);
    if (PlayerInventory* inv = inventoryOf(*this)) inv->RemoveItem(item);
    ShowLine(def->tasks.front().completeLocalized);
    co_await Wait(kTaskLineSeconds);
  }
  EndStep();
}

// ---- the proposal and the choice ------------------------------------------------------------------

hv::Routine DialogueScript::TaskProposal() {
  const Def def = npcinteracting;
  if (!def || def->tasks.empty()) co_return;
  const Task& task = def->tasks.front();
  trigger(npcApi.live(), kTaskProposalTrigger);
  taskDecision = false;
  ShowLine(task.textLocalized);
  co_await Wait(kTaskLineSeconds);
  // Quellor's proposal goes on with his further lines before the choice.
  if (def->npcName == kQuellor)
    for (std::size_t i = 0; i < std::min<std::size_t>(2, task.textLocalizedNextMessages.size()); ++i) {
      ShowLine(task.textLocalizedNextMessages[i]);
      co_await Wait(kTaskLineSeconds);
    }
  taskDecision = false;
  if (hv::Text* info = taskInfoTxt.live()) info->setText(Resolve(task.taskInfoLocalized));
  TaskButtons(true);
  auto decided = [this] { return taskDecision; };
  co_await hv::WaitUntil(decided);
  if (hv::Text* info = taskInfoTxt.live()) info->setText("");
  TaskButtons(false);
  co_await Wait(kShortLineSeconds);
}

void DialogueScript::TaskButtons(bool active) {
  taskChoiceOpen = active;
  if (hv::ClipPlayer* p = taskChoiceAnim.live()) p->play(active ? kTaskChoiceOpen : kTaskChoiceClose);
}

void DialogueScript::TaskStart() {
  // Only the open choice takes the press, and only its first press.
  if (!taskChoiceOpen || taskDecision) return;
  taskDecision = true;
  const Def def = npcinteracting;
  if (!def || def->tasks.empty()) return;
  GameServices& s = game();
  const bool isNew = !listed(knownTasks, def.get()) && !listed(completedTasks, def.get());
  if (isNew) knownTasks.push_back(def);
  s.phone->refreshQuestList();
  trigger(npcApi.live(), kTaskTrigger);
  ShowLine(def->tasks.front().taskStartLocalized);
  if (!isNew) return;
  s.objectives->addObjectiveToTheList(withArgument(Resolve({objectivesLStrTable, kHelpObjectiveKey, {}}), def->npcName), def.get());
  // The start action of a quest giver, by name.
  const std::string& name = def->npcName;
  if (name == kCorvin) {
    activate(piecesOfCheeseQuestPrefab);
  } else if (name == kBodric) {
    activate(flasksQuestPrefab);
  } else if (name == kTharic) {
    if (PlayerInventory* inv = inventoryOf(*this)) inv->AddItem(questItem(*this, loveLetter, questitems::kLoveLetterId));
    s.phone->refreshInventoryList();
  } else if (name == kRudvik) {
    if (Tests* t = testsScript.live()) t->setEnabled(true);
  } else if (name == kIlvar) {
    if (GameScript* hub = GameScript::Singleton(engine())) hub->InstantiateQuestSpecificItem(0);
  }
}

void DialogueScript::TaskDeny() {
  if (!taskChoiceOpen || taskDecision) return;
  taskDecision = true;
  if (npcinteracting && !npcinteracting->tasks.empty()) ShowLine(npcinteracting->tasks.front().taskDenyLocalized);
}

// ---- Help me ---------------------------------------------------------------------------------------

void DialogueScript::OnHelpMeButtonPressed() { StartTalkRoutine(HelpMeRoutine()); }

hv::Routine DialogueScript::HelpMeRoutine() {
  if (hv::ClipPlayer* p = askButtonsAnim.live()) p->play(kAskRingClose);
  const Def def = npcinteracting;
  // A task already taken on or done is not offered again: the NPC answers as the Task button would.
  if (!def || def->tasks.empty()) {
    ShowLine(noThanksLStr);
    co_await Wait(kShortLineSeconds);
  } else if (IsTheTaskCompleted()) {
    ShowLine(def->tasks.front().afterCompletionLocalized);
    co_await Wait(kTaskLineSeconds);
  } else if (PlayerKnowsTheTask()) {
    ShowLine(inProcessLine(*this, *def));
    co_await Wait(kTaskLineSeconds);
  } else {
    co_await StartTalkRoutine(TaskProposal());
  }
  EndStep();
}

// ---- the katana ------------------------------------------------------------------------------------

void DialogueScript::FindAndRemoveKatana() {
  InteractionScript* hands = playerapi.live();
  if (!hands) hands = InteractionScript::Singleton(engine());
  if (!hands) return;
  // Wherever it is kept: the big tools' slot (the hands go back to slot 0, as after a drop) or a
  // small one (the hand shows what the active slot now holds).
  for (int slot = 0; slot < InteractionScript::kSlotCount; ++slot)
    if (hands->DoesSlotHaveSpecificWeapon(slot, questitems::kKatanaToolId)) {
      hands->TakeToolFromSlot(slot);
      return;
    }
}

// ---- the scripted quests -------------------------------------------------------------------------

hv::Routine DialogueScript::ScriptedQuest(std::string npcName) {
  const Def def = npcinteracting;
  Interactable* npc = npcApi.live();
  if (!def) {
    EndStep();
    co_return;
  }
  GameServices& s = game();
  const bool hasTask = !def->tasks.empty();
  const bool completed = IsTheTaskCompleted();
  const bool known = PlayerKnowsTheTask();

  if (npcName == kWenna) {
    ItemRef letter = questItem(*this, loveLetter, questitems::kLoveLetterId);
    const Def t = tharicOf(*this);
    // Only a letter whose task is still open completes it: a second letter earns nothing.
    if (t && CountItems(letter) > 0 && listed(knownTasks, t.get()) && !listed(completedTasks, t.get())) {
      setRelationshipPositive(npc);
      s.hint(HintText::QuestCompleted);
      s.objectives->removeObjectiveFromTheList(t.get());
      s.achievements->addAchievement(kTaskAchievement);
      raiseReputation(*this);
      unlist(knownTasks, t.get());
      completedTasks.push_back(t);
      s.phone->refreshQuestList();
      if (PlayerInventory* inv = inventoryOf(*this)) inv->RemoveItem(letter);
      s.phone->refreshInventoryList();
      ShowLine(wennaOstravLetterLStr);
      co_await Wait(kTaskLineSeconds);
    } else {
      ShowLine(noThanksLStr);
      co_await Wait(kShortLineSeconds);
    }
    EndStep();
    co_return;
  }

  if (!hasTask) {
    ShowLine(noThanksLStr);
    co_await Wait(kShortLineSeconds);
    EndStep();
    co_return;
  }
  const Task& task = def->tasks.front();
  if (completed) {
    ShowLine(task.afterCompletionLocalized);
    co_await Wait(kTaskLineSeconds);
    EndStep();
    co_return;
  }

  if (npcName == kCorvin || npcName == kBodric) {
    const bool cheeseQuest = npcName == kCorvin;
    if (!known) {
      co_await StartTalkRoutine(TaskProposal());
      EndStep();
      co_return;
    }
    ItemRef item = cheeseQuest ? questItem(*this, cheese, questitems::kCheeseId) : questItem(*this, flaskItemScript, questitems::kFlaskId);
    const int needed = cheeseQuest ? questitems::kCheeseCount : questitems::kFlaskCount;
    const int held = CountItems(item);
    if (held != needed) {
      activate(cheeseQuest ? piecesOfCheeseQuestPrefab : flasksQuestPrefab);
      ShowLine(withCount(Resolve(task.inProcessLocalized), held));
    } else {
      handIn(*this, npc, def.get());
      if (!cheeseQuest) s.achievements->addAchievement(kFlasksAchievement);
      raiseReputation(*this);
      moveToCompleted(*this, npc, def);
      if (cheeseQuest)
        if (GameScript* hub = GameScript::Singleton(engine())) hub->AddCheesePrefabToTheHead();
      ShowLine(task.completeLocalized);
    }
    co_await Wait(kTaskLineSeconds);
    EndStep();
    co_return;
  }

  if (npcName == kTharic) {
    if (!known) {
      co_await StartTalkRoutine(TaskProposal());
    } else {
      ShowLine(task.inProcessLocalized);
      co_await Wait(kTaskLineSeconds);
    }
    EndStep();
    co_return;
  }

  if (npcName == kRudvik) {
    InfoHandlerScript* info = InfoHandlerScript::Singleton(engine());
    ItemRef stolen = questItem(*this, initialTests, def->tasks[0].taskitem);
    ItemRef rewritten = def->tasks.size() > 1 ? questItem(*this, rewrittenTests, def->tasks[1].taskitem) : rewrittenTests;
    if (!info || info->dayCount != kTestsDay) {
      ShowLine(noThanksLStr);
      co_await Wait(kShortLineSeconds);
    } else if (!known) {
      co_await StartTalkRoutine(TaskProposal());
    } else if (CountItems(stolen) > 0) {
      trigger(npc, kTaskProposalTrigger);
      if (PlayerInventory* inv = inventoryOf(*this)) inv->RemoveItem(taskItem(*this, *def, 0));
      const Message* swap = def->messages.size() > 1 ? &def->messages[1] : nullptr;
      if (swap && !swap->dialogues.empty()) {
        ShowLine(swap->dialogues[0].localizedText);
        co_await Wait(kTaskLineSeconds);
      }
      if (swap && swap->dialogues.size() > 1) {
        ShowLine(swap->dialogues[1].localizedText);
        co_await Wait(kShortLineSeconds);
      }
      if (ItemRef second = taskItem(*this, *def, 1))
        if (PlayerInventory* inv = inventoryOf(*this)) inv->AddItem(second);
    } else if (CountItems(rewritten) > 0) {
      ShowLine(task.inProcessLocalized);
      co_await Wait(kTaskLineSeconds);
    } else if (Tests* t = testsScript.live(); t && t->areRewrittenTestsOnTheTable) {
      handIn(*this, npc, def.get());
      raiseReputation(*this);
      moveToCompleted(*this, npc, def);
      ShowLine(task.completeLocalized);
      if (info) info->noticedBySenpai = true;
      co_await Wait(kTaskLineSeconds);
    } else {
      ShowLine(task.inProcessLocalized);
      co_await Wait(kTaskLineSeconds);
    }
    EndStep();
    co_return;
  }

  if (npcName == kQuellor) {
    InteractionScript* hands = playerapi.live() ? playerapi.live() : InteractionScript::Singleton(engine());
    ToolRef katana = hands ? hands->DoesHaveSpecificWeapon(questitems::kKatanaToolId) : nullptr;
    if (!known) {
      co_await StartTalkRoutine(TaskProposal());
    } else if (!katana) {
      ShowLine(task.inProcessLocalized);
      co_await Wait(kTaskLineSeconds);
    } else {
      handIn(*this, npc, def.get());
      if (npc) npc->heldTool = katana;
      FindAndRemoveKatana();
      moveToCompleted(*this, npc, def);
      ShowLine(task.completeLocalized);
      co_await Wait(kTaskLineSeconds);
      CloseTalk();
      if (Interactable* n = npcApi.live()) {
        n->isDistracted = true;
        n->isShocked = true;
        n->disableVision = true;
        n->DrawKatanaAndAttack();
      }
      co_return;
    }
    EndStep();
    co_return;
  }

  EndStep();
}
