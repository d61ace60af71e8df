/*
 * Takes NPCs from the call of an ending to the body it leaves. EndingsWorld sets up a hub, an
 * evidence registry and a reputation, and puts recorders into the game services; an ending then
 * writes to all of these and to the ragdoll, where the tests read it back. The NPC object is
 * destroyed in the following frame, so what is needed later, such as the ragdoll or the name, is
 * taken before the ending. Other tests cover the hand-over of the pose, the timed deaths by poison
 * and fire, voices, doors and the real school.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/HubFixture.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/NpcNavigation.h"
#include "npc/ParameterAnimator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Corpse.h"
#include "support/SchoolStart.h"
#include "ui/ReputationBarScript.h"

namespace {

using BodyState = CorpsePropertiesScript::BodyState;
using G = NPCScript::Gender;
constexpr double kDt = hvtest::TestWorld::kDt;

// A ragdoll with a body on every bone, as the hub's rosters would have it.
void buildRagdollWithBodies(hv::Engine& e, hv::GameObject& root) {
  // Bones are told by their name prefix; other objects of the body get no rigidbody, so a velocity
  // can be read only on bones.
  hubtest::buildBody(e, root);
  root.visit([](hv::GameObject& g) {
    if (g.name().rfind("J_Bip", 0) == 0) g.addComponent<hv::Rigidbody>();
    return true;
  });
}
// A model whose bone tree stops at the chest: no upper chest, neck, head or arms.
void buildNoUpperChest(hv::Engine& e, hv::GameObject& root) {
  // The path to the upper chest leads nowhere in this model. The fire test needs that for its
  // fallback, and the hand-over test for a model with fewer bones than the ragdoll.
  hv::GameObject* bones = e.createObject("Root", &root.transform());
  hv::GameObject* hips = e.createObject(hv::humanoid::kHips, &bones->transform());
  hv::GameObject* spine = e.createObject(hv::humanoid::kSpine, &hips->transform());
  e.createObject(hv::humanoid::kChest, &spine->transform());
}
// Runs while the program starts, before any test, so the two templates can be named as model paths
// in spawn(). The variable exists only to trigger that.
const bool registered = [] {
  hv::TemplateRegistry::add("EndingModels/Ragdoll", buildRagdollWithBodies);
  hv::TemplateRegistry::add("EndingModels/NoUpperChest", buildNoUpperChest);
  return true;
}();

// One object stands in for three ports. It keeps names instead of pointers, because the NPCs
// concerned may be destroyed before a test looks at the lists.
struct Recorded : Achievements, Witnesses, Noise {
  std::vector<int> achievements;
  std::vector<std::string> crimeWitnesses;
  std::vector<std::string> crimeAlerts;
  struct Sound {
    std::string type;
    float radius;
    hv::Vec3 at;
    double time;
  };
  std::vector<Sound> sounds;
  // The recorder has no clock of its own. The world must set this before the first sound, since
  // calling an empty std::function throws.
  std::function<double()> now;
  void addAchievement(int id) override { achievements.push_back(id); }
  void onCrimeWitness(Interactable& n) override { crimeWitnesses.push_back(n.npc->npcName); }
  void alertNPCsAroundOfCrime(Interactable& n) override { crimeAlerts.push_back(n.npc->npcName); }
  void make(const std::string& type, float radius, const hv::Vec3& at) override { sounds.push_back({type, radius, at, now()}); }
};

// Counts instead of setting a flag, so that an objective reported twice can be seen.
struct ObjectiveCounter : SchoolHud {
  int completed = 0;
  void mainObjectiveCompleted() override { completed++; }
};

// The school's pieces an ending reaches: the hub with its contact rows and speech label, the
// evidence registry and the reputation, and recorders in place of the ports still to come.
struct EndingsWorld : hubtest::HubFixture {
  PoliceInvestigationScript* registry = nullptr;
  ReputationBarScript* reputation = nullptr;
  hv::Text* label = nullptr;
  hv::GameObject* contacts = nullptr;
  std::shared_ptr<Recorded> rec = std::make_shared<Recorded>();
  std::shared_ptr<ObjectiveCounter> objectives = std::make_shared<ObjectiveCounter>();

  explicit EndingsWorld(const std::string& name = "endings") : HubFixture(name) {
    // The ports are replaced before any NPC exists, so everything an NPC reports goes to the
    // recorders.
    GameServices& s = GameServices::of(w.engine);
    s.achievements = rec;
    s.witnesses = rec;
    s.noise = rec;
    s.hud = objectives;
    // Captures this, so an EndingsWorld must stay where it was built for as long as sounds can be
    // made.
    rec->now = [this] { return w.engine.time().time; };
    registry = w.make("PoliceInvestigation")->addComponent<PoliceInvestigationScript>();
    reputation = w.make("ReputationBar")->addComponent<ReputationBarScript>();
    label = w.make("PassiveText")->addComponent<hv::Text>();
    // The ending clears what is said through the hub's own label, so the hub has to be given the
    // one the tests read.
    hub->passiveText = hv::refOf(label);
    contacts = w.make("ContactsContent");
    hub->contactsContentList = contacts->ref();
  }

  // Adds a contact row with the NPC's name, which an ending crosses out, then the character
  // itself, and runs one frame before returning it. With an empty ragdoll path the NPC has no body
  // to leave.
  Interactable* spawn(const std::string& name, G g = G::Male, hv::Vec3 at = {},
                      const std::string& model = "TestModels/Body", const std::string& ragdoll = "EndingModels/Ragdoll") {
    auto d = hubtest::def(30, name, g);
    d->LOD_ModelPath = model;
    d->ragdollModelPath = ragdoll;
    w.make(name, &contacts->transform());
    Interactable* n = hub->SpawnASpecificCharacter(d, at, false, true);
    w.step();
    return n;
  }
  // Counts the images directly under the NPC's contact row. A missing row gives 0, because the
  // loop's condition also tests the row.
  int crosses(const std::string& name) const {
    hv::Transform* row = contacts->transform().find(name);
    int c = 0;
    for (int i = 0; row && i < row->childCount(); ++i) c += row->child(i)->gameObject().getComponent<hv::Image>() != nullptr;
    return c;
  }
  static int count(const std::vector<std::string>& list, const std::string& name) {
    return static_cast<int>(std::count(list.begin(), list.end(), name));
  }
  // Steps whole frames until `seconds` of game time have passed since now.
  void run(double seconds) { w.step(static_cast<int>(seconds / kDt + 0.5)); }
};

// A routine of the NPC that would speak up in the next frame.
hv::Routine speakNextFrame(hv::Text* label) {
  // Waits one frame before it speaks. An ending that cleared the label but left the routine
  // running would have its text overwritten here.
  co_await hv::NextFrame{};
  label->setText("still talking");
}

// Null when the ragdoll has no hips at that path.
hv::Transform* hipsOf(hv::GameObject& ragdoll) { return ragdoll.transform().find(hv::humanoid::kHipsPath); }
// Inactive systems count too, and a missing bone counts as none, so callers can pass the result of
// find() directly.
int particlesUnder(hv::Transform* t) {
  return t ? static_cast<int>(t->gameObject().getComponentsInChildren<hv::ParticleSystem>(true).size()) : 0;
}
// Looks at the first material of both kinds of renderer. The hub's black material must exist, or a
// body with no material at all would match a hub without one.
bool burned(GameScript& hub, hv::GameObject& ragdoll) {
  auto* skin = ragdoll.getComponentInChildren<hv::SkinnedMeshRenderer>(true);
  auto* look = ragdoll.getComponentInChildren<MaterialRenderer>(true);
  return skin && look && hub.blackRenderMat && skin->sharedMaterials().front() == hub.blackRenderMat &&
         look->sharedMaterials.front() == hub.blackMat;
}

TEST(EndingsTable, each_ending_leaves_its_body_its_records_and_gives_back_the_reputation_at_once) {
  struct Case {
    const char* name;
    void (Interactable::*ending)();
    BodyState state;
    bool death, burnedLook, draggable, sleeping;
  };
  // Death, dragging and sleep do not go together in a fixed way. A tranquilized body sleeps and
  // can be dragged, an apprehended one sleeps but stays where it is, and neither counts as a
  // death.
  const Case cases[] = {
      {"Die", &Interactable::Die, BodyState::Dead, true, false, true, false},
      {"Poisoned", &Interactable::Poisoned, BodyState::Poisoned, true, false, true, false},
      {"BurnDown", &Interactable::BurnDown, BodyState::Burned, true, true, true, false},
      {"Incapacitate", &Interactable::Incapacitate, BodyState::Tranquilized, false, false, true, true},
      {"Apprehended", &Interactable::Apprehended, BodyState::Apprehended, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row, so a count of 1 can only come from this ending.
    EndingsWorld f;
    Interactable* n = f.spawn("Mira Quell", G::Female, {3, 0, 4});
    ASSERT_NE(n, nullptr);
    // Fetched now, because they are reached through the NPC but outlive it.
    hv::GameObject* ragdoll = n->ragdollModel.live();
    CorpsePropertiesScript* body = n->corpsePropertiesScript.live();
    ASSERT_TRUE(ragdoll && body);
    EXPECT_FALSE(ragdoll->activeSelf()) << "the ragdoll waits inactive until the ending";
    // A reference, not a pointer: it can still be asked after the object has been destroyed.
    hv::Ref<Interactable> ref = n->self<Interactable>();
    hv::CapsuleCollider* capsule = n->getComponent<hv::CapsuleCollider>();
    // Sets both values to -40. The ending gives back the 30 subtracted for this NPC, so the live
    // value becomes -10 while the constant one stays at -40.
    f.reputation->SetReputation(-40);
    n->reputationToSubtract = 30;
    // Text already shown and a routine about to write more: the ending has to clear the first and
    // stop the second.
    f.label->setText("Did you see that?");
    n->startRoutine(speakNextFrame(f.label));

    (n->*c.ending)();

    EXPECT_EQ(body->bodyState, c.state);
    EXPECT_EQ(body->victimName, "Mira Quell");
    ASSERT_EQ(f.registry->corpsesOnTerritory.size(), 1u);
    EXPECT_EQ(f.registry->corpsesOnTerritory[0].get(), body);
    EXPECT_FLOAT_EQ(f.reputation->Reputation(), -10.0f) << "the refund is live at once";
    EXPECT_FLOAT_EQ(f.reputation->constantReputation, -40.0f) << "and waits for the next commit";
    EXPECT_EQ(f.label->text(), "");
    EXPECT_EQ(n->isDead, c.death);
    // Destruction waits for the end of the frame, so the capsule can still be read here and is
    // only marked. An NPC that survives keeps its capsule unmarked until the whole object goes.
    EXPECT_EQ(capsule->destroyPending(), c.death);
    EXPECT_EQ(EndingsWorld::count(f.hub->deadStudents, "Mira Quell"), c.death ? 1 : 0);
    EXPECT_EQ(EndingsWorld::count(f.hub->listOfStudentsWhoDiedThisDay, "Mira Quell"), c.death ? 1 : 0);
    EXPECT_EQ(f.crosses("Mira Quell"), c.death ? 1 : 0);
    EXPECT_TRUE(ragdoll->activeSelf());
    hv::Transform* hips = hipsOf(*ragdoll);
    ASSERT_NE(hips, nullptr);
    // Tag, layer and the Corpse component go together on the hips. A body that cannot be dragged
    // has none of them and stays on the ragdoll layer.
    EXPECT_EQ(hips->gameObject().compareTag("Corpse"), c.draggable);
    EXPECT_EQ(hips->gameObject().layer(), c.draggable ? hv::Layers::kCorpse : hv::Layers::kRagdoll);
    EXPECT_EQ(hips->gameObject().getComponent<Corpse>() != nullptr, c.draggable);
    EXPECT_EQ(particlesUnder(ragdoll->transform().find(hv::humanoid::kHeadPath)), c.sleeping ? 1 : 0);
    EXPECT_EQ(burned(*f.hub, *ragdoll), c.burnedLook);
    for (auto* skin : ragdoll->getComponentsInChildren<hv::SkinnedMeshRenderer>(true)) EXPECT_TRUE(skin->updateWhenOffscreen);
    EXPECT_FALSE(n->animatedModel->activeSelf());
    EXPECT_FALSE(n->thisAI->agentEnabled());

    // In this frame the waiting routine would speak and the marked object is destroyed, so both
    // are checked after it.
    f.w.step();
    EXPECT_EQ(f.label->text(), "") << "its routines stopped with the ending";
    EXPECT_FALSE(ref.alive()) << "the NPC object is gone";
    // The entry belongs to the ragdoll and not to the NPC, so it remains when the NPC is gone.
    EXPECT_EQ(f.registry->corpsesOnTerritory.size(), 1u);
  }
}

TEST(EndingsTable, a_second_ending_in_the_same_frame_does_nothing) {
  EndingsWorld f;
  Interactable* rival = f.spawn("Mira Quell", G::Female);
  // As the rival, this NPC's death completes the main objective, which gives a further effect that
  // must not happen twice.
  f.hub->rival = rival->self<Interactable>();
  f.hub->rivalInfo = rival->npc;
  // Given back once it makes 30; a second refund would show as 60.
  rival->reputationToSubtract = 30;
  hv::GameObject* ragdoll = rival->ragdollModel.live();
  CorpsePropertiesScript* body = rival->corpsePropertiesScript.live();

  // No frame runs between the calls, so the object still exists for all four. Each later ending
  // would leave its own trace: a sleeping effect, a black skin, or a second entry in the lists.
  rival->Die();
  rival->Incapacitate();
  rival->BurnDown();
  rival->Die();

  EXPECT_EQ(body->bodyState, BodyState::Dead);
  EXPECT_EQ(f.registry->corpsesOnTerritory.size(), 1u);
  EXPECT_FLOAT_EQ(f.reputation->Reputation(), 30.0f);
  EXPECT_EQ(EndingsWorld::count(f.hub->deadStudents, "Mira Quell"), 1);
  EXPECT_EQ(EndingsWorld::count(f.hub->listOfStudentsWhoDiedThisDay, "Mira Quell"), 1);
  EXPECT_EQ(f.objectives->completed, 1);
  EXPECT_EQ(f.crosses("Mira Quell"), 1);
  // A second pass over the hips would add another Corpse component.
  EXPECT_EQ(hipsOf(*ragdoll)->gameObject().getComponents<Corpse>().size(), 1u);
  EXPECT_EQ(particlesUnder(ragdoll->transform().find(hv::humanoid::kHeadPath)), 0) << "no sleeping effect from the knock-out";
  EXPECT_FALSE(burned(*f.hub, *ragdoll));
}

TEST(EndingsTable, an_npc_without_a_ragdoll_still_dies_and_leaves_no_body) {
  EndingsWorld f;
  // The empty last argument is the ragdoll path.
  Interactable* n = f.spawn("Tobin Ash", G::Male, {}, "TestModels/Body", "");
  hv::Ref<Interactable> ref = n->self<Interactable>();
  n->reputationToSubtract = 12;
  n->Die();
  f.w.step();
  EXPECT_FALSE(ref.alive());
  // The death is still recorded and the reputation given back; only what needs a body is left out.
  EXPECT_TRUE(f.registry->corpsesOnTerritory.empty());
  EXPECT_FLOAT_EQ(f.reputation->Reputation(), 12.0f);
  EXPECT_EQ(EndingsWorld::count(f.hub->deadStudents, "Tobin Ash"), 1);
}

// ---- the hand-over -------------------------------------------------------------------------

// A model posed mid-stride and its ragdoll lying at the origin, built by hand.
struct HandOver : ::testing::Test {
  hvtest::TestWorld w{"handover"};
  hv::GameObject* model = nullptr;
  hv::GameObject* ragdoll = nullptr;
  void SetUp() override {
    model = w.make("Model");
    model->transform().setPosition({5, 0, -2});
    model->transform().setEulerAngles({0, 70, 0});
    hubtest::buildBody(w.engine, *model);
    // Turns and shifts every object by a different amount: the one visited third, with i at 2, by
    // 14 and 6 degrees and by 0.02 along x. A pose copied to the wrong bone therefore cannot match
    // by chance.
    int i = 0;
    model->visit([&i](hv::GameObject& g) {
      g.transform().setLocalRotation(hv::Quat::euler(static_cast<float>(i) * 7.0f, static_cast<float>(i) * 3.0f, 0));
      g.transform().setLocalPosition(g.transform().localPosition() + hv::Vec3{0.01f * static_cast<float>(i++), 0.1f, 0});
      return true;
    });
    ragdoll = w.make("Ragdoll");
    buildRagdollWithBodies(w.engine, *ragdoll);
  }
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped. A value of 0.9999 allows a difference of about 1.6 degrees.
  static void expectSamePose(hv::Transform& a, hv::Transform& b) {
    EXPECT_LT(hv::Vec3::distance(a.position(), b.position()), 1e-4f) << b.path();
    EXPECT_GT(std::abs(hv::Quat::dot(a.rotation(), b.rotation())), 0.9999f) << b.path();
  }
};

TEST_F(HandOver, every_bone_takes_the_models_world_pose_and_the_agents_velocity_on_the_ragdoll_layer) {
  const hv::Vec3 velocity{1.2f, 0, -0.4f};
  Interactable::EnableRagdoll(model->transform(), ragdoll->transform(), velocity);
  // Samples from the hips up to the head and out to the hand, so both the spine and a branch off
  // it are covered.
  for (const char* path : {hv::humanoid::kHipsPath, hv::humanoid::kUpperChestPath, hv::humanoid::kHeadPath, hv::humanoid::kRightHandPath}) {
    hv::Transform* from = model->transform().find(path);
    hv::Transform* to = ragdoll->transform().find(path);
    ASSERT_TRUE(from && to) << path;
    expectSamePose(*from, *to);
    EXPECT_EQ(to->gameObject().getComponent<hv::Rigidbody>()->velocity(), velocity) << path;
  }
  ragdoll->visit([](hv::GameObject& g) {
    // Every object that took a pose, and the ragdoll's own object, is on the ragdoll layer.
    if (g.getComponent<hv::Rigidbody>() || g.transform().parent() == nullptr) EXPECT_EQ(g.layer(), hv::Layers::kRagdoll) << g.name();
    return true;
  });
}

TEST_F(HandOver, a_shorter_ragdoll_takes_the_bones_it_has_and_stops_at_the_first_missing_child) {
  // The ragdoll lacks the head and the whole right arm.
  hv::Transform* neck = ragdoll->transform().find(hv::humanoid::kNeckPath);
  // Removes the bones from the ragdoll only; the model still has them and offers poses that find
  // no partner.
  w.engine.destroy(&neck->child(0)->gameObject());
  w.engine.destroy(&ragdoll->transform().find(hv::humanoid::kUpperChestPath)->find(hv::humanoid::kRightShoulder)->gameObject());
  // The bones are only gone after a frame; the assertion that follows makes sure of it.
  w.step();
  ASSERT_EQ(neck->childCount(), 0);
  Interactable::EnableRagdoll(model->transform(), ragdoll->transform(), {});
  // The neck is the last bone before the gap and must still take its pose, as must the hips
  // further down.
  expectSamePose(*model->transform().find(hv::humanoid::kNeckPath), *neck);
  expectSamePose(*model->transform().find(hv::humanoid::kHipsPath), *ragdoll->transform().find(hv::humanoid::kHipsPath));
  // The other way round: a model with fewer bones leaves the ragdoll's extra bones where they lay.
  hv::GameObject* stub = w.make("Stub");
  buildNoUpperChest(w.engine, *stub);
  hv::GameObject* full = w.make("Full");
  buildRagdollWithBodies(w.engine, *full);
  // Taken while the ragdoll lies at the origin, as the starting point for the shift expected
  // below.
  const hv::Vec3 headBefore = full->transform().find(hv::humanoid::kHeadPath)->position();
  // The whole shift is 9 m along z. The matched bones take it from the stub, and the head, which
  // has no partner, is carried along by its parents.
  stub->transform().setPosition({0, 0, 9});
  Interactable::EnableRagdoll(stub->transform(), full->transform(), {});
  expectSamePose(*stub->transform().find(hv::humanoid::kChestPath), *full->transform().find(hv::humanoid::kChestPath));
  EXPECT_LT(hv::Vec3::distance(full->transform().find(hv::humanoid::kHeadPath)->position(), headBefore + hv::Vec3{0, 0, 9}), 1e-4f)
      << "the head follows its parent bone only";
}

// An agent that reports a fixed velocity, as one walking at the moment of death.
class MovingAgent : public hv::Component, public NpcNavigation {
 public:
  bool on = true;
  // Stays the same after the agent is switched off, since the flag and the velocity are kept
  // apart.
  hv::Vec3 vel{0.8f, 0, 1.1f};
  bool agentEnabled() const override { return on; }
  void setAgentEnabled(bool v) override { on = v; }
  void setDestination(const hv::Vec3&) override {}
  hv::Vec3 destination() const override { return {}; }
  bool hasPath() const override { return false; }
  void resetPath() override {}
  bool isStopped() const override { return false; }
  void setStopped(bool) override {}
  hv::Vec3 velocity() const override { return vel; }
  void setVelocity(const hv::Vec3& v) override { vel = v; }
  float speed() const override { return 1.5f; }
  void setSpeed(float) override {}
};

TEST_F(HandOver, a_dying_npc_hands_its_pose_and_walking_velocity_to_its_ragdoll_without_a_hub) {
  hv::GameObject* obj = w.make("Walker");
  // Nothing passes the agent to the NPC; it has to find it on its own object through the
  // NpcNavigation interface.
  obj->addComponent<MovingAgent>();
  auto* n = obj->addComponent<Interactable>();
  n->disablePathfinding = true;
  model->transform().setParent(&obj->transform(), true);
  // Model and ragdoll are linked by hand, as there is no hub here to spawn them. The ending has to
  // manage without one as well.
  n->animatedModel = model->ref();
  n->ragdollModel = ragdoll->ref();
  w.step();
  hv::Transform* modelHead = model->transform().find(hv::humanoid::kHeadPath);
  // Read just before the death, so the ragdoll is compared with the pose of that moment.
  const hv::Vec3 headAt = modelHead->position();
  n->Die();
  hv::Transform* head = ragdoll->transform().find(hv::humanoid::kHeadPath);
  EXPECT_LT(hv::Vec3::distance(head->position(), headAt), 1e-4f);
  EXPECT_EQ(head->gameObject().getComponent<hv::Rigidbody>()->velocity(), (hv::Vec3{0.8f, 0, 1.1f}));
}

// ---- the slow endings ----------------------------------------------------------------------

TEST(Poison, the_npc_staggers_at_three_seconds_a_strange_sound_spreads_at_six_and_the_body_falls_at_eight) {
  struct Case {
    const char* name;
    float wallAhead;  // the wall's near face; 0 for open ground
    float stagger;
  };
  // The stagger goes 2 m forward, but stops 0.3 m short of a wall in the way: with the near face
  // at 1.0 m it ends at 0.7 m. A wall at 5 m changes nothing.
  const Case cases[] = {{"a wall a metre ahead", 1.0f, 0.7f}, {"open ground", 0, 2.0f}, {"a wall beyond the stagger", 5.0f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndingsWorld f;
    Interactable* n = f.spawn("Ivo Brand", G::Male, {0, 0, 0});
    // Heading along x, so the whole stagger can be read from one coordinate.
    n->transform().setForward({1, 0, 0});
    if (c.wallAhead > 0) {
      hv::GameObject* wall = f.w.make("Wall");
      wall->setLayer(hv::Layers::kStructure);
      // The wall is 0.2 m thick, so its centre lies 0.1 m behind the near face that the case
      // gives.
      wall->transform().setPosition({c.wallAhead + 0.1f, 1.5f, 0});
      wall->addComponent<hv::BoxCollider>()->size = {0.2f, 3, 4};
    }
    hv::GameObject* ragdoll = n->ragdollModel.live();
    hv::Ref<Interactable> ref = n->self<Interactable>();
    const double t0 = f.w.engine.time().time;
    n->OnGettingPoisoned();
    // Tag and layer change as soon as the poison is taken, long before the body falls.
    EXPECT_TRUE(n->gameObject().compareTag("Corpse"));
    EXPECT_EQ(n->gameObject().layer(), hv::Layers::kPlayer);
    EXPECT_TRUE(n->isBeingKilled && n->isDisabled && n->disableVision);
    EXPECT_FALSE(n->thisAI->agentEnabled());
    EXPECT_EQ(f.rec->achievements, std::vector<int>{23});

    // The runs add up to 2.9, 3.1, 6.1, 7.9 and 8.1 s, so the stagger and the fall are checked
    // just before and just after they are due.
    f.run(2.9);
    EXPECT_FLOAT_EQ(n->transform().position().x, 0.0f);
    f.run(0.2);
    EXPECT_NEAR(n->transform().position().x, c.stagger, 1e-3f);
    EXPECT_NEAR(n->transform().forward().x, 1.0f, 1e-4f) << "the stagger keeps the heading";
    EXPECT_TRUE(f.rec->sounds.empty());
    f.run(3.0);
    ASSERT_EQ(f.rec->sounds.size(), 1u);
    EXPECT_EQ(f.rec->sounds[0].type, "StrangeSound");
    EXPECT_FLOAT_EQ(f.rec->sounds[0].radius, 10.0f);
    // Allows three frames at 60 a second, because the sound can only come on a whole frame.
    EXPECT_NEAR(f.rec->sounds[0].time - t0, 6.0, 0.05);
    // The sound has to come from where the stagger ended, not from where the poison was taken.
    EXPECT_NEAR(f.rec->sounds[0].at.x, c.stagger, 1e-3f);
    EXPECT_FALSE(ragdoll->activeSelf());
    f.run(1.8);
    EXPECT_FALSE(ragdoll->activeSelf()) << "still standing just before eight seconds";
    f.run(0.2);
    EXPECT_TRUE(ragdoll->activeSelf());
    EXPECT_FALSE(ref.alive()) << "the NPC is gone";
    ASSERT_EQ(f.registry->corpsesOnTerritory.size(), 1u);
    EXPECT_EQ(f.registry->corpsesOnTerritory[0]->bodyState, BodyState::Poisoned);
    // A wider margin than for the stagger, as the ragdoll has already moved for a few frames by
    // itself.
    EXPECT_NEAR(hipsOf(*ragdoll)->position().x, c.stagger, 0.05f) << "the body lies where the NPC fell";
  }
}

TEST(Gasoline, a_smoker_catches_fire_screams_and_is_a_burned_body_after_seven_seconds_with_or_without_an_upper_chest) {
  for (const char* model : {"TestModels/Body", "EndingModels/NoUpperChest"}) {
    SCOPED_TRACE(model);
    EndingsWorld f;
    f.hub->screamMale = hv::AudioClip::makeTone("ScreamMale", 1.0f);
    Interactable* n = f.spawn("Rook Varn", G::Male, {2, 0, 2}, model);
    const bool hasChest = std::string(model) == "TestModels/Body";
    // Smoking is what makes the gasoline catch fire; without it the NPC only reacts as a witness.
    n->isSmoking = true;
    hv::GameObject* ragdoll = n->ragdollModel.live();
    hv::GameObject* self = &n->gameObject();

    n->OnGettingPouredWithGasoline();
    EXPECT_TRUE(self->compareTag("Corpse"));
    EXPECT_EQ(self->layer(), hv::Layers::kPlayer);
    EXPECT_TRUE(n->isBeingKilled && n->isDisabled);
    EXPECT_FALSE(n->thisAI->agentEnabled());
    hv::Transform* chest = n->animatedModel->transform().find(hv::humanoid::kUpperChestPath);
    // Makes sure the second model really lacks the bone, or the fallback would go untested.
    EXPECT_EQ(chest != nullptr, hasChest);
    hv::Transform* fireParent = chest ? chest : &n->transform();
    int fires = 0;
    // Counts a child once however many particle systems it holds, so a fire built from several is
    // still one fire.
    for (int i = 0; i < fireParent->childCount(); ++i) fires += particlesUnder(fireParent->child(i)) > 0;
    EXPECT_EQ(fires, 1) << "the fire hangs on the upper chest, or on the NPC without one";
    EXPECT_EQ(n->soundSource->clip, f.hub->screamMale);
    EXPECT_TRUE(n->soundSource->isPlaying());
    // The burning NPC alerts those around it and is no witness of its own death.
    EXPECT_EQ(f.rec->crimeAlerts, std::vector<std::string>{"Rook Varn"});
    EXPECT_TRUE(f.rec->crimeWitnesses.empty());
    EXPECT_EQ(f.rec->achievements, std::vector<int>{22});

    // The first pour marked the NPC as being killed, and that makes a second one do nothing.
    n->OnGettingPouredWithGasoline();
    EXPECT_EQ(f.rec->achievements.size(), 1u) << "a second pour finds the NPC already burning";
    // Together with the next run this checks at 6.9 and 7.1 s, either side of the fall.
    f.run(6.9);
    EXPECT_FALSE(ragdoll->activeSelf());
    f.run(0.2);
    EXPECT_TRUE(ragdoll->activeSelf());
    ASSERT_EQ(f.registry->corpsesOnTerritory.size(), 1u);
    EXPECT_EQ(f.registry->corpsesOnTerritory[0]->bodyState, BodyState::Burned);
    EXPECT_TRUE(burned(*f.hub, *ragdoll));
    EXPECT_EQ(EndingsWorld::count(f.hub->deadStudents, "Rook Varn"), 1);
  }
}

TEST(Gasoline, a_non_smoker_only_reacts_as_a_witness_and_a_spooked_or_dying_npc_ignores_it) {
  struct Case {
    const char* name;
    bool spooked, beingKilled;
    int witnessReactions;
  };
  const Case cases[] = {{"calm", false, false, 1}, {"spooked", true, false, 0}, {"being killed", false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndingsWorld f;
    Interactable* n = f.spawn("Pell Orrin");
    n->isSpooked = c.spooked;
    n->isBeingKilled = c.beingKilled;
    n->OnGettingPouredWithGasoline();
    EXPECT_EQ(static_cast<int>(f.rec->crimeWitnesses.size()), c.witnessReactions);
    // Only the calm NPC changes, spooked by its own reaction. The one being killed gives false or
    // false and stays unspooked.
    EXPECT_EQ(n->isSpooked, c.spooked || c.witnessReactions > 0);
    EXPECT_FALSE(n->gameObject().compareTag("Corpse"));
    EXPECT_TRUE(f.rec->achievements.empty());
    EXPECT_TRUE(f.rec->crimeAlerts.empty());
    // Longer than the seven seconds a burning takes, so a fire started by mistake would have left
    // its body by now.
    f.run(8.0);
    EXPECT_TRUE(f.registry->corpsesOnTerritory.empty());
    EXPECT_FALSE(n->ragdollModel->activeSelf());
  }
}

// ---- voices and doors ----------------------------------------------------------------------

TEST(Voice, a_scream_or_gasp_plays_the_genders_clip_on_the_npcs_own_source_in_place_of_what_it_played) {
  EndingsWorld f;
  // The hub has all four clips before the first NPC is spawned.
  f.hub->screamMale = hv::AudioClip::makeTone("ScreamMale", 1.0f);
  f.hub->screamFemale = hv::AudioClip::makeTone("ScreamFemale", 1.0f);
  f.hub->maleGasp = hv::AudioClip::makeTone("GaspMale", 0.4f);
  f.hub->gaspFemale = hv::AudioClip::makeTone("GaspFemale", 0.4f);
  // Holds pointers to members, so one loop can choose both the method to call and the hub's clip
  // expected from it.
  struct Case {
    G gender;
    void (Interactable::*call)();
    std::shared_ptr<hv::AudioClip> GameScript::*clip;
  };
  const Case cases[] = {{G::Male, &Interactable::Scream, &GameScript::screamMale},
                        {G::Female, &Interactable::Scream, &GameScript::screamFemale},
                        {G::Male, &Interactable::Gasp, &GameScript::maleGasp},
                        {G::Female, &Interactable::Gasp, &GameScript::gaspFemale}};
  int i = 0;
  for (const Case& c : cases) {
    Interactable* n = f.spawn("Voice " + std::to_string(i++), c.gender);
    hv::AudioSource* source = n->soundSource.live();
    // Thirty seconds of sound, so the source is certainly still busy when the NPC screams or
    // gasps.
    source->clip = hv::AudioClip::makeTone("Humming", 30.0f);
    source->play();
    (n->*c.call)();
    EXPECT_EQ(source->clip, f.hub->*c.clip);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.01f) << "from the start of the new clip";
  }
}

// The doors' side as their port promises it: every door in the 1 m sphere drops every entry.
struct DoorLists : Doors {
  // The list names whoever holds the door open, and the same NPC may be in it more than once.
  struct Door {
    hv::GameObject* object;
    std::vector<hv::GameObject*> collidersList;
  };
  std::vector<Door> doors;
  void removeFromDoorColliders(const hv::Vec3& pos, hv::GameObject* npc) override {
    auto* world = hv::PhysicsWorld::of(npc->engine());
    // The door volumes are triggers, so the search has to include them. Erasing by value drops
    // every entry of the NPC at once, so a repeated entry cannot keep the door open.
    for (hv::Collider* c : world->overlapSphere(pos, 1.0f, hv::LayerMask::ofLayer(hv::Layers::kDoor), hv::QueryTriggerInteraction::Collide))
      for (Door& d : doors)
        if (&c->gameObject() == d.object) std::erase(d.collidersList, npc);
  }
  bool open(std::size_t i) const { return !doors[i].collidersList.empty(); }
};

TEST(Doors, an_npc_killed_inside_two_door_triggers_holds_neither_open) {
  EndingsWorld f;
  auto lists = std::make_shared<DoorLists>();
  // Installed before anyone dies, so that the endings call this list.
  GameServices::of(f.w.engine).doors = lists;
  Interactable* owner = f.spawn("Door Owner", G::Male, {0, 0, 0});
  Interactable* other = f.spawn("Passer By", G::Male, {0.3f, 0, 0});
  // The doors are 1 m wide with centres at -0.6 and 0.6, so their nearer sides are 0.1 m from the
  // owner at 0. A sphere of 1 m around it touches both.
  for (float x : {-0.6f, 0.6f}) {
    hv::GameObject* door = f.w.make("Door");
    door->setLayer(hv::Layers::kDoor);
    door->transform().setPosition({x, 1, 0});
    auto* trigger = door->addComponent<hv::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {1, 2, 1};
    lists->doors.push_back({door, {}});
  }
  // The owner of an owner-only door is listed twice in it.
  lists->doors[0].collidersList = {&owner->gameObject(), &owner->gameObject(), &other->gameObject()};
  lists->doors[1].collidersList = {&owner->gameObject()};
  owner->Die();
  EXPECT_EQ(lists->doors[0].collidersList, std::vector<hv::GameObject*>{&other->gameObject()});
  EXPECT_FALSE(lists->open(1));
  // A knocked-out NPC must let go of the door too, although it does not die.
  other->Incapacitate();
  EXPECT_FALSE(lists->open(0));
}

// ---- the real school -----------------------------------------------------------------------

TEST(EndingsInTheSchool, a_student_killed_in_the_school_falls_where_it_stood_and_a_knocked_out_one_sleeps) {
  hvtest::TestWorld w{"endings-school"};
  GameScript* hub = hvtest::startFirstSchoolDay(w);
  ASSERT_NE(hub, nullptr);
  auto* registry = PoliceInvestigationScript::Singleton(w.engine);
  ASSERT_NE(registry, nullptr);
  // One NPC is needed for the death and another for the knock-out.
  ASSERT_GE(hub->listofnpcs.size(), 2u);
  Interactable* victim = hub->listofnpcs[0].live();
  Interactable* sleeper = hub->listofnpcs[1].live();
  ASSERT_TRUE(victim && sleeper);
  for (Interactable* n : {victim, sleeper}) {
    ASSERT_TRUE(n->screamMale && n->screamFemale && n->gaspMale && n->gaspFemale);
    EXPECT_FALSE(n->screamFemale->generated()) << "a synthesised voice, not a bare tone";
  }
  w.step(30);
  // Read after half a second of the day, right before the ending, as the students may have moved
  // by then.
  const hv::Vec3 at = victim->transform().position();
  hv::GameObject* body = victim->ragdollModel.live();
  hv::GameObject* sleeping = sleeper->ragdollModel.live();
  ASSERT_TRUE(body && sleeping);
  // Copied now, because both NPCs are gone by the time their names are looked up.
  const std::string name = victim->npc->npcName;
  const std::string sleeperName = sleeper->npc->npcName;
  victim->Die();
  sleeper->Incapacitate();
  w.step(60);
  EXPECT_EQ(hub->GetInteractableByName(name), nullptr);
  EXPECT_TRUE(hub->WasCharacterKilledToday(name));
  // The registry counts the sleeper's body as well as the dead one.
  EXPECT_EQ(registry->corpsesOnTerritory.size(), 2u);
  hv::Transform* hips = body->transform().find(hv::humanoid::kHipsPath);
  ASSERT_NE(hips, nullptr);
  // Measures on the floor plane only, since the hips drop in the fall. The 1.5 m leave room for a
  // second of tumbling.
  EXPECT_LT(hv::Vec2(hips->position().x - at.x, hips->position().z - at.z).length(), 1.5f) << "the body lies where the NPC stood";
  EXPECT_EQ(hips->gameObject().layer(), hv::Layers::kCorpse);
  EXPECT_EQ(particlesUnder(sleeping->transform().find(hv::humanoid::kHeadPath)), 1);
  // The sleeper has left the hub's list like the victim but must not be recorded as killed.
  EXPECT_FALSE(hub->WasCharacterKilledToday(sleeperName));
  EXPECT_EQ(hub->GetInteractableByName(sleeperName), nullptr);
}

TEST(EndingsInTheSchool, the_fire_and_the_sleeping_effect_are_particles_that_play) {
  hvtest::TestWorld w{"endings-templates"};
  for (const char* path : {"Props/Fire", "Props/SleepEffect"}) {
    SCOPED_TRACE(path);
    // Stops here when a template is missing, as the next line would have nothing to build.
    ASSERT_TRUE(w.engine.resources().hasTemplate(path));
    hv::GameObject* fx = w.engine.resources().instantiate(path);
    // Gives the effects half a second to emit before their particles are counted.
    w.step(30);
    int alive = 0;
    for (auto* ps : fx->getComponentsInChildren<hv::ParticleSystem>(true)) alive += static_cast<int>(ps->particleCount());
    EXPECT_GT(alive, 0);
  }
}

}  // namespace
