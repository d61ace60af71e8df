// Cameras, metal detectors and restricted areas: they react to the player alone and report
// what they saw to the police's registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "crime/MetalDetectorScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/RestrictedAreaScript.h"
#include "crime/SurveillanceCameraScript.h"
#include "npc/Interactable.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "tests/player/InteractionFixture.h"

using namespace interact_test;

namespace {

// Adds a registry, a collider for the player and a recorder of trespass reactions to the
// interaction world. The tests call the trigger handlers themselves, so nobody has to walk into a
// volume.
struct Security : InteractionWorld {
  PoliceInvestigationScript* registry = nullptr;
  hv::BoxCollider* playerCollider = nullptr;
  // Keeps the NPCs in the order they were told; the other reactions stay as the base class has
  // them.
  struct Reactions : ::Witnesses {
    std::vector<Interactable*> trespass;
    void onTrespassingWitness(Interactable& npc) override { trespass.push_back(&npc); }
  };
  std::shared_ptr<Reactions> reactions = std::make_shared<Reactions>();

  void SetUp() override {
    // Must come first: the player and the services used below belong to the base fixture.
    InteractionWorld::SetUp();
    registry = w.make("PoliceInvestigation")->addComponent<PoliceInvestigationScript>();
    playerCollider = player->addComponent<hv::BoxCollider>();
    services.witnesses = reactions;
  }
  // Something else walking into a volume: an NPC, a body, a thrown tool.
  hv::BoxCollider* otherCollider(const char* tag) {
    // The tag also serves as the object's name. It is what sets this collider apart from the
    // player's.
    hv::GameObject* g = w.make(tag);
    g->setTag(tag);
    return g->addComponent<hv::BoxCollider>();
  }
  // Each NPC gets a definition of its own, so personality and id can differ between neighbours.
  // Tests that place several pass different ids, which also name the objects.
  Interactable* npcAt(hv::Vec3 at, NPCScript::Personality personality, int id = 3) {
    hv::GameObject* g = w.make("Npc" + std::to_string(id));
    g->setTag("NPC");
    g->setLayer(hv::Layers::kNPC);
    g->transform().setPosition(at);
    g->addComponent<hv::BoxCollider>()->size = {0.4f, 1.8f, 0.4f};
    auto* npc = g->addComponent<Interactable>();
    auto def = std::make_shared<NPCScript>();
    def->personality = personality;
    def->npcID = id;
    npc->npc = def;
    return npc;
  }
  // Counts over the whole test, so expected numbers add up from one step to the next.
  int count(HintText h) const { return static_cast<int>(std::count(hints.begin(), hints.end(), h)); }
};

TEST_F(Security, a_camera_reports_once_per_scene_only_the_player_and_only_when_suspicious) {
  auto* cam = w.make("View")->addComponent<SurveillanceCameraScript>();
  hv::BoxCollider* npc = otherCollider("NPC");
  cam->onTriggerEnter(*npc);
  EXPECT_FALSE(cam->isPlayerInSight) << "an NPC is no sighting";

  cam->onTriggerEnter(*playerCollider);
  // Entering only starts the sighting; the report is decided in the frames that follow.
  w.step(3);
  EXPECT_FALSE(cam->hasReportedCrime) << "an innocent-looking player is not reported";
  cam->onTriggerExit(*npc);
  EXPECT_TRUE(cam->isPlayerInSight) << "the NPC leaving does not end the player's sighting";

  // The player does not enter again. The camera has to notice the knife during a sighting that
  // began while the hands were empty.
  give(0, "Knife");
  hands->HighlightSlot(0);
  w.step();
  EXPECT_TRUE(cam->hasReportedCrime);
  EXPECT_TRUE(registry->playerSpottedByCamera);
  EXPECT_EQ(count(HintText::CrimeActivityDetected), 1);
  // Leaving and coming back starts a new sighting with the knife still in hand, yet the count has
  // to stay at 1.
  cam->onTriggerExit(*playerCollider);
  cam->onTriggerEnter(*playerCollider);
  w.step(3);
  EXPECT_EQ(count(HintText::CrimeActivityDetected), 1) << "once per scene";
}

TEST_F(Security, the_detector_alarms_for_metal_in_any_slot_and_costs_25_for_each_calm_npc_within_5_m) {
  hv::GameObject* gate = w.make("Gate");
  gate->transform().setPosition({0, 0, 20});
  auto* detector = gate->addComponent<MetalDetectorScript>();
  // The near and the spooked NPC both stand 3 m from the gate, so only the spooked flag separates
  // them. The far one, at 6 m, is outside the 5 m reach.
  Interactable* near = npcAt({3, 0, 20}, NPCScript::Personality::Coward, 3);
  Interactable* spooked = npcAt({-3, 0, 20}, NPCScript::Personality::Coward, 4);
  spooked->isSpooked = true;
  Interactable* far = npcAt({6, 0, 20}, NPCScript::Personality::Coward, 5);
  w.step();

  struct Case {
    const char* what;
    const char* tool;
    int slot;
    bool player;
    int alarms;
  };
  // The alarms column is a running total, because one detector serves all rows. The armed player's
  // first entry brings it to 1 and the second to 2, so the order of the rows matters.
  const Case cases[] = {
      {"the player with nothing", nullptr, 0, true, 0},
      {"a non-metal tool", "Bucket", 4, true, 0},
      {"an NPC passing alone with the player armed", "Knife", 1, false, 0},
      {"metal in a slot not in hand", "Knife", 1, true, 1},
      {"and again on the next entry", "Knife", 1, true, 2},
  };
  hv::BoxCollider* npcBody = otherCollider("NPC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties every slot, so no row inherits metal from the one before.
    hands->RemoveAllTools();
    if (c.tool) give(c.slot, c.tool);
    detector->onTriggerEnter(c.player ? *playerCollider : *npcBody);
    EXPECT_EQ(detector->alarms(), c.alarms);
  }
  EXPECT_TRUE(registry->playerSpottedByMetalDetector);
  // One hint for each of the two alarms; unlike the camera, the detector reports again on a new
  // entry.
  EXPECT_EQ(count(HintText::CrimeActivityDetected), 2);
  // Still puzzling over the first alarm, the near NPC lets the second pass.
  EXPECT_EQ(near->reputationToSubtract, Interactable::kMetalDetectorReputation);
  EXPECT_EQ(spooked->reputationToSubtract, 0);
  EXPECT_EQ(far->reputationToSubtract, 0);
}

TEST_F(Security, a_responsible_adult_on_the_same_floor_reacts_one_floor_up_does_not_and_npc_50_always_does) {
  const hv::Vec3 at = player->transform().position();
  Interactable* teacher = npcAt(at + hv::Vec3{4, 0, 0}, NPCScript::Personality::Responsible, 20);
  // At 2.5 m this one is nearer than the teacher at 4 m, so only the difference in height can rule
  // it out.
  Interactable* upstairs = npcAt(at + hv::Vec3{0, 2.5f, 0}, NPCScript::Personality::Responsible, 21);
  Interactable* coward = npcAt(at + hv::Vec3{-2, 0, 0}, NPCScript::Personality::Coward, 22);
  Interactable* blindTeacher = npcAt(at + hv::Vec3{0, 0, 2}, NPCScript::Personality::Responsible, 23);
  blindTeacher->disableVision = true;
  // Stands 3 m up and 2 m aside, about 3.6 m away. Height, personality and the spooked flag would
  // each exclude it; its id alone makes it react.
  Interactable* staff = npcAt(at + hv::Vec3{0, 3.0f, 2}, NPCScript::Personality::Coward, RestrictedAreaScript::kAlwaysReactingNpcId);
  staff->isSpooked = true;
  // Same floor and personality as the teacher, but at 5 m it is out of reach.
  Interactable* farTeacher = npcAt(at + hv::Vec3{5, 0, 0}, NPCScript::Personality::Responsible, 24);
  w.step();
  auto* area = w.make("Office")->addComponent<RestrictedAreaScript>();
  area->onTriggerEnter(*playerCollider);
  EXPECT_TRUE(hands->isTrespassing);
  std::vector<Interactable*> expected{teacher, staff};
  // The order in which NPCs are found is no part of the rule, so both lists are sorted by address
  // before they are compared.
  std::sort(expected.begin(), expected.end());
  std::sort(reactions->trespass.begin(), reactions->trespass.end());
  EXPECT_EQ(reactions->trespass, expected);
  (void)upstairs;
  (void)coward;
  (void)farTeacher;
}

TEST_F(Security, trespassing_lasts_until_the_player_leaves_the_last_of_overlapping_areas) {
  auto* office = w.make("Office")->addComponent<RestrictedAreaScript>();
  auto* faculty = w.make("Faculty")->addComponent<RestrictedAreaScript>();
  hv::BoxCollider* npc = otherCollider("NPC");
  office->onTriggerEnter(*npc);
  EXPECT_FALSE(hands->isTrespassing) << "an NPC walking in is nobody's trespass";
  office->onTriggerEnter(*playerCollider);
  faculty->onTriggerEnter(*playerCollider);
  // The areas are left in the order they were entered. A plain flag cleared on any exit would end
  // the trespass here, with the player still inside the faculty.
  office->onTriggerExit(*playerCollider);
  EXPECT_TRUE(hands->isTrespassing) << "still inside the faculty";
  faculty->onTriggerExit(*playerCollider);
  EXPECT_FALSE(hands->isTrespassing);
}

}  // namespace
