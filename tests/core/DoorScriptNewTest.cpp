/*
 * Hangs a door through WorldObjectWiring and works it in two ways: DoorAction for the player, and
 * trigger enter and exit for NPCs. DoorAction takes effect at once, asks the inventory for the key
 * and raises a hint when it refuses. The triggers maintain collidersList, and the tests step the
 * world before they read the door's state from it. The clips then switch the door's colliders and
 * obstacles, which takes further steps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "content/wiring/WorldObjectWiring.h"
#include "core/DoorScriptNew.h"
#include "core/GameServices.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "player/PlayerInventory.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/TestWorld.h"

namespace {

// One school door as the level hangs it, a player's item list and the hints it raises.
struct DoorWorld {
  hvtest::TestWorld w{"doors"};
  std::shared_ptr<hvtest::RecordingHints> hints = std::make_shared<hvtest::RecordingHints>();
  ItemRef key = std::make_shared<const ItemScript>(ItemScript{12, "Key", "Key"});
  PlayerInventory* inventory = nullptr;
  DoorScriptNew* door = nullptr;

  // locked hangs the door with a lock and gives it the key to ask for, withInventory decides
  // whether it has an item list to search, and shouldClose whether it shuts when the last NPC
  // leaves.
  explicit DoorWorld(bool locked, bool withInventory = true, bool shouldClose = true) {
    GameServices::of(w.engine).hints = hints;
    inventory = w.make("Player")->addComponent<PlayerInventory>();
    hv::GameObject* doorway = w.make("Doorway0");
    // Stays open until the constructor returns, so the door's inventory, closing rule and key are
    // all assigned within the batch. Keep it declared before hangDoor.
    hv::Engine::AwakeBatch batch(w.engine);
    // The optional id decides the lock: 12, the same number the key is made with, gives a locked
    // door and nullopt an unlocked one.
    WorldObjectWiring::DoorPlace place{"TestDoor", "Doorway0", 1.4f, locked ? std::optional<int>(12) : std::nullopt};
    door = WorldObjectWiring::hangDoor(w.engine, *doorway, place)->getComponent<DoorScriptNew>();
    door->inventory = withInventory ? hv::refOf(inventory) : hv::Ref<PlayerInventory>();
    door->shouldBeClosedOnTriggerExit = shouldClose;
    if (locked) door->itemToOpenDoor = key;
  }
  // The name matters as well as the tag, because a door with special owners compares it with
  // nameOfNPCwhocanopendoor.
  hv::CapsuleCollider* npc(const std::string& name, const char* tag = "NPC") {
    hv::GameObject* g = w.make(name);
    g->setTag(tag);
    return g->addComponent<hv::CapsuleCollider>();
  }
  // Reads the flag that DoorAction changes at once. The clip itself needs many steps before its
  // state is Opened or Closed.
  bool open() const { return door->GetAnimBool(); }
  hv::GameObject* plate() const { return door->meshToHideOnUnlock.get(); }
};

struct UseCase {
  const char* name;
  bool locked, withInventory, holdsKey;
  int presses;
  int hints;
  bool lockedAfter, openAfter, plateShown;
};

}  // namespace

TEST(SchoolDoors, the_player_opens_closes_and_unlocks_them_as_the_key_allows) {
  // Each accepted press toggles the door, so three presses on an unlocked one go open, closed,
  // open. With the key, the first press unlocks and opens together without a hint. With no item
  // list the door opens too, but isLocked stays true and the plate stays visible.
  const UseCase cases[] = {
      {"locked without the key", true, true, false, 1, 1, true, false, true},
      {"locked without the key, tried twice", true, true, false, 2, 2, true, false, true},
      {"locked with the key", true, true, true, 1, 0, false, true, false},
      {"locked with the key, used again", true, true, true, 2, 0, false, false, false},
      {"locked with no item list to ask", true, false, false, 1, 0, true, true, true},
      {"locked with no item list, used again", true, false, false, 2, 0, true, false, true},
      {"unlocked", false, true, false, 1, 0, false, true, true},
      {"unlocked, used three times", false, true, false, 3, 0, false, true, true},
  };
  for (const UseCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorWorld d(c.locked, c.withInventory);
    if (c.holdsKey) d.inventory->AddItem(d.key);
    EXPECT_EQ(d.door->isLocked, c.locked);
    for (int i = 0; i < c.presses; ++i) d.door->DoorAction();
    EXPECT_EQ(d.hints->count(HintText::DoorClosed), c.hints);
    EXPECT_EQ(d.door->isLocked, c.lockedAfter);
    EXPECT_EQ(d.open(), c.openAfter);
    if (d.plate()) EXPECT_EQ(d.plate()->activeSelf(), c.plateShown);
  }
}

TEST(SchoolDoors, the_lock_plate_goes_once_even_if_it_is_shown_again) {
  DoorWorld d(true);
  d.inventory->AddItem(d.key);
  d.door->DoorAction();
  ASSERT_TRUE(d.door->additionalMeshHidden);
  // additionalMeshHidden already records that the plate was hidden, so showing it by hand must
  // survive the next two presses.
  d.plate()->setActive(true);
  d.door->DoorAction();
  d.door->DoorAction();
  EXPECT_TRUE(d.plate()->activeSelf());
  EXPECT_FALSE(d.door->isLocked);
}

TEST(SchoolDoors, two_npcs_hold_a_door_open_until_both_have_left) {
  for (bool shouldClose : {true, false}) {
    SCOPED_TRACE(shouldClose ? "closing when the last leaves" : "left open");
    DoorWorld d(false, true, shouldClose);
    hv::CapsuleCollider* a = d.npc("A");
    hv::CapsuleCollider* b = d.npc("B");
    d.door->onTriggerEnter(*a);
    d.door->onTriggerEnter(*b);
    d.w.step();
    EXPECT_TRUE(d.open());
    d.door->onTriggerExit(*a);
    d.w.step();
    EXPECT_TRUE(d.open());
    // Only the exit of the last NPC applies shouldBeClosedOnTriggerExit. After A left, B was still
    // listed and kept the door open under either setting.
    d.door->onTriggerExit(*b);
    d.w.step();
    EXPECT_EQ(d.open(), !shouldClose);
    EXPECT_TRUE(d.door->collidersList.empty());
  }
}

TEST(SchoolDoors, an_npc_destroyed_inside_the_doorway_lets_the_door_close) {
  // With shouldClose false the door does not shut by itself, so it is DoorAction below that has to
  // close it once the vanished NPC no longer counts.
  DoorWorld d(false, true, false);
  hv::CapsuleCollider* npc = d.npc("Vanishing");
  d.door->onTriggerEnter(*npc);
  d.w.step();
  ASSERT_TRUE(d.open());
  // No exit comes for it: the contact was never the physics world's.
  d.w.engine.destroy(&npc->gameObject());
  d.w.step(2);
  EXPECT_TRUE(d.door->collidersList.empty());
  d.door->DoorAction();
  d.w.step(5);
  EXPECT_FALSE(d.open());
}

TEST(SchoolDoors, only_npcs_open_them_and_a_locked_one_only_for_its_owner) {
  {
    DoorWorld d(false);
    d.door->onTriggerEnter(*d.npc("Ball", "Untagged"));
    d.w.step();
    EXPECT_FALSE(d.open());
  }
  {
    DoorWorld d(true);
    d.door->hasSpecialOwners = true;
    d.door->nameOfNPCwhocanopendoor = "Keeper";
    d.door->onTriggerEnter(*d.npc("Stranger"));
    d.w.step();
    EXPECT_FALSE(d.open());
    hv::CapsuleCollider* keeper = d.npc("Keeper");
    d.door->onTriggerEnter(*keeper);
    d.w.step();
    EXPECT_TRUE(d.open());
    // Letting the owner through does not remove the lock: the door stands open and is still locked
    // for others.
    EXPECT_TRUE(d.door->isLocked);
    d.door->onTriggerExit(*keeper);
    d.w.step();
    EXPECT_FALSE(d.open());
  }
}

TEST(SchoolDoors, a_body_near_the_doorway_is_dropped_from_its_list_even_when_listed_twice) {
  DoorWorld d(false);
  d.door->hasSpecialOwners = true;
  d.door->nameOfNPCwhocanopendoor = "Keeper";
  hv::CapsuleCollider* keeper = d.npc("Keeper");
  d.door->onTriggerEnter(*keeper);
  // One enter lists the keeper twice on this door, so a removal that stopped at the first match
  // would leave an entry behind.
  ASSERT_EQ(d.door->collidersList.size(), 2u);
  d.w.step();
  // Goes through the doors service with a position near the doorway and names the game object, not
  // the collider.
  GameServices::of(d.w.engine).doors->removeFromDoorColliders({0.5f, 1.0f, 1.5f}, &keeper->gameObject());
  EXPECT_TRUE(d.door->collidersList.empty());
}

TEST(SchoolDoors, their_clips_free_the_doorway_while_open_and_shut_it_again) {
  DoorWorld d(true);
  // Both helpers are true only if both sides are enabled, so a false result would not say which
  // side is off. The opened door is therefore checked collider by collider.
  auto leaves = [&] { return d.door->colOne->enabled() && d.door->colTwo->enabled(); };
  auto obstacles = [&] { return d.door->colOneObstacle->enabled() && d.door->colTwoObstacle->enabled(); };
  d.inventory->AddItem(d.key);
  ASSERT_TRUE(leaves());
  d.door->DoorAction();
  // The clip switches the colliders while it plays, so it has to run through before they are read.
  d.w.step(60);
  EXPECT_TRUE(d.door->doorAnim->currentState().isName("Opened"));
  EXPECT_FALSE(d.door->colOne->enabled());
  EXPECT_FALSE(d.door->colTwo->enabled());
  EXPECT_FALSE(d.door->colOneObstacle->enabled());
  d.door->DoorAction();
  d.w.step(60);
  EXPECT_TRUE(d.door->doorAnim->currentState().isName("Closed"));
  EXPECT_TRUE(leaves());
  EXPECT_TRUE(obstacles());

  // A silent door leaves its colliders as they are.
  d.door->makeSounds = false;
  d.door->DoorAction();
  d.w.step(60);
  EXPECT_TRUE(d.door->doorAnim->currentState().isName("Opened"));
  EXPECT_TRUE(leaves());
}
