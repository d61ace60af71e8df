// Stalkers and errand runners, driven by their routines on a small flat world with one wall.
#include <gtest/gtest.h>

#include "npc/Interactable.h"
#include "npc/NpcNavigation.h"
#include "npc/ParameterAnimator.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "support/TestWorld.h"

namespace {

using Kind = Schedule::TypeOfEvent;

// Stands in for the navigation agent by recording the orders it gets. It never moves its object,
// so a walker stays where it is until a test sets its transform, and arrival has to be staged by
// hand.
class OrderAgent : public hv::Component, public NpcNavigation {
 public:
  bool on = true, stopped = false, path = false;
  hv::Vec3 dest{};
  int destinationsSet = 0, resets = 0;
  bool agentEnabled() const override { return on; }
  void setAgentEnabled(bool v) override { on = v; }
  // The path counts as present at once, and each call is counted even when the point is the same,
  // which is how the tests tell a repeated order from a single one.
  void setDestination(const hv::Vec3& t) override {
    dest = t;
    path = true;
    destinationsSet++;
  }
  hv::Vec3 destination() const override { return dest; }
  bool hasPath() const override { return path; }
  // Drops only the path; the last ordered point stays readable in dest.
  void resetPath() override {
    path = false;
    resets++;
  }
  bool isStopped() const override { return stopped; }
  void setStopped(bool s) override { stopped = s; }
  hv::Vec3 velocity() const override { return {}; }
  void setVelocity(const hv::Vec3&) override {}
  float speed() const override { return 0; }
  void setSpeed(float) override {}
};

struct StalkWorld : ::testing::Test {
  hvtest::TestWorld w{"stalking"};
  std::shared_ptr<NPCScript> def = std::make_shared<NPCScript>();
  Interactable* npc = nullptr;
  OrderAgent* agent = nullptr;
  ParameterAnimator* anim = nullptr;
  hv::GameObject* player = nullptr;

  void SetUp() override {
    def->npcID = 19;
    def->npcName = "Ilvar Nemby";
    player = w.make("Player");
    hv::GameObject* obj = w.make(def->npcName);
    agent = obj->addComponent<OrderAgent>();
    hv::GameObject* model = w.make("Model", &obj->transform());
    anim = model->addComponent<ParameterAnimator>();
    npc = obj->addComponent<Interactable>();
    npc->npc = def;
    npc->disablePathfinding = true;
    npc->animatedModel = model->ref();
    npc->player = player->ref();
    w.step();
  }
  // Centred at y 1.5 and 3 high, the box stands on y = 0 and reaches 3 to either side of z = 0, so
  // it cuts the line along the x axis on which the tests place their people.
  hv::GameObject* wallAt(float x) {
    hv::GameObject* wall = w.make("Wall");
    wall->setLayer(hv::Layers::kStructure);
    wall->transform().setPosition({x, 1.5f, 0});
    wall->addComponent<hv::BoxCollider>()->size = {0.2f, 3.0f, 6.0f};
    w.step();
    return wall;
  }
  Interactable* student(const std::string& name, const hv::Vec3& at) {
    hv::GameObject* g = w.make(name);
    g->addComponent<OrderAgent>();
    auto* s = g->addComponent<Interactable>();
    s->disablePathfinding = true;
    g->transform().setPosition(at);
    w.step();
    return s;
  }
  // Turns seconds into 60ths. The cast truncates, so the added 0.5 rounds to the nearest frame;
  // without it a product just under a whole number would lose one. 2.9 s gives 174 frames.
  void seconds(double s) { w.step(static_cast<int>(s * 60.0 + 0.5)); }
};

TEST_F(StalkWorld, the_first_look_is_at_once_and_then_every_three_seconds) {
  player->transform().setPosition({20, 0, 0});
  npc->startRoutine(npc->StalkProcess());
  EXPECT_TRUE(npc->isStalking);
  EXPECT_EQ(agent->destinationsSet, 1);
  // 174 frames fall short of the look due at 180; the next 12 reach 186 and pass it. The player
  // stays 20 m off, so each look shows up as one more order.
  seconds(2.9);
  EXPECT_EQ(agent->destinationsSet, 1);
  seconds(0.2);
  EXPECT_EQ(agent->destinationsSet, 2);
  seconds(3.0);
  EXPECT_EQ(agent->destinationsSet, 3);
}

TEST_F(StalkWorld, four_metres_behind_a_wall_it_walks_and_in_clear_view_it_stands_and_faces_the_player) {
  struct Case {
    const char* what;
    float playerX;
    bool wall;
    bool sees;
  } cases[] = {{"4 m behind a wall", 4, true, false}, {"4 m in clear view", 4, false, true}, {"6 m in clear view", 6, false, false}};
  // The first and second cases differ only in the wall, the second and third only in distance, so
  // each condition for seeing is tested alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hv::GameObject* wall = c.wall ? wallAt(2) : nullptr;
    player->transform().setPosition({c.playerX, 0, 0});
    // The agent's counter runs on through all the cases, so each one compares against its own
    // start.
    const int before = agent->destinationsSet;
    hv::RoutineHandle h = npc->startRoutine(npc->StalkProcess());
    EXPECT_EQ(npc->doesSeeTarget, c.sees);
    EXPECT_EQ(npc->turnToTarget.get() == player, c.sees);
    EXPECT_EQ(agent->destinationsSet - before, c.sees ? 0 : 1);
    if (!c.sees) EXPECT_LT(hv::Vec3::distance(agent->dest, player->transform().position()), 1e-4f);
    // The first case leaves a path behind, and only resetPath clears it, so the clear-view case
    // also proves that the old walk is called off.
    EXPECT_EQ(agent->hasPath(), !c.sees);
    npc->stopRoutine(h);
    // The next case must start with no stalk running, no flag left set and no wall in the way.
    npc->isStalking = false;
    if (wall) w.engine.destroy(wall);
    w.step();
  }
}

TEST_F(StalkWorld, a_distracted_stalker_keeps_its_last_destination_until_its_reaction_is_over) {
  player->transform().setPosition({20, 0, 0});
  npc->startRoutine(npc->StalkProcess());
  ASSERT_EQ(agent->destinationsSet, 1);
  npc->isDistracted = true;
  // At 3 m in the open the player would be seen, so only the distraction can keep doesSeeTarget
  // false when the look at 3 s comes round.
  player->transform().setPosition({3, 0, 0});
  seconds(3.1);
  EXPECT_EQ(agent->destinationsSet, 1);
  EXPECT_FALSE(npc->doesSeeTarget);
  npc->isDistracted = false;
  seconds(3.0);
  EXPECT_TRUE(npc->doesSeeTarget);
}

TEST_F(StalkWorld, a_student_stalker_whose_target_is_gone_stops_at_its_next_look_with_both_flags_clear) {
  Interactable* target = student("Velisse Korunda", {3, 0, 0});
  Schedule s;
  s.typeOfEvent = Kind::StalkFollowStudent;
  s.npcName = "Velisse Korunda";
  // The target is found by the name in this entry, and the first look happens inside startRoutine,
  // so the entry has to be in place before that.
  npc->currentPath = s;
  hv::RoutineHandle h = npc->startRoutine(npc->StalkStudentProcess());
  EXPECT_TRUE(npc->isStalking);
  EXPECT_TRUE(npc->doesSeeTarget);
  EXPECT_EQ(anim->currentState(), "StalkingCharacter");
  EXPECT_EQ(npc->turnToTarget.get(), &target->gameObject());

  target->transform().setPosition({12, 0, 0});
  // Moving the student changes nothing by itself; the 3.1 s carry the stalker past its next look,
  // which finds the target 12 m away.
  seconds(3.1);
  EXPECT_FALSE(npc->doesSeeTarget) << "8 m is as far as a student is watched";
  EXPECT_EQ(anim->currentState(), "Idle");

  w.engine.destroy(&target->gameObject());
  seconds(3.0);
  EXPECT_FALSE(npc->isStalking);
  EXPECT_FALSE(npc->doesSeeTarget);
  EXPECT_FALSE(h.running());
}

TEST_F(StalkWorld, a_stalk_ends_when_the_flag_is_cleared) {
  player->transform().setPosition({20, 0, 0});
  hv::RoutineHandle h = npc->startRoutine(npc->StalkProcess());
  // With the player out of view another look would raise the count to 2, so a count of 1 shows the
  // routine ended without taking it.
  npc->isStalking = false;
  seconds(3.1);
  EXPECT_FALSE(h.running());
  EXPECT_EQ(agent->destinationsSet, 1);
}

// ---- errands ---------------------------------------------------------------------------------

TEST_F(StalkWorld, a_secondary_action_walks_to_the_place_pauses_for_a_conversation_and_smokes_there_when_the_entry_says) {
  Schedule smokeBreak;
  smokeBreak.isSmoking = true;
  npc->currentPath = smokeBreak;
  const hv::Vec3 tables{10, 0, 0};
  npc->GoToTennisTables(tables);
  EXPECT_TRUE(npc->isInvolvedInSecondaryAction);
  EXPECT_TRUE(npc->IsNPCInterruptedAnyWayPossible());
  EXPECT_EQ(agent->destinationsSet, 1);
  EXPECT_LT(hv::Vec3::distance(agent->dest, tables), 1e-4f);
  seconds(5.1);
  EXPECT_EQ(agent->destinationsSet, 2) << "the walk is ordered again every five seconds";

  npc->isTalkingWithPlayer = true;
  // Long enough for two of the five-second orders, neither of which may be given during the talk.
  seconds(11);
  EXPECT_EQ(agent->destinationsSet, 2) << "spoken to on its way, it waits";
  npc->isTalkingWithPlayer = false;
  seconds(0.1);
  EXPECT_EQ(agent->destinationsSet, 3) << "and walks on afterwards";

  // Half a metre from the tables counts as arrived; the wait that follows covers a whole
  // five-second interval.
  npc->transform().setPosition({9.5f, 0, 0});
  seconds(5.1);
  EXPECT_TRUE(npc->isSmoking);
  EXPECT_EQ(anim->currentState(), "Smoke");

  npc->isInvolvedInSecondaryAction = false;
  // Back far from the tables, an errand still running would order the walk again. The count is
  // read after a short settling time, and 6 s then outlasts one interval.
  npc->transform().setPosition({0, 0, 0});
  seconds(0.2);
  const int orders = agent->destinationsSet;
  seconds(6);
  EXPECT_EQ(agent->destinationsSet, orders) << "the errand is over";
}

TEST_F(StalkWorld, standing_with_the_phone_waits_out_each_interruption_and_ends_for_a_cutscene) {
  hv::GameObject* model = npc->animatedModel.live();
  hv::Transform* at = &model->transform();
  std::string_view path = hv::humanoid::kRightHandPath;
  // Builds one nested object per part of the path, so "A/B/C" becomes A holding B holding C. On
  // the last part find returns npos, and npos + 1 wraps to 0, which would hand back the same text
  // for ever; the path is emptied instead.
  while (!path.empty()) {
    const auto slash = path.find('/');
    at = &w.make(std::string(path.substr(0, slash)), at)->transform();
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  npc->isDistracted = true;
  hv::RoutineHandle h = npc->startRoutine(npc->StandStillUsePhoneIE());
  seconds(1);
  EXPECT_FALSE(npc->usingPhone);
  npc->isDistracted = false;
  seconds(0.1);
  EXPECT_TRUE(npc->usingPhone);
  EXPECT_EQ(anim->currentState(), "UsingPhoneStanding");
  npc->isDistracted = true;
  seconds(0.1);
  // Plays another state over the phone pose; otherwise the check below would pass even if the
  // routine never restored it.
  anim->crossFade("Confused", 0);
  npc->isDistracted = false;
  seconds(0.1);
  EXPECT_EQ(anim->currentState(), "UsingPhoneStanding") << "back to the phone once free";
  npc->isDistracted = true;
  seconds(0.1);
  // Set before the distraction is lifted, so the routine is already in a cutscene when it is next
  // free.
  npc->isContributingInCutscene = true;
  npc->isDistracted = false;
  seconds(0.1);
  EXPECT_FALSE(h.running());
}

}  // namespace
