// A saved school day brings its tasks back: the accepted and completed lists, the quest pieces
// already carried (and no more lying about than are missing), and the sketchbook once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "npc/ListOfNPCs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/RunRegistry.h"
#include "player/ItemInteractable.h"
#include "player/PlayerInventory.h"
#include "story/DialogueScript.h"
#include "story/QuestItems.h"
#include "story/QuestPieces.h"
#include "support/TestWorld.h"
#include "ui/ReputationBarScript.h"

namespace {

using Names = std::vector<std::string>;

// A test calls startDay first, then save and load as needed. A load puts a new hub in place, so
// the dialogue, the inventory and the NPCs are looked up afresh through the helpers instead of
// being kept here.
struct TaskSave : ::testing::Test {
  hvtest::TestWorld w{"task-saves"};
  GameScript* hub = nullptr;
  InfoHandlerScript* handler = nullptr;

  void startDay() {
    ASSERT_TRUE(hv::StartupRegistry::hook());
    hv::StartupRegistry::hook()(w.engine);
    handler = InfoHandlerScript::Singleton(w.engine);
    ASSERT_NE(handler, nullptr);
    // The hub may exist before its scene is filled, so the wait also asks for a scene entry and a
    // list of NPCs. It gives up after 300 frames, and the 200 frames further down let the day
    // settle.
    for (int i = 0; i < 300 && !hub; ++i) {
      w.step();
      if (auto* h = GameScript::Singleton(w.engine); h && h->sceneEntries > 0 && !h->listofnpcs.empty()) hub = h;
    }
    ASSERT_NE(hub, nullptr);
    w.step(200);
  }
  // Saving is a routine spread over frames, so the world is stepped until isSaving drops. After
  // 400 frames a save still running counts as a failure.
  void save(const std::string& slot) {
    hub->startRoutine(hub->SaveProcess(slot, false));
    for (int i = 0; i < 400 && hub->isSaving; ++i) w.step();
    ASSERT_FALSE(hub->isSaving);
  }
  void load(const std::string& slot) {
    w.engine.setTimeScale(1);
    ASSERT_TRUE(handler->LoadGame(slot));
    // Null serves as the mark for not loaded yet, so the old day's hub must be let go before the
    // loop. A new one is accepted once it reports being entered by LoadGame with the outcome "ok".
    hub = nullptr;
    for (int i = 0; i < 900 && !hub; ++i) {
      w.step();
      auto* h = GameScript::Singleton(w.engine);
      if (h && h->enteredBy == "LoadGame" && h->loadOutcome == "ok") hub = h;
    }
    ASSERT_NE(hub, nullptr) << "the save never loaded";
    w.step(30);
  }
  DialogueScript* dialogue() { return DialogueScript::Singleton(w.engine); }
  PlayerInventory* inv() { return PlayerInventory::Singleton(w.engine); }
  ItemRef item(int id) { return questitems::byId(*hub, id); }
  int held(int id) { return CountItemsIn(*inv(), item(id).get()); }
  int lying(int id) {
    int n = 0;
    for (auto* i : w.engine.findObjectsOfType<ItemInteractable>()) n += i->item && i->item->itemID == id;
    return n;
  }
  Names names(const std::vector<std::shared_ptr<const NPCScript>>& l) {
    Names r;
    for (auto& x : l) r.push_back(x->npcName);
    return r;
  }
  Interactable* npc(const std::string& name) {
    for (Interactable* n : w.engine.findObjectsOfType<Interactable>())
      if (n->npc && n->npc->npcName == name) return n;
    return nullptr;
  }
  // Sixty steps make a second. The added half rounds to the nearest step, so that a product a hair
  // below a whole number does not lose one: 4.5 s gives 270.5, cut to 270.
  void seconds(double s) { w.step(static_cast<int>(s * 60.0 + 0.5)); }
  // Plays one whole conversation: half a second for the talk ring to open, then 4.5 s to outlast a
  // four-second line. Stopping it by force lets the next call start from a closed conversation.
  void pressTask(const std::string& name) {
    Interactable* n = npc(name);
    ASSERT_NE(n, nullptr) << name;
    dialogue()->Talk(n->transform());
    seconds(0.5);
    dialogue()->OnTaskButtonPressed();
    seconds(4.5);
    dialogue()->ForceStopTalk();
  }
};

}  // namespace

TEST_F(TaskSave, a_saved_day_brings_back_its_tasks_the_pieces_carried_and_the_sketchbook_once) {
  startDay();
  DialogueScript* d = dialogue();
  ASSERT_NE(d, nullptr);
  auto def = [&](const std::string& n) { return hub->allNPCDefinitions->Find(n); };
  // The lists are filled directly, without playing the conversations, because the subject here is
  // what a save keeps of them.
  d->knownTasks = {def("Corvin Pumble"), def("Ilvar Nemby")};
  d->completedTasks = {def("Tharic Venmoor")};
  hub->InstantiateQuestSpecificItem(0);
  for (int i = 0; i < 5; ++i) inv()->AddItem(item(questitems::kCheeseId));
  save("Slot1");

  load("Slot1");
  // The pointer from before the load belongs to the old day and must be fetched again.
  d = dialogue();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(names(d->knownTasks), (Names{"Corvin Pumble", "Ilvar Nemby"}));
  EXPECT_EQ(names(d->completedTasks), Names{"Tharic Venmoor"});
  EXPECT_EQ(held(questitems::kCheeseId), 5);
  EXPECT_EQ(lying(questitems::kSketchbookId), 1) << "his task still open, the sketchbook lies out again, once";

  // Corvin's reminder lays out only the three pieces still missing; those three complete it.
  const int before = static_cast<int>(ReputationBarScript::Singleton(w.engine)->Reputation());
  pressTask("Corvin Pumble");
  hv::GameObject* set = d->piecesOfCheeseQuestPrefab.live();
  ASSERT_TRUE(set && set->activeSelf());
  EXPECT_EQ(set->getComponent<QuestPieces>()->PiecesLeft(), 3);
  EXPECT_EQ(lying(questitems::kCheeseId), 3);
  for (auto* piece : w.engine.findObjectsOfType<ItemInteractable>()) {
    if (!piece->item || piece->item->itemID != questitems::kCheeseId) continue;
    // The item is read from the piece before PickedUp takes the piece away. Five carried and three
    // picked up make the eight that Corvin asks for.
    inv()->AddItem(piece->item);
    piece->PickedUp();
  }
  w.step();
  EXPECT_EQ(held(questitems::kCheeseId), 8);
  pressTask("Corvin Pumble");
  EXPECT_EQ(names(d->completedTasks), (Names{"Tharic Venmoor", "Corvin Pumble"}));
  // Ten points for Corvin alone; Tharic's task, already done in the save, is not rewarded again.
  EXPECT_EQ(static_cast<int>(ReputationBarScript::Singleton(w.engine)->Reputation()), before + 10);

  // The sketchbook picked up and saved: the load finds it in the inventory, not on the grass.
  for (auto* book : w.engine.findObjectsOfType<ItemInteractable>())
    if (book->item && book->item->itemID == questitems::kSketchbookId) {
      inv()->AddItem(book->item);
      book->PickedUp();
    }
  w.step();
  save("Slot2");
  load("Slot2");
  EXPECT_EQ(held(questitems::kSketchbookId), 1);
  EXPECT_EQ(lying(questitems::kSketchbookId), 0);
  // Corvin has moved from the open list to the end of the completed one, and the second save keeps
  // that order.
  EXPECT_EQ(names(dialogue()->knownTasks), Names{"Ilvar Nemby"});
  EXPECT_EQ(names(dialogue()->completedTasks), (Names{"Tharic Venmoor", "Corvin Pumble"}));
}

// Of the four accepted names one survives: Corvin is dropped because he is also done, the second
// Ilvar as a duplicate, and the last name because no NPC has it.
TEST_F(TaskSave, a_save_naming_a_task_both_accepted_and_done_loads_it_done_only) {
  startDay();
  GameServices::of(w.engine).tasks->restoreTasks({"Corvin Pumble", "Ilvar Nemby", "Ilvar Nemby", "Nobody Known"},
                                                 {"Corvin Pumble"});
  EXPECT_EQ(names(dialogue()->knownTasks), Names{"Ilvar Nemby"});
  EXPECT_EQ(names(dialogue()->completedTasks), Names{"Corvin Pumble"});
}
