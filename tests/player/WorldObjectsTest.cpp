// The objects the player uses in the world: the student's bag, the gloves, the cat, the player's
// bag, the loose fence, and the mop and the gas can that run while the key is held.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/NPCLeanOnFenceScript.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/render/ParticleSystem.h"
#include "player/Bag.h"
#include "player/Cat.h"
#include "player/Gloves.h"
#include "player/LooseFence.h"
#include "player/PlayerBag.h"
#include "tests/player/InteractionFixture.h"

using namespace interact_test;

namespace {

// The base SetUp has to run first, since the registry is then added to the world it prepares.
// Framing is read back from this registry's framedCharacterOwnerName, which is how a test sees
// whose bag was blamed.
struct WorldObjects : InteractionWorld {
  PoliceInvestigationScript* registry = nullptr;
  void SetUp() override {
    InteractionWorld::SetUp();
    registry = w.make("PoliceInvestigation")->addComponent<PoliceInvestigationScript>();
  }
  // A collider on the NPC layer `distance` metres from `at`, seeing nothing.
  hv::GameObject* npcColliderAt(const hv::Vec3& at, float distance, int layer = hv::Layers::kNPC) {
    hv::GameObject* g = w.make("Bystander");
    g->setLayer(layer);
    g->transform().setPosition(at + hv::Vec3{distance, 0, 0});
    // The box is 0.4 m wide and distance is measured to the object's position, so the near face
    // lies about 0.2 m closer: a bystander at 5.9 m starts at 5.7 m, and one at 8 m stays well
    // outside the 6 m limit.
    g->addComponent<hv::BoxCollider>()->size = {0.4f, 1.8f, 0.4f};
    return g;
  }
  // The hints pile up over a whole test, so a loop over rows notes hints.size() before acting and
  // compares just the tail. The index must not exceed the current size, or the iterator range is
  // invalid.
  std::vector<HintText> hintsSince(std::size_t from) const { return {hints.begin() + static_cast<long>(from), hints.end()}; }
};

struct BagCase {
  const char* what;
  const char* weapon;  // none: nothing in hand
  bool bloody, prints;
  float bystander;  // metres from the bag, 0 for none
  bool owned;
  std::vector<HintText> hints;
  // One expected flag settles three results together: a framed bag has taken the weapon out of the
  // slot, switched off its trigger and written the owner's name to the registry. A refusal leaves
  // all three as they were.
  bool framed;
  const char* framedName;
};

TEST_F(WorldObjects, the_bag_takes_only_a_bloody_weapon_without_prints_and_only_unseen) {
  const std::vector<BagCase> cases = {
      {"nothing in hand", nullptr, false, false, 0, true, {}, false, ""},
      {"a harmless tool is no weapon", "Bucket", true, false, 0, true, {}, false, ""},
      {"a clean weapon", "Knife", false, false, 0, true, {HintText::LeftFingerprints}, false, ""},
      {"a bloody weapon with prints", "Knife", true, true, 0, true, {HintText::LeftFingerprints}, false, ""},
      {"prints beat a bystander", "Knife", true, true, 3.0f, true, {HintText::LeftFingerprints}, false, ""},
      {"anyone within 6 m, looking or not", "Knife", true, false, 5.9f, true, {HintText::SomeoneCanSee}, false, ""},
      {"nobody near: the owner is framed", "Knife", true, false, 8.0f, true, {HintText::ItemHidden}, true, "Owner Student"},
      {"an ownerless bag still takes it", "Knife", true, false, 0, false, {HintText::ItemHidden}, true, ""},
  };
  // Shared by the rows that set owned. The ownerless row never sees this definition, so its framed
  // name stays empty although the bag does take the weapon.
  auto owner = std::make_shared<NPCScript>();
  owner->npcName = "Owner Student";
  for (const BagCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Hands and registry outlive a row while the bag is built anew, so a tool or a framed name
    // from the row before has to go first or it would be mistaken for this row's result.
    hands->RemoveAllTools();
    registry->framedCharacterOwnerName.clear();
    if (c.weapon) {
      give(0, c.weapon, c.bloody, c.prints);
      hands->HighlightSlot(0);
      // Taking the tool in hand leaves prints unless the gloves are on: the case sets them.
      hands->slots[0].doesHaveFingerprintsOn = c.prints;
    }
    hv::GameObject* g = w.make("Bag");
    g->transform().setPosition({0, 0, 30});
    auto* trigger = g->addComponent<hv::BoxCollider>();
    trigger->isTrigger = true;
    auto* bag = g->addComponent<Bag>();
    bag->triggerComponent = trigger->self<hv::Collider>();
    if (c.owned) bag->SetOwner(owner);
    bag->SetOwner(nullptr);  // a carrier without a definition changes nothing
    hv::GameObject* bystander = c.bystander > 0 ? npcColliderAt(g->transform().position(), c.bystander) : nullptr;
    w.step();
    const std::size_t before = hints.size();
    bag->OnInteraction();
    EXPECT_EQ(hintsSince(before), c.hints);
    EXPECT_EQ(bag->framed, c.framed);
    EXPECT_EQ(registry->framedCharacterOwnerName, c.framedName);
    // The slot stays filled when the weapon was refused and is empty when it was hidden. The first
    // row has no weapon at all, so it too expects an empty slot.
    EXPECT_EQ(hands->slots[0].DoesContainItem(), c.weapon && !c.framed);
    EXPECT_EQ(trigger->enabled(), !c.framed) << "a framed bag is used up";
    // Both objects must be gone before the next row builds its own: the bystander left at 5.9 m
    // would turn the following row's ItemHidden into SomeoneCanSee.
    w.engine.destroy(g);
    if (bystander) w.engine.destroy(bystander);
    w.step();
  }
}

TEST_F(WorldObjects, gloves_that_cannot_be_worn_keep_their_pick_up) {
  hv::GameObject* g = w.make("Gloves");
  auto* gloves = g->addComponent<Gloves>();
  // No player model is in place, so nothing can wear them.
  gloves->OnInteraction();
  // A failed attempt must not use the gloves up. If the object were switched off without
  // wearsGloves being set, the player would lose the pick-up and gain nothing.
  EXPECT_TRUE(g->activeSelf());
  EXPECT_FALSE(hands->wearsGloves);
}

TEST_F(WorldObjects, the_cat_is_petted_once_and_the_player_stands_beside_it) {
  // Stands in for the achievements service and counts the calls, so the test can tell one petting
  // from none or two. It is installed before the interaction, because that is when the call
  // arrives.
  struct Counter : Achievements {
    int pets = 0;
    void onPettingCat() override { pets++; }
  };
  auto counter = std::make_shared<Counter>();
  services.achievements = counter;
  hv::GameObject* g = put<Cat>("Cat", 1.5f, "InteractableTriggerable")->gameObject().ref().get();
  // Moved after put has placed it, and to x and z values that differ, so the later checks on the
  // player's position can't pass by mixing up the axes or by the player simply staying where it
  // was.
  g->transform().setPosition({4, 0, 6});
  auto* trigger = g->addComponent<hv::BoxCollider>();
  trigger->isTrigger = true;
  auto* cat = g->getComponent<Cat>();
  cat->triggerCol = trigger->self<hv::Collider>();
  cat->OnInteraction();
  EXPECT_EQ(counter->pets, 1);
  EXPECT_FALSE(trigger->enabled()) << "no second petting in this scene";
  EXPECT_FALSE(hands->CanInteract);
  EXPECT_TRUE(tpc->halted);
  const hv::Vec3 p = player->transform().position();
  EXPECT_NEAR(p.x, 4.0f, 1e-4f);
  // The player is moved to the cat's own x and set back from it along z by kPetCatZShift, so the
  // expected spot is worked out from the cat's position and not from where the player stood.
  EXPECT_NEAR(p.z, 6.0f - InteractionScript::kPetCatZShift, 1e-4f);
  EXPECT_NEAR(player->transform().eulerAngles().y, 90.0f, 0.01f);
  // 21 frames of 0.25 s make 5.25 s, one frame past the 5 s the petting lasts. Both locks,
  // CanInteract and the halted movement, have to be released by then.
  w.engine.stepFrames(21, 0.25);
  EXPECT_TRUE(hands->CanInteract) << "after 5 s the player is free";
  EXPECT_FALSE(tpc->halted);
}

TEST_F(WorldObjects, the_players_bag_opens_the_two_bag_slots_and_leaves_the_floor) {
  hv::GameObject* g = w.make("PlayerBag");
  auto* trigger = g->addComponent<hv::BoxCollider>();
  auto* bag = g->addComponent<PlayerBag>();
  bag->triggerComponent = trigger->self<hv::Collider>();
  EXPECT_EQ(hands->HighestSlotNumber(), 1);
  bag->OnInteraction();
  EXPECT_TRUE(hands->wearingBag);
  // The highest number rises from 1 to 3, which is the two added slots. Code that walks the slots
  // up to this number reaches them only once the bag is worn.
  EXPECT_EQ(hands->HighestSlotNumber(), 3);
  EXPECT_FALSE(trigger->enabled());
}

// ---- the loose fence ----

struct Fence : WorldObjects {
  LooseFence* fence = nullptr;
  NPCLeanOnFenceScript* lure = nullptr;
  hv::GameObject* leanPlace = nullptr;
  hv::GameObject* unscrewPlace = nullptr;
  void SetUp() override {
    WorldObjects::SetUp();
    hv::GameObject* g = w.make("LooseFence");
    g->transform().setPosition({0, 0, 1});
    leanPlace = w.make("LeanPlayer");
    leanPlace->transform().setPosition({1, 0, 2});
    unscrewPlace = w.make("UnscrewPlayer");
    unscrewPlace->transform().setPosition({2, 0, 2});
    fence = g->addComponent<LooseFence>();
    lure = g->addComponent<NPCLeanOnFenceScript>();
    fence->npcLeanOnFenceScript = lure->self<NPCLeanOnFenceScript>();
    lure->looseFnce = fence->self<LooseFence>();
    fence->leanPlace = leanPlace->ref();
    fence->unscrewPlace = unscrewPlace->ref();
    w.step();
  }
};

TEST_F(Fence, the_screwdriver_loosens_the_fence_in_5_2_seconds_then_the_player_leans_and_stops) {
  EXPECT_FALSE(fence->ConditionToInteract()) << "nothing to do without the screwdriver";
  give(0, "Screwdriver");
  hands->HighlightSlot(0);
  ASSERT_TRUE(fence->ConditionToInteract());

  // The first use starts the unscrewing, since the fence is still tight and the screwdriver is in
  // hand. Once isFenceLoose is set, the same method starts the lean, and a further call ends it.
  fence->OnInteraction();
  EXPECT_NEAR((player->transform().position() - unscrewPlace->transform().position()).length(), 0.0f, 1e-4f);
  EXPECT_TRUE(hands->isPerformingASpecialAction);
  EXPECT_TRUE(hands->disableInteractionCheck);
  // Working the screwdriver counts as openly holding a harmful weapon for as long as the action
  // runs, so the player can look suspicious while loosening the fence.
  EXPECT_TRUE(hands->isHoldingAVisiblyHarmfulWeapon);
  w.engine.stepFrames(20, 0.25);  // 5 s
  EXPECT_FALSE(fence->isFenceLoose);
  // The first 20 frames reach 5.0 s, just short of the 5.2 s needed. Two more bring it to 5.5 s,
  // so the pair of checks brackets the moment without depending on the exact frame.
  w.engine.stepFrames(2, 0.25);
  EXPECT_TRUE(fence->isFenceLoose);
  EXPECT_FALSE(hands->isPerformingASpecialAction);
  EXPECT_FALSE(tpc->halted);

  hands->RemoveAllTools();
  EXPECT_TRUE(fence->ConditionToInteract()) << "a loose fence needs no tool";
  fence->OnInteraction();
  EXPECT_TRUE(fence->isPlayerLeaningOnTheFence);
  EXPECT_TRUE(hands->isPerformingASpecialAction);
  EXPECT_FALSE(hands->disableInteractionCheck) << "the hands keep looking, so the fence can be used again";
  EXPECT_NEAR((player->transform().position() - leanPlace->transform().position()).length(), 0.0f, 1e-4f);

  // The same call that began the lean now ends it. That is why interaction checking has to stay on
  // during the lean, while it is off during the unscrewing, which ends by itself.
  fence->OnInteraction();
  EXPECT_FALSE(fence->isPlayerLeaningOnTheFence);
  EXPECT_FALSE(hands->isPerformingASpecialAction);
  EXPECT_FALSE(tpc->halted);
}

// The conversation's current NPC, until conversations are in the game.
struct Talking : Conversation {
  hv::Ref<Interactable> npc;
  // An empty or dead reference gives null, which is how the conversation says that there is nobody
  // to lead to the fence.
  Interactable* currentNpc() override { return npc.live(); }
};

// Starts where the screwdriver test ends: the fence is already loose, so the first OnInteraction
// is the lean. The follower is also the conversation's current NPC, and its relationship is left
// at the default, which the first test below relies on being neutral.
struct FenceLure : Fence {
  std::shared_ptr<Talking> talking = std::make_shared<Talking>();
  Interactable* follower = nullptr;
  void SetUp() override {
    Fence::SetUp();
    services.conversation = talking;
    hv::GameObject* g = w.make("Follower");
    g->transform().setPosition({0, 0, -3});
    follower = g->addComponent<Interactable>();
    auto def = std::make_shared<NPCScript>();
    def->gender = NPCScript::Gender::Male;
    follower->npc = def;
    follower->isFollowingPlayer = true;
    talking->npc = follower->self<Interactable>();
    fence->isFenceLoose = true;
  }
};

TEST_F(FenceLure, a_neutral_follower_is_never_sent_and_a_positive_one_is_within_15_frames) {
  fence->OnInteraction();
  ASSERT_TRUE(lure->enabled());
  EXPECT_EQ(lure->currentNPC.live(), follower);
  // Four times the 15 frames within which a positive follower is sent, so a neutral one has been
  // passed over for good reason and not just not yet looked at.
  w.step(60);
  EXPECT_FALSE(lure->signalSentToLeanOnFence);
  EXPECT_FALSE(follower->isFollowingPlayerToPerformAction);

  follower->relationship = Interactable::Relationship::Positive;
  w.step(15);
  EXPECT_TRUE(lure->signalSentToLeanOnFence);
  EXPECT_TRUE(follower->isFollowingPlayerToPerformAction);
  EXPECT_EQ(lure->NpcGender(), NPCScript::Gender::Male);

  // Stopping the lean calls the errand off: the friend goes on following.
  fence->OnInteraction();
  EXPECT_FALSE(lure->enabled());
  EXPECT_FALSE(follower->isFollowingPlayerToPerformAction);
  EXPECT_TRUE(follower->isFollowingPlayer);
  EXPECT_FALSE(lure->currentNPC.alive());
  // 12 frames of 0.25 s give 3 s in which an errand that was still running could show itself on
  // the follower.
  w.engine.stepFrames(12, 0.25);
  EXPECT_FALSE(follower->isDisabled) << "the called-off errand never reached the fence";
  EXPECT_EQ(lure->NpcGender(), NPCScript::Gender::Female) << "with nobody led, the scream is a girl's";
}

TEST_F(FenceLure, without_anyone_to_lead_the_lure_switches_itself_off) {
  // Clearing the NPC must not spoil the lean itself: the player still leans on the fence, and just
  // the lure goes off because it has no one to send.
  talking->npc.reset();
  fence->OnInteraction();
  EXPECT_TRUE(fence->isPlayerLeaningOnTheFence);
  EXPECT_FALSE(lure->enabled());
}

TEST_F(FenceLure, the_fall_stops_the_lean_and_takes_the_fence_away) {
  fence->OnInteraction();
  // The fall ends the lean as a second OnInteraction would, freeing the hands, and then the
  // fence's object is switched off as well. Without the first part the player would stay locked in
  // an action on a fence that is gone.
  fence->OnFenceFall();
  EXPECT_FALSE(fence->isPlayerLeaningOnTheFence);
  EXPECT_FALSE(hands->isPerformingASpecialAction);
  EXPECT_FALSE(fence->gameObject().activeSelf());
}

// ---- the mop and the gas can ----

TEST_F(InteractionWorld, a_tap_with_the_mop_cleans_for_0_3_s_and_holding_cleans_until_0_3_s_after_release) {
  give(4, "Mop");
  hands->HighlightSlot(4);
  ASSERT_TRUE(hands->isHoldingAMop);
  // Half a second without the key, longer than the 0.3 s that a tap runs for, so a cleaning
  // started by taking the mop in hand would be seen here.
  w.engine.stepFrames(10, 0.05);
  EXPECT_FALSE(hands->isCleaningTheFloor) << "taking the mop in hand starts nothing";

  // Counts the frames from pressing the key until cleaning has stopped, the held ones included.
  // The limit of 200 turns a cleaning that never ends into a failed comparison instead of an
  // endless loop.
  auto cleaningFrames = [&](int heldFrames) {
    holdInteraction(true);
    w.engine.stepFrames(heldFrames, 0.05);
    holdInteraction(false);
    int n = heldFrames;
    while (hands->isCleaningTheFloor && n < 200) {
      w.engine.stepFrames(1, 0.05);
      ++n;
    }
    return n;
  };
  EXPECT_EQ(cleaningFrames(1), 1 + 6) << "a tap: 0.3 s at 0.05 s a frame";
  EXPECT_EQ(cleaningFrames(20), 20 + 6) << "1 s held, then 0.3 s";
  EXPECT_TRUE(hands->pickUpPopUpShown);
  EXPECT_EQ(hands->popUpText, hands->cleanFloorLStr);
}

TEST_F(InteractionWorld, equipping_the_gas_can_pours_nothing_until_the_key_is_used) {
  give(4, "GasCan");
  hands->HighlightSlot(4);
  ASSERT_TRUE(hands->isHoldingAGasCan);
  w.engine.stepFrames(10, 0.05);
  EXPECT_FALSE(hands->pouringFromCanister);
  EXPECT_FALSE(hands->secondaryContiniousActivity);
  holdInteraction(true);
  w.step();
  EXPECT_TRUE(hands->pouringFromCanister);
  EXPECT_TRUE(hands->secondaryContiniousActivity);
  holdInteraction(false);
  // 7 frames of 0.05 s are 0.35 s, long enough after the release for the pouring to have run out.
  w.engine.stepFrames(7, 0.05);
  EXPECT_FALSE(hands->pouringFromCanister);
  // Putting the can away stops pouring at once.
  holdInteraction(true);
  w.step();
  holdInteraction(false);
  // No frame passes between releasing the key and this call, so the pouring can't have run out by
  // itself: the clearing of the slot must be what ended it.
  hands->ClearActiveSlot();
  EXPECT_FALSE(hands->pouringFromCanister);
}

TEST_F(InteractionWorld, gasoline_douses_the_npcs_on_the_npc_layer_inside_the_box_ahead_of_the_spout) {
  // Records who was reported as a witness and in what order, so the test can show that the smoker
  // is not among them and that a second pour reports nobody again.
  struct Seen : Witnesses {
    std::vector<Interactable*> crimes;
    void onCrimeWitness(Interactable& npc) override { crimes.push_back(&npc); }
  };
  auto seen = std::make_shared<Seen>();
  services.witnesses = seen;
  auto npcAt = [&](const char* name, hv::Vec3 at, int layer, bool smoker) {
    hv::GameObject* g = w.make(name);
    g->setLayer(layer);
    g->transform().setPosition(at);
    g->addComponent<hv::BoxCollider>()->size = {0.4f, 1.8f, 0.4f};
    auto* npc = g->addComponent<Interactable>();
    npc->npc = std::make_shared<NPCScript>();
    npc->isSmoking = smoker;
    return npc;
  };
  // The spout stands at the player's hand, pouring along +z.
  hv::GameObject* spout = w.make("Spout", &player->transform());
  // The spout hangs 1 m above the player's origin, and the NPCs below are placed at height 1 to
  // match, so height never decides who is hit.
  spout->transform().setLocalPosition({0, 1, 0});
  hands->gasolineParticles = spout->addComponent<hv::ParticleSystem>()->self<hv::ParticleSystem>();
  Interactable* ahead = npcAt("Ahead", {0, 1, 0.8f}, hv::Layers::kNPC, false);
  Interactable* smoker = npcAt("Smoker", {0.2f, 1, 1.1f}, hv::Layers::kNPC, true);
  // Each of the last three misses for one reason: this one stands near enough but on the default
  // layer, the next is on the right layer but 2.6 m ahead, and the last is 1.2 m off to the side.
  Interactable* otherLayer = npcAt("OtherLayer", {-0.2f, 1, 0.6f}, hv::Layers::kDefault, false);
  Interactable* beyond = npcAt("Beyond", {0, 1, 2.6f}, hv::Layers::kNPC, false);
  Interactable* aside = npcAt("Aside", {1.2f, 1, 0.6f}, hv::Layers::kNPC, false);
  w.step();
  hands->InstantiateGasolineParticles();
  EXPECT_EQ(seen->crimes, std::vector<Interactable*>{ahead}) << "a non-smoker reacts as a witness";
  EXPECT_TRUE(ahead->isSpooked);
  EXPECT_TRUE(smoker->isBeingKilled) << "a smoker catches fire";
  for (Interactable* n : {otherLayer, beyond, aside}) EXPECT_FALSE(n->isSpooked || n->isBeingKilled) << n->gameObject().name();
  EXPECT_TRUE(hands->gasolineParticles->isPlaying());
  // A second pour finds the first one already spooked.
  hands->InstantiateGasolineParticles();
  EXPECT_EQ(seen->crimes.size(), 1u);
}

}  // namespace
