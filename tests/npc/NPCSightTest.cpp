/*
 * Puts one NPC in front of a player, bodies, pools of blood and walls, and checks which reaction
 * its sight starts. A sight pass asks the physics world what is near, compares bodies and blood
 * with the registry's lists, and hands a reaction to the witness service either at once or through
 * the detection arrow. Here a recorder stands behind that service. Some tests stop the NPC's own
 * routine and call single passes; the others step the world and let the routine run. Anything
 * moved by hand must be synced to physics before a pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "npc/NPCColliderScript.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "support/RecordingServices.h"
#include "support/TestWorld.h"
#include "tests/player/PlayerWorld.h"
#include "ui/DetectionArrow.h"

namespace {

using Kind = SightReaction;
using hv::Layers;

// One NPC at the origin facing +z, a player whose collider is nearly a point (so distances read
// as the design gives them), the school's registry, and the reactions recorded.
struct SightWorld : ::testing::Test {
  hvtest::TestWorld w{"sight"};
  std::shared_ptr<hvtest::RecordingWitnesses> seen = std::make_shared<hvtest::RecordingWitnesses>();
  std::shared_ptr<NPCScript> def = std::make_shared<NPCScript>();
  PoliceInvestigationScript* registry = nullptr;
  hv::GameObject* player = nullptr;
  InteractionScript* hands = nullptr;
  ThirdPersonCam* tpc = nullptr;
  Interactable* npc = nullptr;
  NPCColliderScript* sight = nullptr;
  DetectionArrow* arrow = nullptr;
  hv::GameObject* arrows = nullptr;

  // The service and the registry are in place before the NPC exists, and all its fields are set
  // before the first step, since it builds its eyes, sight volume and arrow from them on its first
  // frame.
  void SetUp() override {
    seen->engine = &w.engine;
    GameServices::of(w.engine).witnesses = seen;
    registry = w.make("PoliceInvestigation")->addComponent<PoliceInvestigationScript>();
    hv::GameObject* canvas = w.make("Canvas");
    canvas->addComponent<hv::Canvas>();
    arrows = w.make("DetectionArrows", &canvas->transform());
    hv::GameObject* camera = w.make("Main Camera");
    camera->addComponent<hv::Camera>();

    player = w.make("Player");
    player->setTag("Player");
    player->setLayer(Layers::kPlayer);
    player->addComponent<hv::SphereCollider>()->radius = 0.01f;
    {
      hv::Engine::AwakeBatch batch(w.engine);
      tpc = player->addComponent<ThirdPersonCam>();
      tpc->controller = std::make_shared<hvtest::RecordingMotor>();
      hands = player->addComponent<InteractionScript>();
    }
    placePlayer({0, 0, 3});

    def->npcID = 21;
    def->npcName = "Tamsin Leor";
    hv::GameObject* obj = w.make(def->npcName);
    npc = obj->addComponent<Interactable>();
    npc->npc = def;
    npc->disablePathfinding = true;
    npc->interactionScript = hv::refOf(hands);
    npc->cam = camera->ref();
    npc->detectionArrowParent = arrows->ref();
    npc->detectionArrowPrefab = DetectionArrow::kTemplatePath;
    // Only after these frames do the sight component and its arrow exist. If either is missing,
    // the assertions below fail the setup and the test body is not run.
    w.step(2);
    // The hands and the controller keep their flags but act on nothing by themselves.
    hands->setEnabled(false);
    tpc->setEnabled(false);
    sight = npc->sightCollider.live();
    ASSERT_NE(sight, nullptr);
    arrow = sight->detectionArrow.live();
    ASSERT_NE(arrow, nullptr);
  }

  // The passes are driven by hand from here on.
  void manualPasses() { sight->stopAllRoutines(); }
  // Queries between two steps would otherwise still find colliders where they were before the
  // move.
  void sync() { hv::PhysicsWorld::of(w.engine)->syncTransforms(); }
  // The check is needed because sync() uses the physics world without testing it for null.
  void placePlayer(const hv::Vec3& at) {
    player->transform().setPosition(at);
    if (hv::PhysicsWorld::of(w.engine)) sync();
  }
  // Ends with a sync, so the new box can be found by a query at once, without a step.
  hv::GameObject* box(const std::string& name, const hv::Vec3& at, const hv::Vec3& size, int layer, bool trigger = false) {
    hv::GameObject* g = w.make(name);
    g->setLayer(layer);
    g->transform().setPosition(at);
    auto* c = g->addComponent<hv::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    sync();
    return g;
  }
  // Wide and high enough to cut each line going forward: 20 m to either side and from 1 m below
  // the ground to 5 m above it.
  hv::GameObject* wall(float z, int layer = Layers::kStructure, bool trigger = false) {
    return box("Wall", {0, 2, z}, {40, 6, 0.2f}, layer, trigger);
  }
  // A block on the sight line from the NPC's eyes to the point, and nowhere else.
  void hide(const hv::Vec3& target) {
    const hv::Vec3 eyes{0, NPCColliderScript::kEyesHeight, 0};
    const hv::Vec3 start = eyes + hv::Vec3{0, NPCColliderScript::kLineTestRaise, 0};
    // The direction is taken from the eyes but the line begins a little higher, so the block sits
    // half way along this raised line. For a body at x = 1.5 its centre is near x = 0.75 and it
    // covers about 0.45 to 1.05, which leaves the player at x = 0 in the clear.
    const hv::Vec3 mid = start + (target - eyes).normalized() * (hv::Vec3::distance(start, target) * 0.5f);
    box("Cover", mid, {0.6f, 0.6f, 0.6f}, Layers::kStructure);
  }
  // Tag, layer, collider and state are complete before the body is registered. With registered
  // false it lies there all the same but is missing from the registry's list.
  hv::GameObject* body(const hv::Vec3& at, bool registered = true) {
    hv::GameObject* g = w.make("Hips");
    g->setTag("Corpse");
    g->setLayer(Layers::kCorpse);
    g->transform().setPosition(at);
    g->addComponent<hv::SphereCollider>()->radius = 0.2f;
    auto* props = g->addComponent<CorpsePropertiesScript>();
    props->bodyState = CorpsePropertiesScript::BodyState::Dead;
    if (registered) registry->AddCorpse(*props);
    sync();
    return g;
  }
  // A flat trigger, already synced by box(), so a pass may follow directly.
  hv::GameObject* pool(const hv::Vec3& at, bool registered = true) {
    hv::GameObject* g = box("BloodPond", at, {0.8f, 0.05f, 0.8f}, 16, true);
    g->setTag("Blood");
    if (registered) registry->AddBloodPond(*g);
    return g;
  }
};

TEST_F(SightWorld, the_npc_builds_its_eyes_and_vision_volume_once_on_its_first_frame) {
  hv::GameObject* volume = npc->shape.live();
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->transform().parent(), &npc->transform());
  EXPECT_EQ(volume->layer(), Layers::kNPCSight);
  EXPECT_TRUE(volume->getComponent<hv::CapsuleCollider>()->isTrigger);
  // The volume's centre lies 7.5 m ahead, so it covers a stretch in front of the NPC and hardly
  // anything behind it.
  EXPECT_NEAR(volume->transform().position().z, 7.5f, 1e-4f);
  EXPECT_FALSE(volume->getComponent<hv::MeshRenderer>()->enabled());
  npc->ToggleVisionMeshRenderer();
  EXPECT_TRUE(volume->getComponent<hv::MeshRenderer>()->enabled());
  hv::Transform* eyes = npc->transform().find("EyesPositionTransform");
  ASSERT_NE(eyes, nullptr);
  EXPECT_NEAR(eyes->localPosition().y, 1.5f, 1e-6f);
  EXPECT_EQ(arrow->gameObject().name(), "Tamsin Leor's DA");
  EXPECT_EQ(arrow->transform().parent(), &arrows->transform());
  w.step(5);
  int volumes = 0;
  // Each match adds one. Five more frames have passed, so a volume built on every frame would show
  // up here as several.
  for (int i = 0; i < npc->transform().childCount(); ++i) volumes += npc->transform().child(i)->gameObject().name() == "SightVolume";
  EXPECT_EQ(volumes, 1);
}

TEST_F(SightWorld, the_player_is_in_sight_from_just_behind_to_the_far_edge_unless_a_structure_blocks) {
  struct Case {
    const char* what;
    hv::Vec3 at;
    int blocker;  // -1: none; else the layer of a wall at z = 2
    bool trigger;
    bool inSight;
  };
  // The edges follow from the centre at 7.5 m: 0.1 m behind and 15.1 m ahead are both 7.6 m away
  // from it and seen, while 0.2 m behind and 15.2 m ahead are both 7.7 m away and not seen.
  const Case cases[] = {
      {"0.1 m straight behind", {0, 0, -0.1f}, -1, false, true},
      {"0.2 m straight behind", {0, 0, -0.2f}, -1, false, false},
      {"3 m ahead", {0, 0, 3}, -1, false, true},
      {"15.1 m ahead", {0, 0, 15.1f}, -1, false, true},
      {"15.2 m ahead, past the far edge", {0, 0, 15.2f}, -1, false, false},
      {"beside the npc, 7 m to the right", {7, 0, 0}, -1, false, false},
      {"6 m ahead behind a wall", {0, 0, 6}, Layers::kStructure, false, false},
      {"6 m ahead behind a trigger on the structure layer", {0, 0, 6}, Layers::kStructure, true, false},
      {"6 m ahead behind a box on another layer", {0, 0, 6}, Layers::kDefault, false, true},
  };
  manualPasses();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What blocks is the layer, not the solidity: a trigger on the structure layer hides the
    // player, a solid box on the default layer does not. A case without a wall uses -1, which is
    // no layer.
    hv::GameObject* blocker = c.blocker >= 0 ? wall(2, c.blocker, c.trigger) : nullptr;
    placePlayer(c.at);
    EXPECT_EQ(sight->CheckIfPlayerIsInSight(), c.inSight);
    if (blocker) {
      // The step makes sure the wall is gone before the next case is measured.
      w.engine.destroy(blocker);
      w.step();
    }
  }
}

// Each row sets the NPC, the player and the findings from scratch, runs one pass and expects at
// most one reaction, so the table shows which sighting wins when several are possible.
TEST_F(SightWorld, a_pass_starts_at_most_one_reaction_in_the_designed_order) {
  enum Finding { None, Visible, Hidden };
  struct Player {
    bool caught = false, armed = false, visible = false, bloody = false, insane = false, trespassing = false;
  };
  // The flags silence different things. A spooked NPC ignores a visible weapon or insanity but
  // still reacts to a bloody player, while a shocked or blind one misses even a killing.
  struct Npc {
    bool spooked = false, noticed = false, witnessed = false, shocked = false, blind = false;
  };
  struct Case {
    const char* what;
    Npc n;
    Player p;
    Finding bodyAt = None, poolAt = None;
    float playerZ = 3;
    int outcome;  // 0 nothing, 1 at once, 2 through the arrow
    Kind kind = Kind::OnCrimeWitness;
    bool unregistered = false;  // the finding lies there but the registry does not list it
  };
  // Findings change both the kind and the path of a reaction. A bloody player alone goes through
  // the arrow as OnPlayerSeenBloody; next to a visible body the pass reacts at once with
  // OnPlayerArmedNearACorpse, and next to a pool with OnPlayerSeenBloodyAndArmed. A hidden finding
  // does not count as seen, so the player is judged alone.
  const Case cases[] = {
      {"a calm player", {}, {}, None, None, 3, 0},
      {"a visibly armed player", {}, {.armed = true, .visible = true}, None, None, 3, 2, Kind::OnPlayerArmed},
      {"an armed and bloody player", {}, {.armed = true, .bloody = true}, None, None, 3, 2, Kind::OnPlayerSeenBloodyAndArmed},
      {"an insane and bloody player", {}, {.bloody = true, .insane = true}, None, None, 3, 2, Kind::OnPlayerSeenBloodyAndArmed},
      {"a bloody player", {}, {.bloody = true}, None, None, 3, 2, Kind::OnPlayerSeenBloody},
      {"an insane player", {}, {.insane = true}, None, None, 3, 2, Kind::OnPlayerBehavingStrange},
      {"a trespassing player", {}, {.trespassing = true}, None, None, 3, 2, Kind::OnTrespassingWitness},
      {"a visibly armed player out of range", {}, {.armed = true, .visible = true}, None, None, 16, 0},
      {"a player killing someone", {}, {.caught = true}, None, None, 3, 1, Kind::OnCrimeWitness},
      {"a killing seen by a witness of an earlier crime", {.witnessed = true}, {.caught = true}, None, None, 3, 0},
      {"a killing before a shocked npc", {.shocked = true}, {.caught = true}, None, None, 3, 0},
      {"a killing before a blind npc", {.blind = true}, {.caught = true}, None, None, 3, 0},
      {"a visibly armed player before a spooked npc", {.spooked = true}, {.armed = true, .visible = true}, None, None, 3, 0},
      {"a bloody player before a spooked npc", {.spooked = true}, {.bloody = true}, None, None, 3, 2, Kind::OnPlayerSeenBloody},
      {"an insane player before a spooked npc", {.spooked = true}, {.insane = true}, None, None, 3, 0},
      {"a visibly armed player after blood was noticed", {.noticed = true}, {.armed = true, .visible = true}, None, None, 3, 1,
       Kind::OnCrimeWitness},
      {"a body, calm player", {}, {}, Visible, None, 3, 1, Kind::OnCorpseNotice},
      {"a body already noticed", {.noticed = true}, {}, Visible, None, 3, 0},
      {"a body before a spooked npc", {.spooked = true}, {}, Visible, None, 3, 0},
      {"a body and the player killing before a spooked npc", {.spooked = true}, {.caught = true}, Visible, None, 3, 1,
       Kind::OnCrimeWitness},
      {"a body and a visibly armed player near it", {}, {.armed = true, .visible = true}, Visible, None, 3, 1,
       Kind::OnPlayerArmedNearACorpse},
      {"a body and a bloody player near it", {}, {.bloody = true}, Visible, None, 3, 1, Kind::OnPlayerArmedNearACorpse},
      {"a body and an insane player near it", {}, {.insane = true}, Visible, None, 3, 1, Kind::OnCrimeWitness},
      {"a body not in the registry", {}, {}, Visible, None, 3, 0, Kind::OnCrimeWitness, true},
      {"a hidden body and a bloody player far off in a clear line", {}, {.bloody = true}, Hidden, None, 20, 2,
       Kind::OnPlayerSeenBloody},
      {"a hidden body and a calm player", {}, {}, Hidden, None, 3, 0},
      {"a pool, calm player", {}, {}, None, Visible, 3, 1, Kind::OnBloodSeen},
      {"a pool already noticed", {.noticed = true}, {}, None, Visible, 3, 0},
      {"a pool behind a wall", {}, {}, None, Hidden, 3, 0},
      {"a pool not in the registry", {}, {}, None, Visible, 3, 0, Kind::OnCrimeWitness, true},
      {"a pool and a visibly armed player", {}, {.armed = true, .visible = true}, None, Visible, 3, 1,
       Kind::OnPlayerSeenBloodyAndArmed},
      {"a pool and a bloody player", {}, {.bloody = true}, None, Visible, 3, 1, Kind::OnPlayerSeenBloodyAndArmed},
      {"a pool and the player killing", {}, {.caught = true}, None, Visible, 3, 1, Kind::OnCrimeWitness},
      {"a pool and a trespassing player", {}, {.trespassing = true}, None, Visible, 3, 1, Kind::OnBloodSeen},
  };
  manualPasses();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so each flag is written in each round, false ones too;
    // otherwise a case would inherit the state of the one before.
    npc->isSpooked = c.n.spooked;
    npc->hasSeenACorpse = c.n.noticed;
    npc->hasSeenPlayerCommittingAMurder = c.n.witnessed;
    npc->isShocked = c.n.shocked;
    npc->disableVision = c.n.blind;
    hands->isKillingAPerson = c.p.caught;
    hands->isHoldingAWeapon = c.p.armed;
    hands->isHoldingAVisiblyHarmfulWeapon = c.p.visible;
    hands->isTrespassing = c.p.trespassing;
    tpc->bloodSplatterlevel = c.p.bloody ? ThirdPersonCam::BloodSplatterlevel::Low : ThirdPersonCam::BloodSplatterlevel::Zero;
    // A sanity of 40 makes the player insane for these rows and 100 makes the player calm.
    tpc->SetSanity(c.p.insane ? 40.0f : 100.0f);
    placePlayer({0, 0, c.playerZ});
    std::vector<hv::GameObject*> made;
    // One finding on each side and neither on the player's axis, so the cover in front of a hidden
    // one does not hide the player as well.
    const hv::Vec3 bodyAt{1.5f, 0, 4}, poolAt{-1.5f, 0, 4};
    if (c.bodyAt != None) {
      made.push_back(body(bodyAt, !c.unregistered));
      if (c.bodyAt == Hidden) hide(bodyAt);
    }
    if (c.poolAt != None) {
      made.push_back(pool(poolAt, !c.unregistered));
      if (c.poolAt == Hidden) hide(poolAt);
    }
    // A nearly full arrow: any sighting handed to it starts its reaction in this pass.
    arrow->value = 4.99f;
    const int arrowStarts = arrow->reactionsStarted;
    seen->started.clear();

    sight->NPCVisionLoop();

    ASSERT_LE(seen->started.size(), 1u);
    // Nothing recorded gives 0. Otherwise the arrow's own counter decides: if it grew during the
    // pass the arrow started the reaction, which gives 2, and if not the pass did so itself, which
    // gives 1.
    EXPECT_EQ(seen->started.empty() ? 0 : arrow->reactionsStarted > arrowStarts ? 2 : 1, c.outcome);
    if (!seen->started.empty()) {
      EXPECT_EQ(seen->started[0].kind, c.kind);
      EXPECT_EQ(seen->started[0].npc, npc);
      // Just these two kinds carry the object that was found. A reaction to the player carries
      // none, even when a body or a pool led to it.
      const bool withFinding = c.kind == Kind::OnCorpseNotice || c.kind == Kind::OnBloodSeen;
      EXPECT_EQ(seen->started[0].finding != nullptr, withFinding);
    }
    // The lists are emptied before their objects are destroyed, so the next case starts with an
    // empty registry. Covers are found by name because hide() returns nothing, and the step at the
    // end lets the removals take effect.
    registry->corpsesOnTerritory.clear();
    registry->bloodPondsOnTerritory.clear();
    for (hv::GameObject* g : made) w.engine.destroy(g);
    for (hv::GameObject* g : w.engine.findAllNamed("Cover")) w.engine.destroy(g);
    arrow->HideArrow();
    w.step();
  }
}

TEST_F(SightWorld, of_two_bodies_in_range_the_visible_one_is_noticed_whichever_comes_first) {
  manualPasses();
  for (bool hiddenFirst : {true, false}) {
    SCOPED_TRACE(hiddenFirst ? "the hidden body made first" : "the visible body made first");
    // Both bodies are equally far away, mirrored about the NPC's axis, so only the cover and the
    // order of creation differ. A pass that gave up after the first body it found would fail in
    // one of the two rounds.
    const hv::Vec3 hiddenAt{2, 0, 5}, visibleAt{-2, 0, 5};
    hv::GameObject* a = body(hiddenFirst ? hiddenAt : visibleAt);
    hv::GameObject* b = body(hiddenFirst ? visibleAt : hiddenAt);
    hide(hiddenAt);
    hv::GameObject* visible = hiddenFirst ? b : a;
    seen->started.clear();
    sight->NPCVisionLoop();
    ASSERT_EQ(seen->started.size(), 1u);
    EXPECT_EQ(seen->started[0].kind, Kind::OnCorpseNotice);
    EXPECT_EQ(seen->started[0].finding, visible);
    registry->corpsesOnTerritory.clear();
    w.engine.destroy(a);
    w.engine.destroy(b);
    for (hv::GameObject* g : w.engine.findAllNamed("Cover")) w.engine.destroy(g);
    w.step();
  }
}

TEST_F(SightWorld, a_crowd_of_pools_filling_the_buffer_never_hides_the_player) {
  manualPasses();
  // A row from x = -3 to 2.85 at 9 m. The pools are not registered, so they cause no reaction and
  // only take up room in the buffer.
  for (int i = 0; i < 40; ++i) pool({-3.0f + 0.15f * static_cast<float>(i), 0, 9}, false);
  // The player's collider comes after the pools in the world's order.
  player->getComponent<hv::SphereCollider>()->setEnabled(false);
  // A child made after the pools, with the player's tag and layer, takes over from the player's
  // own collider and still moves with the player.
  hv::GameObject* bodyCollider = w.make("PlayerBody", &player->transform());
  bodyCollider->setTag("Player");
  bodyCollider->setLayer(Layers::kPlayer);
  bodyCollider->addComponent<hv::SphereCollider>()->radius = 0.01f;
  hands->isHoldingAWeapon = hands->isHoldingAVisiblyHarmfulWeapon = true;
  placePlayer({0, 0, 3});
  EXPECT_TRUE(sight->CheckIfPlayerIsInSight());
  // The 40 pools and the player make 41 hits. A larger buffer has room left after them, so no hit
  // can have been cut off.
  EXPECT_GT(sight->npcsVisibleObjectsBuffer.size(), 41u);
  arrow->value = 4.99f;
  sight->NPCVisionLoop();
  ASSERT_EQ(seen->started.size(), 1u);
  EXPECT_EQ(seen->started[0].kind, Kind::OnPlayerArmed);
}

// Both findings are registered first and the registry is destroyed afterwards, so the missing
// registry is the only reason they go unnoticed. The two queries have to answer false as well.
TEST_F(SightWorld, without_a_registry_bodies_and_blood_are_not_seen) {
  manualPasses();
  body({0, 0, 4});
  pool({1, 0, 4});
  w.engine.destroy(&registry->gameObject());
  w.step();
  sight->NPCVisionLoop();
  EXPECT_TRUE(seen->started.empty());
  EXPECT_FALSE(sight->AreThereCorpsesOnGround());
  EXPECT_FALSE(sight->IsThereBloodOnGround());
}

// Here the NPCs' own routines run. The steps are counted at 60 per second, so a quarter of a
// second is 15 frames.
TEST_F(SightWorld, passes_run_every_quarter_second_from_a_random_first_moment_and_end_at_death) {
  // A second NPC starts its passes at its own moment.
  hv::GameObject* other = w.make("Other");
  other->transform().setPosition({1, 0, 0});
  auto* second = other->addComponent<Interactable>();
  second->npc = def;
  second->disablePathfinding = true;
  second->interactionScript = hv::refOf(hands);
  const double made = w.engine.time().time;
  body({0, 0, 5});  // never noticed for good: the recorder changes no flag, so every pass reacts
  w.step(60 * 2);
  // These are copies, so the later counts can be compared with the state after two seconds. That
  // time holds about eight passes, and at least six are asked for.
  auto first = seen->of(npc), next = seen->of(second);
  ASSERT_GE(first.size(), 6u);
  ASSERT_GE(next.size(), 6u);
  // Half a frame of tolerance: a pass that came even one frame early or late would fail.
  for (std::size_t i = 1; i < first.size(); ++i) EXPECT_NEAR(first[i].at - first[i - 1].at, 0.25, 0.5 / 60) << i;
  // The first pass may wait up to one full interval, plus a few frames for the new NPC to set
  // itself up.
  EXPECT_LE(next[0].at - made, 0.25 + 3.0 / 60);
  // Turns each first moment into its frame within the quarter second: a pass at 1.10 s leaves 0.10
  // s, which is frame 6. The two NPCs have to differ, so their passes do not fall on the same
  // frame.
  EXPECT_NE(std::lround(std::fmod(first[0].at, 0.25) * 60), std::lround(std::fmod(next[0].at, 0.25) * 60));

  npc->isDead = true;
  const std::size_t before = seen->of(npc).size();
  // One second would bring about four more passes if the routine were still running.
  w.step(60);
  EXPECT_EQ(seen->of(npc).size(), before);
  npc->isDead = false;
  w.step(60);
  EXPECT_EQ(seen->of(npc).size(), before) << "the routine ended for good";
  // The other NPC went on reacting to the same body, so the silence of the first comes from its
  // death and not from the scene.
  EXPECT_GT(seen->of(second).size(), next.size());
}

TEST_F(SightWorld, the_senpais_arrow_turns_red_once_made_and_the_others_keep_theirs) {
  hv::GameObject* other = w.make("Senpai");
  auto* senpai = other->addComponent<Interactable>();
  senpai->npc = def;
  senpai->disablePathfinding = true;
  // Set before the first step, because the arrow is made and coloured while the NPC sets itself
  // up.
  senpai->isSenpai = true;
  senpai->detectionArrowParent = arrows->ref();
  senpai->detectionArrowPrefab = DetectionArrow::kTemplatePath;
  w.step(4);
  ASSERT_TRUE(senpai->sightCollider.alive());
  DetectionArrow* red = senpai->sightCollider->detectionArrow.live();
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->arrowProperties->color.r, 1.0f);
  EXPECT_EQ(red->arrowProperties->color.g, 0.0f);
  EXPECT_EQ(red->arrowProperties->color.b, 0.0f);
  // The first NPC's arrow comes from the same template and has to keep its green, so the red may
  // not be written to anything the arrows share.
  EXPECT_GT(arrow->arrowProperties->color.g, 0.5f);
}

// Unlike death, shock only pauses the sight. One second in shock covers four intervals without a
// reaction; the 20 frames afterwards are longer than the 15 of one interval, so at least one pass
// falls into them.
TEST_F(SightWorld, a_shocked_npc_sees_nothing_until_its_shock_clears) {
  body({0, 0, 5});
  npc->isShocked = true;
  w.step(60);
  EXPECT_TRUE(seen->of(npc).empty());
  npc->isShocked = false;
  w.step(20);
  EXPECT_FALSE(seen->of(npc).empty());
}

TEST_F(SightWorld, the_sight_volume_enters_no_trigger_on_the_npcs_behalf) {
  // Counts each collider that enters the trigger, so even a single entry by the sight volume
  // shows.
  struct Entered : hv::Component {
    int count = 0;
    void onTriggerEnter(hv::Collider&) override { count++; }
  };
  // As the hub spawns them: the NPC moves as a kinematic body, its volume hangs on it.
  npc->gameObject().addComponent<hv::Rigidbody>()->isKinematic = true;
  // Reaches from z = 10.5 to 13.5, well inside the sight volume but far from the NPC at the
  // origin. If the volume counted as part of the NPC's body, the NPC would set off the exit from
  // there.
  hv::GameObject* exit = box("Exit", {0, 1, 12}, {6, 3, 3}, Layers::kDefault, true);
  auto* log = exit->addComponent<Entered>();
  w.step(10);
  EXPECT_EQ(log->count, 0);
}

}  // namespace
