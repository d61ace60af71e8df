/*
 * Checks how the hands pick a target and how a held key turns into an action, using the fixture's
 * fake overlap, which returns colliders in creation order. Colliders are gathered into a buffer on
 * collecting frames, while the nearest one in reach is chosen from that buffer on every frame and
 * handed to the action choice a frame later. This is why most tests take two steps before pressing
 * the key. Hold times are counted in quarter-second frames, which add up exactly in binary.
 */
#include <gtest/gtest.h>

#include "tests/player/InteractionFixture.h"

using namespace interact_test;
using hv::GameObject;

namespace {

// One collider to place: its distance from the player in metres and the tag that decides whether
// it counts.
struct Candidate {
  const char* name;
  float distance;
  const char* tag;
};
struct NearestCase {
  const char* what;
  std::vector<Candidate> candidates;  // in buffer order
  const char* expected;               // nullptr: nothing in reach
};

// Each case builds its candidates, looks at the winner and clears the scene again. The order in
// the list is the creation order, and so the buffer order that settles ties.
TEST_F(InteractionWorld, nearest_candidate_follows_reach_tags_and_buffer_order) {
  const std::vector<NearestCase> cases = {
      {"one NPC just inside reach", {{"A", 1.99f, "NPC"}}, "A"},
      {"a candidate at exactly 2 m is out of reach", {{"A", 2.0f, "NPC"}}, nullptr},
      {"an untagged collider close by is ignored", {{"Wall", 0.5f, "Untagged"}, {"A", 1.5f, "NPC"}}, "A"},
      {"the player's own tag never counts", {{"Me", 0.3f, "Player"}}, nullptr},
      {"a later, strictly closer one replaces the best", {{"A", 1.5f, "NPC"}, {"B", 1.0f, "Item"}}, "B"},
      {"a tie keeps the earlier one", {{"A", 1.2f, "NPC"}, {"B", 1.2f, "Door"}}, "A"},
      {"a tie keeps the earlier one, either way round", {{"B", 1.2f, "Door"}, {"A", 1.2f, "NPC"}}, "B"},
      {"every candidate tag counts", {{"Far", 1.9f, "NPC"}, {"Hide", 1.8f, "ConditionalInteractableBodyHidingSpot"}}, "Hide"},
  };
  for (const auto& c : cases) {
    std::vector<GameObject*> made;
    // Around the player on the axes, so equal distances stay exactly equal.
    const hv::Vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    int k = 0;
    for (const auto& cand : c.candidates) {
      auto* n = put(cand.name, cand.distance, cand.tag);
      // Moves the candidate off the +z line where put() left it. In the first tie case A lands at
      // 1.2 m along +z and B at 1.2 m along +x, with no rounding to make one of them nearer.
      n->transform().setPosition(player->transform().position() + directions[k++ % 4] * cand.distance);
      made.push_back(&n->gameObject());
    }
    w.step(2);
    GameObject* got = hands->ClosestInteractableTransform();
    if (c.expected) {
      ASSERT_TRUE(got) << c.what;
      EXPECT_EQ(got->name(), c.expected) << c.what;
    } else {
      EXPECT_EQ(got, nullptr) << c.what;
    }
    for (GameObject* g : made) w.engine.destroy(g);
    // Destroyed objects leave the world at the end of a frame, so without this step they would
    // still be there for the next case.
    w.step();
  }
}

TEST_F(InteractionWorld, colliders_are_collected_every_fifth_frame_and_reach_is_measured_every_frame) {
  hands->interactionCheckFrequency = 5;
  // At frame 12 this takes 3 steps to reach 15; on a multiple of five it takes a full 5. Starting
  // right on a collecting frame makes the next 20 frames hold exactly four collections.
  w.step(5 - static_cast<int>(w.engine.time().frameCount % 5));  // up to a collecting frame
  int before = overlaps;
  w.step(20);
  EXPECT_EQ(overlaps - before, 4);

  // A newcomer waits for the next collecting frame.
  while ((w.engine.time().frameCount + 1) % 5 == 0) w.step();
  // The loop above has stepped past any point where the next frame would collect, so the following
  // step is sure to miss the newcomer.
  put("Newcomer", 1.0f);
  w.step();
  EXPECT_EQ(hands->ClosestInteractableTransform(), nullptr);
  while (w.engine.time().frameCount % 5 != 0) w.step();
  ASSERT_TRUE(hands->ClosestInteractableTransform());

  // One already collected that walks out of reach is dropped in the very next frame.
  GameObject* n = hands->ClosestInteractableTransform();
  while ((w.engine.time().frameCount + 1) % 5 == 0) w.step();
  // Three metres is past the 2 m reach, and the coming frame is again not a collecting one, so the
  // drop can come only from measuring the old buffer anew.
  n->transform().setPosition(player->transform().position() + hv::Vec3{0, 0, 3});
  w.step();
  EXPECT_EQ(hands->ClosestInteractableTransform(), nullptr);
}

TEST_F(InteractionWorld, a_destroyed_entry_of_the_buffer_is_skipped_until_the_next_collection) {
  hands->interactionCheckFrequency = 5;
  auto* nearOne = put("Near", 0.8f);
  put("Far", 1.6f, "NPC", 0.3f);
  while (w.engine.time().frameCount % 5 != 0) w.step();
  // Moves one frame past the collection, say from 10 to 11. The two steps after the destroy end at
  // 13, before the collection at 15, so Far must come from the buffer that still holds the dead
  // entry.
  w.step();
  ASSERT_EQ(hands->ClosestInteractableTransform(), &nearOne->gameObject());
  ASSERT_NE(w.engine.time().frameCount % 5, 0u);
  w.engine.destroy(&nearOne->gameObject());
  w.step();  // it leaves the world at the end of this frame
  w.step();
  ASSERT_TRUE(hands->ClosestInteractableTransform());
  EXPECT_EQ(hands->ClosestInteractableTransform()->name(), "Far");
}

TEST_F(InteractionWorld, the_search_mask_leaves_out_ground_structure_player_ragdoll_and_sight_layers) {
  for (int layer : {6, 7, 8, 13, 21}) EXPECT_FALSE((InteractionScript::layerMaskDetectFilter >> layer) & 1u) << layer;
  for (int layer : {0, 9, 11, 14, 22}) EXPECT_TRUE((InteractionScript::layerMaskDetectFilter >> layer) & 1u) << layer;
  auto* onRagdoll = put("Bone", 0.5f, "Corpse");
  // The fake overlap applies the mask it is given, so at 0.5 m the bone is kept out by its layer
  // and not by distance.
  onRagdoll->gameObject().setLayer(13);
  w.step(2);
  EXPECT_EQ(hands->ClosestInteractableTransform(), nullptr);
}

// After the first step the target is known but no prompt shows; the second step brings the prompt.
// Code that presses a key after a single step would act before the choice has seen the target.
TEST_F(InteractionWorld, the_new_target_reaches_the_action_choice_one_frame_later) {
  auto* npc = put("Student", 1.0f);
  w.step();
  EXPECT_EQ(hands->ClosestInteractableTransform(), &npc->gameObject());
  EXPECT_EQ(button(), InteractionScript::ButtonType::None);
  EXPECT_FALSE(hands->pickUpPopUpShown);
  w.step();
  EXPECT_TRUE(hands->pickUpPopUpShown);
  EXPECT_EQ(hands->popUpText, hands->talkLSt);
}

// ---- the hold ------------------------------------------------------------------------------------

TEST_F(InteractionWorld, the_action_runs_only_once_the_input_is_held_strictly_longer_than_a_second) {
  put("Student", 1.0f);
  w.step(2);
  holdInteraction(true);
  // Four quarters give exactly 1.0, so the progress is full while the action still waits. The
  // fifth frame passes the limit, fires once and puts the timer back to zero.
  quarterSeconds(4);  // exactly 1 s
  EXPECT_TRUE(talkedTo.empty());
  EXPECT_FLOAT_EQ(hands->holdTimer, 1.0f);
  EXPECT_FLOAT_EQ(hands->interactProgressFill, 1.0f);
  quarterSeconds(1);
  EXPECT_EQ(talkedTo.size(), 1u);
  EXPECT_FLOAT_EQ(hands->holdTimer, 0.0f);
}

TEST_F(InteractionWorld, releasing_before_the_second_resets_the_timer_and_holding_on_starts_from_zero) {
  put("Student", 1.0f);
  w.step(2);
  holdInteraction(true);
  quarterSeconds(3);
  // Brings the hold to 0.75 + 0.24 = 0.99 s. If the release merely paused the timer, the first
  // quarter of the second hold would fire; instead four more quarters pass without a talk.
  w.engine.step(0.24);
  EXPECT_NEAR(hands->holdTimer, 0.99f, 1e-4);
  holdInteraction(false);
  quarterSeconds(1);
  EXPECT_FLOAT_EQ(hands->holdTimer, 0.0f);
  holdInteraction(true);
  quarterSeconds(4);
  EXPECT_TRUE(talkedTo.empty());
  quarterSeconds(1);
  EXPECT_EQ(talkedTo.size(), 1u);
}

TEST_F(InteractionWorld, leaving_reach_resets_the_hold) {
  auto* npc = put("Student", 1.0f);
  w.step(2);
  holdInteraction(true);
  quarterSeconds(3);
  // The key stays down here, so it is the loss of the target that clears the timer.
  npc->transform().setPosition(player->transform().position() + hv::Vec3{0, 0, 5});
  quarterSeconds(1);
  EXPECT_FLOAT_EQ(hands->holdTimer, 0.0f);
  EXPECT_EQ(hands->ClosestInteractableTransform(), nullptr);
}

// A hold belongs to the target it began on. When another target takes over, the key has to be
// released before it can act again, or a door press could turn into an attack.
TEST_F(InteractionWorld, a_hold_begun_on_a_door_never_fires_a_kill_on_the_npc_who_steps_in_front) {
  give(0, "Knife");
  hands->HighlightSlot(0);
  auto* door = put<TestDoor>("Door", 1.5f, "Door");
  w.step(2);
  ASSERT_EQ(button(), InteractionScript::ButtonType::None);  // desktop: the prompt, no buttons
  ASSERT_EQ(hands->popUpText, hands->doorLStr);
  holdInteraction(true);
  quarterSeconds(3);
  EXPECT_TRUE(doorsUsed.empty());

  // The victim steps between the player and the door while the key is still down.
  put("Victim", 0.7f);
  // The victim at 0.7 m beats the door at 1.5 m. Twelve quarters are 3 s, far more than a hold
  // needs, and still neither action runs, although the prompt already offers the attack.
  quarterSeconds(12);
  EXPECT_EQ(hands->popUpText, hands->attackLStr);
  EXPECT_TRUE(attacked.empty());
  EXPECT_TRUE(doorsUsed.empty());

  // A fresh press on the victim is a hold of its own.
  holdInteraction(false);
  quarterSeconds(1);
  holdInteraction(true);
  quarterSeconds(5);
  EXPECT_EQ(attacked.size(), 1u);
  (void)door;
}

// Unlike a change from one target to another, going from no target to a first one does not demand
// a new press. Five quarters after the frame that finds the student are enough for one talk.
TEST_F(InteractionWorld, a_hold_begun_with_nothing_in_reach_counts_from_the_first_target) {
  holdInteraction(true);
  quarterSeconds(2);
  put("Student", 1.0f);
  quarterSeconds(1);  // found
  quarterSeconds(5);
  EXPECT_EQ(talkedTo.size(), 1u);
}

}  // namespace

TEST_F(InteractionWorld, a_classroom_of_colliders_past_the_first_buffer_still_offers_the_own_desk) {
  // Forty chairs and neighbours' desks come before the player's desk in the overlap's order.
  for (int i = 0; i < 40; ++i) put("Chair" + std::to_string(i), 1.5f, "Untagged", 0.01f * static_cast<float>(i));
  // Made last, the desk is entry 41 of the overlap. The chairs are all nearer but untagged, so
  // they take up room without competing; a buffer that stopped short of 41 would lose the desk.
  auto* own = put<TestDesk>("OwnDesk", 1.8f, "PlayerDesk");
  w.step(2);
  EXPECT_EQ(hands->ClosestInteractableTransform(), &own->gameObject());
  EXPECT_EQ(hands->bufferCount(), 41);
}
