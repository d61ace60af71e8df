// The objects the school's quests send the player after, in the real school: the pieces of
// cheese and the flasks, the teacher's tests, the sketchbook and the katana's slot.
#include <gtest/gtest.h>

#include "core/GameScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "player/InteractionScript.h"
#include "player/ItemInteractable.h"
#include "player/ToolInteractable.h"
#include "player/PlayerInventory.h"
#include "story/QuestItems.h"
#include "story/QuestPieces.h"
#include "story/Tests.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"

namespace {

// The framework builds a new fixture for each test, so every test starts its own first school day.
// hub and inv are plain pointers into that day and mean nothing until SetUp has run.
struct QuestSchool : ::testing::Test {
  hvtest::TestWorld w{"quest-objects"};
  GameScript* hub = nullptr;
  PlayerInventory* inv = nullptr;

  // A fatal failure in here keeps the test body from running, which is why the bodies use hub and
  // inv without checking them again.
  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr) << "the school day never started";
    inv = PlayerInventory::Singleton(w.engine);
    ASSERT_NE(inv, nullptr);
  }

  void give(int itemID, int copies) {
    for (int i = 0; i < copies; ++i) inv->AddItem(questitems::byId(*hub, itemID));
  }
  // The true argument makes the search take in inactive objects. A set is switched off until its
  // quest begins, so a plain search would miss it; null means that no set bears the name.
  static hv::GameObject* pieceSet(hv::Engine& e, const std::string& name) {
    for (auto* p : e.findObjectsOfType<QuestPieces>(true))
      if (p->gameObject().name() == name) return &p->gameObject();
    return nullptr;
  }
  // Counts what lies in the world, not what is carried. An object without an item is passed over
  // before its id is read.
  int lyingSketchbooks() {
    int n = 0;
    for (auto* i : w.engine.findObjectsOfType<ItemInteractable>())
      if (i->item && i->item->itemID == questitems::kSketchbookId) ++n;
    return n;
  }
};

}  // namespace

// The expected counts are the size of the set less what is held, stopping at zero. Cheese comes in
// eight: five held leave 8 - 5 = 3, and nine held leave 0. Flasks come in five, so two held leave
// 3.
TEST_F(QuestSchool, a_piece_set_switched_on_lies_out_only_the_pieces_the_player_still_lacks) {
  struct Case {
    const std::string& object;
    int itemID;
    int held;
    int lying;
  };
  const std::vector<Case> cases = {
      {questitems::kCheesePiecesObject, questitems::kCheeseId, 0, 8},
      {questitems::kCheesePiecesObject, questitems::kCheeseId, 5, 3},
      {questitems::kCheesePiecesObject, questitems::kCheeseId, 9, 0},
      {questitems::kFlasksObject, questitems::kFlaskId, 2, 3},
  };
  for (const Case& c : cases) {
    // Every row gets a world of its own; otherwise the items given and the set switched on for one
    // row would carry over into the next row's count.
    hvtest::TestWorld fresh{"quest-pieces"};
    GameScript* day = hvtest::startFirstSchoolDay(fresh);
    ASSERT_NE(day, nullptr);
    PlayerInventory* items = PlayerInventory::Singleton(fresh.engine);
    for (int i = 0; i < c.held; ++i) items->AddItem(questitems::byId(*day, c.itemID));
    hv::GameObject* set = pieceSet(fresh.engine, c.object);
    ASSERT_NE(set, nullptr) << c.object;
    EXPECT_FALSE(set->activeSelf()) << "the pieces wait for their quest";
    // The held copies have to be in the inventory by now. No frame is stepped before PiecesLeft is
    // read, so the surplus pieces must be hidden by the time setActive returns.
    set->setActive(true);
    EXPECT_EQ(set->getComponent<QuestPieces>()->PiecesLeft(), c.lying) << c.object << " holding " << c.held;
  }
}

// With three of eight pieces taken, five must remain. If the second switching-on hid three more
// for the three already held, only 2 would be left.
TEST_F(QuestSchool, pieces_picked_up_before_the_set_is_switched_on_again_are_not_hidden_twice) {
  hv::GameObject* set = pieceSet(w.engine, questitems::kCheesePiecesObject);
  ASSERT_NE(set, nullptr);
  set->setActive(true);
  // Three taken as the hands take them: into the list, the lying piece gone.
  for (int i = 0; i < 3; ++i) {
    auto* piece = set->transform().child(i)->gameObject().getComponent<ItemInteractable>();
    inv->AddItem(piece->item);
    piece->PickedUp();
  }
  w.step();
  set->setActive(false);
  set->setActive(true);
  EXPECT_EQ(set->getComponent<QuestPieces>()->PiecesLeft(), 5);
  EXPECT_EQ(CountItemsIn(*inv, questitems::byId(*hub, questitems::kCheeseId).get()), 3);
}

// OnInteraction does both the theft and the return, and what the player carries decides which:
// empty-handed takes the tests, the stolen ones change nothing, the rewritten ones go back on the
// table.
TEST_F(QuestSchool, the_tests_are_stolen_then_put_back_once_and_offered_no_more) {
  Tests* tests = hub->exams.live() ? hub->exams->getComponent<Tests>() : nullptr;
  ASSERT_NE(tests, nullptr) << "the tests lie on the teacher's table";
  ItemRef initial = questitems::byId(*hub, questitems::kTestsId), rewritten = questitems::byId(*hub, questitems::kRewrittenTestsId);
  tests->OnInteraction();
  EXPECT_EQ(CountItemsIn(*inv, initial.get()), 1);
  EXPECT_FALSE(tests->model->activeSelf());
  tests->OnInteraction();
  EXPECT_EQ(CountItemsIn(*inv, initial.get()), 1) << "carrying the stolen tests, the table offers nothing";

  // Exchanges the two items by hand, as Rudvik does in his conversation, so that this test needs
  // no dialogue.
  inv->RemoveItem(initial);
  inv->AddItem(rewritten);
  tests->OnInteraction();
  EXPECT_TRUE(tests->areRewrittenTestsOnTheTable);
  EXPECT_TRUE(tests->model->activeSelf());
  EXPECT_EQ(CountItemsIn(*inv, rewritten.get()), 0);
  EXPECT_EQ(tests->gameObject().tag(), Tests::kUntaggedTag);
}

TEST_F(QuestSchool, the_teacher_notices_the_tests_touched_only_within_four_metres_and_alive) {
  Tests* tests = hub->exams.live() ? hub->exams->getComponent<Tests>() : nullptr;
  ASSERT_NE(tests, nullptr);
  hv::GameObject* teacherObject = w.engine.find(Tests::kTeacherName);
  ASSERT_NE(teacherObject, nullptr);
  Interactable* teacher = teacherObject->getComponent<Interactable>();
  ASSERT_NE(teacher, nullptr);
  const hv::Vec3 table = tests->transform().position();

  // The two placements, 5 m and then 3 m, lie on either side of the four-metre limit, along one
  // axis so that the offset is the distance.
  teacher->transform().setPosition(table + hv::Vec3{5.0f, 0, 0});
  EXPECT_FALSE(tests->CheckIfTeacherIsNearby()) << "5 m away";
  teacher->transform().setPosition(table + hv::Vec3{3.0f, 0, 0});
  EXPECT_TRUE(tests->CheckIfTeacherIsNearby()) << "3 m away";
  w.step();
  EXPECT_TRUE(teacher->isSuspiciousOfPlayer) << "she reacts as to an armed player";

  // She still stands where the last check noticed her, so the changed answer comes from isDead and
  // not from the distance.
  teacher->isDead = true;
  EXPECT_FALSE(tests->CheckIfTeacherIsNearby()) << "a dead teacher notices nothing";
  w.engine.destroy(teacherObject);
  w.step();
  EXPECT_FALSE(tests->CheckIfTeacherIsNearby()) << "nor one whose object is gone";
}

TEST_F(QuestSchool, a_loaded_sketchbook_task_spawns_the_sketchbook_only_when_the_player_lacks_it) {
  EXPECT_EQ(lyingSketchbooks(), 0);
  hub->LoadQuestObjects({"Corvin Pumble"});
  EXPECT_EQ(lyingSketchbooks(), 0);
  give(questitems::kSketchbookId, 1);
  hub->LoadQuestObjects({"Ilvar Nemby"});
  EXPECT_EQ(lyingSketchbooks(), 0) << "already in the inventory";
  // The same call that spawned nothing a moment ago now spawns one, which shows that the held copy
  // was what prevented it.
  inv->items.clear();
  hub->LoadQuestObjects({"Ilvar Nemby"});
  EXPECT_EQ(lyingSketchbooks(), 1);
}

TEST_F(QuestSchool, a_tool_taken_from_its_slot_leaves_the_hands_as_a_drop_does_without_lying_anywhere) {
  InteractionScript* hands = hub->interactionScript.live();
  ASSERT_NE(hands, nullptr);
  ToolInteractable* katana = nullptr;
  for (auto* t : w.engine.findObjectsOfType<ToolInteractable>())
    if (t->tool && t->tool->toolID == questitems::kKatanaToolId) katana = t;
  ASSERT_NE(katana, nullptr) << "the katana lies in the school";
  const auto lyingBefore = w.engine.findObjectsOfType<ToolInteractable>().size();

  struct Case {
    int slot;
    int active;
    int activeAfter;
  };
  // Emptying slot 4 while it is active sends the hands back to slot 0. Emptying slot 1 while
  // active, or slot 0 while slot 1 is active, leaves slot 1 active.
  for (const Case& c : std::vector<Case>{{4, 4, 0}, {1, 1, 1}, {0, 1, 1}}) {
    hands->slots[static_cast<std::size_t>(c.slot)].tool = katana->tool;
    hands->HighlightSlot(c.active);
    // The tool was written straight into the slot, so the flag is raised by hand; without this,
    // finding it lowered afterwards would prove nothing for this row.
    if (c.slot == InteractionScript::kHandsSlot) hands->fifthSlotVisible = true;
    hands->TakeToolFromSlot(c.slot);
    w.step();
    EXPECT_EQ(hands->DoesHaveSpecificWeapon(questitems::kKatanaToolId), nullptr) << "slot " << c.slot;
    EXPECT_EQ(hands->ActiveSlotPublic(), c.activeAfter) << "slot " << c.slot;
    EXPECT_FALSE(hands->isHoldingAWeapon) << "slot " << c.slot;
    EXPECT_FALSE(hands->fifthSlotVisible) << "slot " << c.slot;
    // The katana lying in the school stays there, as the slot was merely given its tool. A drop
    // would therefore show as one object more than before.
    EXPECT_EQ(w.engine.findObjectsOfType<ToolInteractable>().size(), lyingBefore) << "nothing dropped from slot " << c.slot;
  }
}
