#include <gtest/gtest.h>

#include "core/GameScript.h"
#include "core/HubServices.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "platform/core/Backend.h"
#include "support/TestWorld.h"

namespace {

int minutes(int hhmm) { return hhmm / 100 * 60 + hhmm % 100; }

// The school day the executable plays headless: from the new game at 8:00 until 16:00.
TEST(SchoolDay, every_npc_keeps_to_its_schedule_from_eight_until_four_and_the_students_head_home) {
  HubServices::reset();
  hvtest::TestWorld w("schedule-day");
  hvtest::LogCounter errors(hv::LogLevel::Error);
  auto& hook = hv::StartupRegistry::hook();
  ASSERT_TRUE(hook);
  hook(w.engine);
  InGameTime* clock = nullptr;
  for (int i = 0; i < 600 && !(clock && clock->IsStarted()); ++i) {
    w.step();
    clock = w.engine.findObjectOfType<InGameTime>();
  }
  ASSERT_TRUE(clock && clock->IsStarted());
  GameScript* hub = GameScript::Singleton();
  ASSERT_NE(hub, nullptr);
  ASSERT_FALSE(hub->listofnpcs.empty());

  int lastChecked = 0;
  while (clock->worldTime < 1600) {
    w.step();
    // Once a game minute: five minutes into an entry the runner has caught up with the clock
    // (a route's last pauses, counted in real seconds, may outlast a game minute).
    int now = clock->worldTime;
    if (now == lastChecked) continue;
    lastChecked = now;
    for (auto& r : hub->listofnpcs) {
      Interactable* npc = r.live();
      if (!npc || !npc->activePath) continue;
      if (minutes(now) - minutes(npc->activePath->startOfEvent) < 5) continue;
      SCOPED_TRACE(::testing::Message() << npc->npc->npcName << " at " << now);
      EXPECT_EQ(npc->runnerProgress().entry, npc->activePath - npc->npc->schedules.data());
      EXPECT_TRUE(npc->runnerProgress().inActivity);
    }
  }
  w.step(60);
  int homebound = 0;
  for (auto& r : hub->listofnpcs) {
    Interactable* npc = r.live();
    ASSERT_NE(npc, nullptr);
    if (!npc->CheckIfActivePathEquals(Schedule::TypeOfEvent::GoHome)) continue;
    SCOPED_TRACE(npc->npc->npcName);
    homebound++;
    EXPECT_TRUE(npc->isGoingHome);
    // The exit's trigger is not there yet to take them in, so they crowd round it.
    EXPECT_LT(hv::Vec3::distance(npc->transform().position(), npc->goHomeNpcGO->transform().position()), 4.0f);
  }
  EXPECT_GT(homebound, 0);
  EXPECT_EQ(errors.count, 0) << errors.last;
}

}  // namespace
