/*
 * Starts the whole game through its startup hook, puts two NPCs on the school's exit and checks
 * that only the one going home is removed and recorded as gone. The hub fills its list while the
 * world steps, so the test waits for two NPCs, for at most 600 steps.
 */
#include <gtest/gtest.h>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "platform/core/Backend.h"
#include "platform/nav/NavMeshAgent.h"
#include "support/TestWorld.h"

// The school's leaving trigger takes in NPCs on their way home, and only them.
TEST(NPCGoHomePanel, takes_homebound_npcs_off_the_day_and_lets_passers_by_through) {
  hvtest::TestWorld w("go-home-panel");
  auto& hook = hv::StartupRegistry::hook();
  ASSERT_TRUE(hook);
  hook(w.engine);
  GameScript* hub = nullptr;
  for (int i = 0; i < 600 && !(hub && hub->listofnpcs.size() >= 2); ++i) {
    w.step();
    hub = GameScript::Singleton(w.engine);
  }
  ASSERT_TRUE(hub && hub->listofnpcs.size() >= 2);
  hv::Vec3 exit = hub->goToHomeNPCDoor->transform().position();

  Interactable* leaving = hub->listofnpcs[0].live();
  Interactable* passing = hub->listofnpcs[1].live();
  ASSERT_TRUE(leaving && passing);
  // Names and references are copied first, because the leaving NPC and its data can no longer be
  // read once it is gone.
  std::string leavingName = leaving->npc->npcName, passingName = passing->npc->npcName;
  hv::Ref<Interactable> leavingRef = hub->listofnpcs[0], passingRef = hub->listofnpcs[1];
  leaving->isGoingHome = true;
  for (Interactable* npc : {leaving, passing}) {
    // An enabled agent could walk the NPC away from the exit again.
    if (auto* agent = npc->getComponent<hv::NavMeshAgent>()) agent->setEnabled(false);
    npc->transform().setPosition(exit);
  }
  passing->isGoingHome = false;
  w.step(10);

  EXPECT_FALSE(leavingRef.alive());
  EXPECT_TRUE(hub->DidCharacterEscape(leavingName));
  ASSERT_EQ(hub->infoFromGoneStudents.size(), 1u);
  EXPECT_EQ(hub->infoFromGoneStudents[0].npcName, leavingName);
  EXPECT_TRUE(passingRef.alive());
  EXPECT_FALSE(hub->DidCharacterEscape(passingName));
}
