#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "npc/PlaceToSit.h"
#include "platform/core/Backend.h"
#include "support/TestWorld.h"

namespace {

int minutes(int hhmm) { return hhmm / 100 * 60 + hhmm % 100; }

// The school day the executable plays headless: from the new game at 8:00 until 16:00.
TEST(SchoolDay, every_npc_keeps_to_its_schedule_sits_at_its_desk_in_every_class_and_on_its_own_place_at_lunch_and_has_gone_home_by_four) {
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
  GameScript* hub = GameScript::Singleton(w.engine);
  ASSERT_NE(hub, nullptr);
  ASSERT_FALSE(hub->listofnpcs.empty());

  // Every class period each NPC is due at its desk: (name, entry index) until it has been seen
  // seated there.
  std::set<std::pair<std::string, int>> classesDue;
  for (auto& r : hub->listofnpcs) {
    const auto& schedules = r->npc->schedules;
    for (int i = 0; i < static_cast<int>(schedules.size()); ++i)
      if (schedules[i].typeOfEvent == Schedule::TypeOfEvent::ClassTime) classesDue.insert({r->npc->npcName, i});
  }
  ASSERT_FALSE(classesDue.empty());
  // Likewise every lunch on a public seat: seen seated on a place of the bench its entry names.
  std::set<std::pair<std::string, int>> seatsDue;
  for (auto& r : hub->listofnpcs) {
    const auto& schedules = r->npc->schedules;
    for (int i = 0; i < static_cast<int>(schedules.size()); ++i)
      if (schedules[i].typeOfEvent == Schedule::TypeOfEvent::SitAtPublicSeat) seatsDue.insert({r->npc->npcName, i});
  }
  ASSERT_FALSE(seatsDue.empty());
  ASSERT_FALSE(hub->placesToSit.empty());

  int lastChecked = 0;
  while (clock->worldTime < 1600) {
    w.step();
    // Once a game minute: five minutes into an entry the runner has caught up with the clock
    // (a route's last pauses, counted in real seconds, may outlast a game minute).
    int now = clock->worldTime;
    if (now == lastChecked) continue;
    lastChecked = now;
    std::map<const PlaceToSit*, std::string> sitters;
    for (auto& r : hub->listofnpcs) {
      Interactable* npc = r.live();
      if (!npc || !npc->activePath) continue;
      if (minutes(now) - minutes(npc->activePath->startOfEvent) < 5) continue;
      SCOPED_TRACE(::testing::Message() << npc->npc->npcName << " at " << now);
      EXPECT_EQ(npc->runnerProgress().entry, npc->activePath - npc->npc->schedules.data());
      EXPECT_TRUE(npc->runnerProgress().inActivity);
      hv::GameObject* desk = npc->schoolDesk.live();
      if (npc->CheckIfActivePathEquals(Schedule::TypeOfEvent::ClassTime) && npc->isSitting && desk &&
          hv::Vec3::distance(npc->transform().position(), desk->transform().position()) <= Interactable::kPlaceArrival)
        classesDue.erase({npc->npc->npcName, static_cast<int>(npc->runnerProgress().entry)});
      if (PlaceToSit* place = npc->placeTaken.live()) {
        EXPECT_EQ(place->Sitter(), npc);
        auto [other, fresh] = sitters.emplace(place, npc->npc->npcName);
        EXPECT_TRUE(fresh) << "shares " << place->transform().path() << " with " << other->second;
        const int bench = npc->activePath->benchID;
        const bool onItsBench = npc->CheckIfActivePathEquals(Schedule::TypeOfEvent::SitAtPublicSeat) && bench >= 0 &&
                                bench < static_cast<int>(hub->publicSeats.size()) &&
                                place->transform().parent() == &hub->publicSeats[static_cast<std::size_t>(bench)]->transform();
        EXPECT_TRUE(onItsBench) << place->transform().path();
        hv::Vec3 seatedAt = place->SitPosition() - hv::Vec3{0, Interactable::kDeskSeatDrop, 0};
        if (onItsBench && npc->isSitting && hv::Vec3::distance(npc->transform().position(), seatedAt) < 1e-3f)
          seatsDue.erase({npc->npc->npcName, static_cast<int>(npc->runnerProgress().entry)});
      }
    }
  }
  for (const auto& [name, entry] : classesDue) ADD_FAILURE() << name << " never sat at its desk in the class of entry " << entry;
  for (const auto& [name, entry] : seatsDue) ADD_FAILURE() << name << " never sat on its public seat in entry " << entry;
  // The staff leave a few minutes after the students; by four o'clock everybody has walked into
  // the exit's trigger and left the day: gone from the world and on the hub's gone list.
  w.step(60);
  int gone = 0;
  for (auto& r : hub->listofnpcs) {
    ASSERT_NE(r.get(), nullptr);
    SCOPED_TRACE(r->npc->npcName);
    if (Interactable* npc = r.live()) {
      ADD_FAILURE() << "still in school at " << clock->worldTime << ", going home: " << npc->isGoingHome << ", "
                    << hv::Vec3::distance(npc->transform().position(), npc->goHomeNpcGO->transform().position())
                    << " m from the exit";
      continue;
    }
    EXPECT_TRUE(hub->DidCharacterEscape(r->npc->npcName));
    gone++;
  }
  EXPECT_EQ(static_cast<std::size_t>(gone), hub->listofnpcs.size());
  EXPECT_EQ(static_cast<std::size_t>(gone), hub->goneStudents.size());
  EXPECT_EQ(hub->infoFromGoneStudents.size(), hub->goneStudents.size());
  EXPECT_EQ(errors.count, 0) << errors.last;
}

}  // namespace
