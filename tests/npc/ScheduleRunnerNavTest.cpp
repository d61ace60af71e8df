/*
 * Drives one NPC through a four-entry schedule on a baked navigation mesh. The fixture builds the
 * world and wires the NPC's references by hand, and the test then sets worldTime to the start of
 * each entry itself. After each jump it steps the world until the runner reaches the expected
 * state, then checks position, seating and agent. The phases share one NPC and clock, so each
 * starts from the pose the previous one left.
 */
#include <gtest/gtest.h>

#include "../platform/nav/NavFixture.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "npc/NavMeshAgentNavigation.h"
#include "npc/PlaceToSit.h"

namespace {

using Kind = Schedule::TypeOfEvent;

// Times are hhmm integers, so 830 is half past eight. Fields not set here keep their Schedule
// defaults.
Schedule entry(int start, int end, Kind kind, std::vector<hv::Vec3> places = {}) {
  Schedule s;
  s.startOfEvent = start;
  s.endOfEvent = end;
  s.typeOfEvent = kind;
  for (auto& p : places) s.destinations.push_back({p});
  return s;
}

// A morning in miniature on a real navigation mesh: a floor split by a wall, a desk, a bench
// and the exit on the far side, an NPC built the way the hub builds them.
struct NavDay : ::testing::Test {
  navtest::NavWorld w{"schedule-nav"};
  InGameTime* clock = nullptr;
  hv::GameObject* desk = nullptr;
  hv::GameObject* seat = nullptr;
  hv::GameObject* place = nullptr;
  hv::GameObject* exit = nullptr;
  Interactable* npc = nullptr;
  hv::NavMeshAgent* agent = nullptr;
  std::shared_ptr<NPCScript> def = std::make_shared<NPCScript>();

  void SetUp() override {
    w.floor();
    // The wall has to stand before rebuild(), or the mesh would let paths run straight through it.
    w.wall(-10, 6);
    ASSERT_TRUE(w.nav().rebuild());
    clock = w.make("Clock")->addComponent<InGameTime>();
    clock->worldTime = 800;
    desk = w.make("Desk");
    desk->transform().setPosition({-4, 0.5f, 6});
    seat = w.make("Bench");
    seat->transform().setPosition({4, 0.5f, -7});
    place = w.make("Place0", &seat->transform());
    // Local to the bench, so the place lies at x 4.5 while the bench's middle is at x 4; the
    // seating check relies on that half metre.
    place->transform().setLocalPosition({0.5f, 0, 0});
    place->addComponent<PlaceToSit>();
    exit = w.make("GoToHomeNPCDoor");
    exit->transform().setPosition({-8, 0.5f, 8});

    def->npcName = "Day Walker";
    // Each entry starts when the one before it ends, and the test refers to them by index: 0
    // route, 1 class, 2 bench, 3 home.
    def->schedules = {entry(800, 830, Kind::MultipleDestinations, {{-6, 0.5f, -6}, {-2, 0.5f, -6}}), entry(830, 900, Kind::ClassTime),
                      entry(900, 930, Kind::SitAtPublicSeat), entry(930, 1000, Kind::GoHome)};
    auto* obj = w.make(def->npcName);
    obj->transform().setPosition({-8, 0, -8});
    agent = obj->addComponent<hv::NavMeshAgent>();
    agent->setRadius(0.25f);
    auto* nav = obj->addComponent<NavMeshAgentNavigation>();
    nav->agent = agent->self<hv::NavMeshAgent>();
    npc = obj->addComponent<Interactable>();
    npc->npc = def;
    npc->gameTime = clock->self<InGameTime>();
    npc->publicSeats = {seat->ref()};
    npc->goHomeNpcGO = exit->ref();
    npc->GetDesk(nullptr, desk);
  }

  // Tests before each step and once more after the last, so a condition that already holds returns
  // true without advancing the world.
  bool stepUntil(const std::function<bool()>& test, int frames = 60 * 60) {
    for (int i = 0; i < frames; ++i) {
      if (test()) return true;
      w.step();
    }
    return test();
  }
  float distTo(hv::GameObject* g) const { return hv::Vec3::distance(npc->transform().position(), g->transform().position()); }
};

TEST_F(NavDay, an_npc_walks_its_route_sits_in_class_and_on_its_bench_then_heads_for_the_exit) {
  hvtest::LogCounter errors(hv::LogLevel::Error);
  // Moving on to destination 1 means the first stop was reached. The start is about 2.8 from that
  // stop, so the 1.3 limit below fails for an NPC that never walked.
  ASSERT_TRUE(stepUntil([&] { return npc->runnerProgress().destination == 1; }));
  EXPECT_LT(hv::Vec3::distance(npc->transform().position(), {-6, 0, -6}), 1.3f);

  clock->worldTime = 830;
  // The desk is behind the wall: the agent goes round it and the desk rule seats the pupil.
  ASSERT_TRUE(stepUntil([&] { return npc->isSitting && agent->isStopped(); }));
  EXPECT_LT(distTo(desk), 1.0f);
  // Steps on to show that the pupil stays seated, not just that it sat for one frame.
  w.step(120);
  EXPECT_TRUE(npc->isSitting);
  EXPECT_LT(distTo(desk), 1.0f);

  clock->worldTime = 900;
  // isSitting is still true from class, so without the entry check this would pass before a single
  // step.
  ASSERT_TRUE(stepUntil([&] { return npc->isSitting && npc->runnerProgress().entry == 2; }));
  EXPECT_LT(distTo(seat), Interactable::kSeatArrival);
  // On the bench's place, not its middle.
  EXPECT_LT(hv::Vec3::distance(npc->transform().position(), place->transform().position() - hv::Vec3{0, Interactable::kDeskSeatDrop, 0}), 1e-3f);
  EXPECT_EQ(place->getComponent<PlaceToSit>()->Sitter(), npc);
  // The agent is off while the NPC holds the place, and has to be on again for the walk to the
  // exit, as checked below.
  EXPECT_FALSE(agent->enabled());

  clock->worldTime = 930;
  ASSERT_TRUE(stepUntil([&] { return distTo(exit) < Interactable::kExitArrival; }));
  EXPECT_TRUE(npc->isGoingHome);
  EXPECT_TRUE(agent->enabled());
  EXPECT_EQ(errors.count, 0) << errors.last;
}

}  // namespace
