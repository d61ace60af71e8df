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
  // By then the students on their way home have walked into the exit's trigger and left the
  // day: gone from the world and on the hub's gone list. Anyone still there and homebound is
  // on the last stretch to the exit.
  int gone = 0;
  for (auto& r : hub->listofnpcs) {
    Interactable* npc = r.live();
    if (!npc) {
      ASSERT_NE(r.get(), nullptr);
      EXPECT_TRUE(hub->DidCharacterEscape(r->npc->npcName)) << r->npc->npcName;
      gone++;
      continue;
    }
    if (!npc->CheckIfActivePathEquals(Schedule::TypeOfEvent::GoHome)) continue;
    SCOPED_TRACE(npc->npc->npcName);
    EXPECT_TRUE(npc->isGoingHome);
    EXPECT_LT(hv::Vec3::distance(npc->transform().position(), npc->goHomeNpcGO->transform().position()), 12.0f);
  }
  EXPECT_GT(gone, 0);
  EXPECT_EQ(static_cast<std::size_t>(gone), hub->goneStudents.size());
  EXPECT_EQ(hub->infoFromGoneStudents.size(), hub->goneStudents.size());
  EXPECT_EQ(errors.count, 0) << errors.last;
}

}  // namespace
